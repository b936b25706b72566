#include "tools/drivelog/DriveDetour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <utility>

#include "tools/drivelog/DriveTrack.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kCell = 50.0;  // metres of a cell of the fix index

// Flat metres around the first fix: accurate enough over a town for distances of a few metres.
struct Plane {
  explicit Plane(const GeoCoord& origin)
      : lat0(origin.latitude), lon0(origin.longitude), xScale(std::cos(origin.latitude * kDegToRad) * 111320.0) {}
  double X(const GeoCoord& c) const { return (c.longitude - lon0) * xScale; }
  double Y(const GeoCoord& c) const { return (c.latitude - lat0) * 110574.0; }
  double lat0, lon0, xScale;
};

using Key = std::pair<std::int64_t, std::int64_t>;

class FixIndex {
 public:
  FixIndex(const DriveTrack& track, const Plane& plane) : plane_(plane) {
    for (std::size_t i = 0; i < track.fixes.size(); ++i) {
      const double x = plane.X(track.fixes[i].position), y = plane.Y(track.fixes[i].position);
      points_.push_back({x, y});
      cells_[CellOf(x, y)].push_back(i);
    }
  }
  // The nearest fix within the limit, or false.
  bool Nearest(const GeoCoord& at, double limit, std::size_t& index) const {
    const double x = plane_.X(at), y = plane_.Y(at);
    const Key cell = CellOf(x, y);
    double best = limit;
    bool found = false;
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find({cell.first + dx, cell.second + dy});
        if (it == cells_.end()) continue;
        for (std::size_t i : it->second) {
          const double d = std::hypot(points_[i].first - x, points_[i].second - y);
          if (d <= best && (!found || d < best || i < index)) {
            best = d;
            index = i;
            found = true;
          }
        }
      }
    }
    return found;
  }
  // Distance from the point to the drive's polyline (metres), checking the pieces that start at
  // fixes of the nearby cells; a large value when none is near.
  double ToDrive(const GeoCoord& at) const {
    const double x = plane_.X(at), y = plane_.Y(at);
    const Key cell = CellOf(x, y);
    double best = 1e9;
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find({cell.first + dx, cell.second + dy});
        if (it == cells_.end()) continue;
        for (std::size_t i : it->second) {
          for (std::size_t j : {i, i > 0 ? i - 1 : i}) {
            if (j + 1 >= points_.size()) continue;
            best = std::min(best, ToPiece(x, y, points_[j], points_[j + 1]));
          }
        }
      }
    }
    return best;
  }
  double Between(std::size_t from, std::size_t to) const {
    double metres = 0;
    for (std::size_t i = from; i + 1 <= to && i + 1 < points_.size(); ++i) {
      metres += std::hypot(points_[i + 1].first - points_[i].first, points_[i + 1].second - points_[i].second);
    }
    return metres;
  }

 private:
  static double ToPiece(double x, double y, const std::pair<double, double>& a, const std::pair<double, double>& b) {
    const double vx = b.first - a.first, vy = b.second - a.second;
    const double len2 = vx * vx + vy * vy;
    double t = len2 > 0 ? ((x - a.first) * vx + (y - a.second) * vy) / len2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    return std::hypot(a.first + t * vx - x, a.second + t * vy - y);
  }
  static Key CellOf(double x, double y) {
    return {static_cast<std::int64_t>(std::floor(x / kCell)), static_cast<std::int64_t>(std::floor(y / kCell))};
  }
  const Plane& plane_;
  std::vector<std::pair<double, double>> points_;
  std::map<Key, std::vector<std::size_t>> cells_;
};

double Length(const std::vector<GeoCoord>& points) {
  double metres = 0;
  for (std::size_t i = 1; i < points.size(); ++i) metres += GroundMetres(points[i - 1], points[i]);
  return metres;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const DriveDetour& d) {
  return os << "detour{fixes " << d.leaveFix << ".." << d.rejoinFix << " along '" << d.road << "' "
            << static_cast<int>(d.metres) << " m instead of " << static_cast<int>(d.bypassedMetres) << " m}";
}

bool DriveDetour::Choose(const std::vector<DetourRoad>& roads, const DriveTrack& track, std::size_t after,
                         DriveDetour& out) {
  if (track.fixes.size() < 2) return false;
  const Plane plane(track.fixes.front().position);
  const FixIndex fixes(track, plane);
  auto keyOf = [&](const GeoCoord& c) {
    return Key{std::llround(plane.X(c) * 10.0), std::llround(plane.Y(c) * 10.0)};
  };

  // Junctions (the ends of the links) and the side links at each: two-way links for cars that the
  // car did not drive along (not every shape point on the drive).
  std::map<Key, std::vector<std::size_t>> sideLinksAt;
  std::map<Key, GeoCoord> junctions;
  for (std::size_t r = 0; r < roads.size(); ++r) {
    const DetourRoad& road = roads[r];
    if (road.points.size() < 2 || !road.motor || !road.twoWay) continue;
    bool driven = true;
    for (const GeoCoord& p : road.points) driven = driven && fixes.ToDrive(p) <= kOnDriveMetres;
    if (driven) continue;
    for (const GeoCoord* end : {&road.points.front(), &road.points.back()}) {
      sideLinksAt[keyOf(*end)].push_back(r);
      junctions.emplace(keyOf(*end), *end);
    }
  }
  // Junctions on the drive, by the fix at which the car passes them.
  std::map<Key, std::size_t> driveFix;
  std::map<std::size_t, Key> byFix;
  for (const auto& [key, at] : junctions) {
    std::size_t fix = 0;
    if (fixes.ToDrive(at) <= kOnDriveMetres && fixes.Nearest(at, 2.0 * kOnDriveMetres, fix)) {
      driveFix[key] = fix;
      byFix.emplace(fix, key);
    }
  }

  // From each junction of the drive in driving order, the shortest ways along side links back to
  // a junction further along the drive; the first junction that has a fitting one wins.
  for (const auto& [leave, start] : byFix) {
    if (leave <= after || leave + 1 >= track.fixes.size() || track.fixes[leave].speedKmh < 15.0) continue;
    std::map<Key, double> dist;
    std::map<Key, std::pair<Key, std::size_t>> via;  // previous junction and the link from it
    std::multimap<double, Key> open;
    dist[start] = 0;
    open.emplace(0.0, start);
    bool have = false;
    DriveDetour best;
    while (!open.empty()) {
      const auto [d, at] = *open.begin();
      open.erase(open.begin());
      if (d > dist[at]) continue;
      auto onDrive = driveFix.find(at);
      if (at != start && onDrive != driveFix.end()) {
        // Back on the drive: a candidate when it lies ahead; the drive is not crossed on the way.
        const std::size_t rejoin = onDrive->second;
        if (rejoin <= leave + 3) continue;
        std::vector<GeoCoord> path;
        for (Key k = at; k != start; k = via[k].first) {
          const DetourRoad& road = roads[via[k].second];
          const bool forward = keyOf(road.points.back()) == k;
          std::vector<GeoCoord> piece = road.points;
          if (!forward) std::reverse(piece.begin(), piece.end());
          if (path.empty()) {
            path = piece;
          } else {
            path.insert(path.begin(), piece.begin(), piece.end() - 1);
          }
        }
        double apart = 0;
        for (const GeoCoord& p : path) apart = std::max(apart, fixes.ToDrive(p));
        const double bypassed = fixes.Between(leave, rejoin);
        if (apart < kMinApartMetres || d < kMinMetres || bypassed < 50.0 ||
            d > kMaxStretchFactor * bypassed + 40.0) {
          continue;
        }
        if (!have || d - bypassed < best.metres - best.bypassedMetres) {
          have = true;
          best.leaveFix = leave;
          best.rejoinFix = rejoin;
          best.path = path;
          best.metres = d;
          best.bypassedMetres = bypassed;
          best.road = roads[via[at].second].name;
          for (Key k = at; k != start; k = via[k].first) {
            if (!roads[via[k].second].name.empty()) best.road = roads[via[k].second].name;
          }
        }
        continue;
      }
      auto links = sideLinksAt.find(at);
      if (links == sideLinksAt.end()) continue;
      for (std::size_t r : links->second) {
        const DetourRoad& road = roads[r];
        const Key a = keyOf(road.points.front()), b = keyOf(road.points.back());
        const Key other = a == at ? b : a;
        const double nd = d + Length(road.points);
        if (nd > kMaxMetres) continue;
        auto known = dist.find(other);
        if (known != dist.end() && known->second <= nd) continue;
        dist[other] = nd;
        via[other] = {at, r};
        open.emplace(nd, other);
      }
    }
    if (have) {
      out = best;
      return true;
    }
  }
  return false;
}
