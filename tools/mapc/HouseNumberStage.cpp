#include "tools/mapc/HouseNumberStage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

std::uint32_t LeadingNumber(const std::string& text) {
  std::uint32_t n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + static_cast<std::uint32_t>(c - '0');
    if (n > 0xFFFFF) return 0;  // beyond what a run holds
  }
  return n;
}

namespace {

struct Placed {
  std::uint32_t number;
  double share;  // along the link from its first point, 0-1
};

struct Nearest {
  std::int64_t distance2 = -1;
  std::uint32_t link = 0;
  double share = 0;
  std::uint8_t side = 0;
};

void Project(const RoadLink& link, std::uint32_t index, const MapPoint& p, Nearest& best) {
  double before = 0, total = 0;
  for (std::size_t i = 1; i < link.points.size(); ++i) {
    total += std::hypot(double(link.points[i].x) - link.points[i - 1].x, double(link.points[i].y) - link.points[i - 1].y);
  }
  for (std::size_t i = 1; i < link.points.size(); ++i) {
    const MapPoint& a = link.points[i - 1];
    const MapPoint& b = link.points[i];
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = a.x + t * dx, qy = a.y + t * dy;
    const auto d2 = static_cast<std::int64_t>((p.x - qx) * (p.x - qx) + (p.y - qy) * (p.y - qy));
    const double length = std::sqrt(length2);
    if (best.distance2 < 0 || d2 < best.distance2) {
      best.distance2 = d2;
      best.link = index;
      best.share = total > 0 ? (before + t * length) / total : 0.5;
      // Left of the direction of drawing: side 1.
      best.side = dx * (double(p.y) - a.y) - dy * (double(p.x) - a.x) > 0 ? 1 : 0;
    }
    before += length;
  }
}

MapHouseNumberRun RunOf(std::vector<Placed>& numbers, std::uint8_t side) {
  MapHouseNumberRun run;
  run.side = side;
  run.first = numbers.front().number;
  run.last = run.first;
  bool odd = false, even = false;
  for (const Placed& p : numbers) {
    run.first = std::min(run.first, p.number);
    run.last = std::max(run.last, p.number);
    (p.number % 2 != 0 ? odd : even) = true;
  }
  run.mixed = odd && even;
  // The numbers grow along the point order unless their positions say otherwise (the sign of
  // the covariance of number and position).
  double mn = 0, ms = 0;
  for (const Placed& p : numbers) {
    mn += p.number;
    ms += p.share;
  }
  mn /= static_cast<double>(numbers.size());
  ms /= static_cast<double>(numbers.size());
  double covariance = 0;
  for (const Placed& p : numbers) covariance += (p.number - mn) * (p.share - ms);
  run.direction = covariance < 0;
  return run;
}

}  // namespace

bool HouseNumberStage::Run(MapCompilation& c, std::string& /*error*/) {
  std::unordered_map<std::string, std::vector<std::uint32_t>> byName;
  for (std::uint32_t l = 0; l < c.links.size(); ++l) {
    const std::string& name = c.network.roads[c.links[l].road].name;
    if (!name.empty() && c.links[l].points.size() >= 2) byName[name].push_back(l);
  }
  std::map<std::pair<std::uint32_t, std::uint8_t>, std::vector<Placed>> sides;
  std::set<std::string> unmatched;
  for (const NetworkAddress& a : c.network.addresses) {
    const std::uint32_t number = LeadingNumber(a.houseNumber);
    if (number == 0) continue;
    Nearest best;
    const auto it = byName.find(a.street);
    if (it != byName.end()) {
      for (const std::uint32_t l : it->second) Project(c.links[l], l, a.point, best);
    }
    if (best.distance2 < 0 || best.distance2 > kMaxDistance * kMaxDistance) {
      ++c.summary.houseNumbersLeft;
      unmatched.insert(a.street);
      continue;
    }
    ++c.summary.houseNumbers;
    sides[{best.link, best.side}].push_back({number, best.share});
  }
  for (auto& [key, numbers] : sides) c.links[key.first].houseNumbers.push_back(RunOf(numbers, key.second));
  c.summary.unmatchedStreets.assign(unmatched.begin(), unmatched.end());
  return true;
}
