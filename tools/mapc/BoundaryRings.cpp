/*
 * Ways of fewer than two points go first, because the joining code reads both ends of each way.
 * Chains then links ways with equal end points, and its result is split: closed chains become
 * rings at once, while all open ones are merged into a single candidate ring that must pass the
 * gap test. Rings left with fewer than three points are dropped at the end, whichever path they
 * came by.
 */
#include "tools/mapc/BoundaryRings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The conversion to double comes before the subtraction, so coordinates far apart cannot overflow
// an integer.
double Distance(const MapPoint& a, const MapPoint& b) {
  return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

double Length(const std::vector<NetworkPoint>& line) {
  double sum = 0;
  for (std::size_t i = 1; i < line.size(); ++i) sum += Distance(line[i - 1], line[i]);
  return sum;
}

// Skips the point where the way meets the chain, which the chain already holds: A B C and the way
// E D C, reversed, give A B C D E. The way must not be empty.
void Append(std::vector<NetworkPoint>& chain, const std::vector<NetworkPoint>& way, bool reversed) {
  if (reversed) {
    chain.insert(chain.end(), way.rbegin() + 1, way.rend());
  } else {
    chain.insert(chain.end(), way.begin() + 1, way.end());
  }
}

// Joins ways that share end points into chains (closed ones end at their first point).
std::vector<std::vector<NetworkPoint>> Chains(std::vector<std::vector<NetworkPoint>> ways) {
  std::vector<std::vector<NetworkPoint>> chains;
  std::vector<bool> used(ways.size(), false);
  for (std::size_t start = 0; start < ways.size(); ++start) {
    if (used[start]) continue;
    used[start] = true;
    std::vector<NetworkPoint> chain = ways[start];
    // Growth happens only at the back, so the chain is turned and grown once more; the second turn
    // restores its first direction. A chain that has closed stops growing, even if another way
    // touches its end.
    for (int side = 0; side < 2; ++side) {
      bool grown = true;
      while (grown && chain.front() != chain.back()) {
        grown = false;
        for (std::size_t i = 0; i < ways.size(); ++i) {
          if (used[i]) continue;
          if (ways[i].front() == chain.back() || ways[i].back() == chain.back()) {
            Append(chain, ways[i], ways[i].front() != chain.back());
            used[i] = grown = true;
            break;
          }
        }
      }
      std::reverse(chain.begin(), chain.end());  // the other end next
    }
    chains.push_back(std::move(chain));
  }
  return chains;
}

}  // namespace

std::vector<std::vector<NetworkPoint>> AssembleBoundaryRings(std::vector<std::vector<NetworkPoint>> ways) {
  std::erase_if(ways, [](const std::vector<NetworkPoint>& w) { return w.size() < 2; });
  std::vector<std::vector<NetworkPoint>> rings, open;
  for (std::vector<NetworkPoint>& chain : Chains(std::move(ways))) {
    (chain.front() == chain.back() ? rings : open).push_back(std::move(chain));
  }
  // Removes the repeated closing point; the ring made from open chains below never has one.
  for (std::vector<NetworkPoint>& ring : rings) ring.pop_back();
  if (!open.empty()) {
    std::vector<NetworkPoint> ring = std::move(open.front());
    double gaps = 0;
    std::vector<bool> used(open.size(), false);
    used[0] = true;
    for (std::size_t joined = 1; joined < open.size(); ++joined) {
      std::size_t best = 0;
      bool reversed = false;
      double nearest = -1;
      for (std::size_t i = 1; i < open.size(); ++i) {
        if (used[i]) continue;
        for (bool back : {false, true}) {
          const double d = Distance(ring.back(), back ? open[i].back() : open[i].front());
          // A strict comparison keeps the first of equally near ends, and a chain's front is tried
          // before its back.
          if (nearest < 0 || d < nearest) {
            nearest = d;
            best = i;
            reversed = back;
          }
        }
      }
      used[best] = true;
      gaps += nearest;
      if (reversed) std::reverse(open[best].begin(), open[best].end());
      ring.insert(ring.end(), open[best].begin(), open[best].end());
    }
    gaps += Distance(ring.back(), ring.front());
    // The straight joins are already part of Length, as the chains were inserted one after
    // another; only the closing line is added. A square of side 100 lacking one side has gaps of
    // 100 in an outline of 400 and stays (300 <= 400); lacking two adjacent sides, it has about
    // 141 in 341 and goes (424 > 341).
    const double outline = Length(ring) + Distance(ring.back(), ring.front());
    if (outline > 0 && gaps * 3 <= outline) rings.push_back(std::move(ring));
  }
  std::erase_if(rings, [](const std::vector<NetworkPoint>& r) { return r.size() < 3; });
  return rings;
}
