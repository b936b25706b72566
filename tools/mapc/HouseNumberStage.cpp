#include "tools/mapc/HouseNumberStage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "tools/mapc/CellIndex.h"
#include "tools/mapc/OsmTagMapping.h"
#include "tools/mapc/WorkerThreads.h"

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

// The largest number a run item holds (20 bits).
constexpr std::uint32_t kMaxRunNumber = 0xFFFFF;
// Starting numbers tried for the fitted span below a side's smallest number: every one up to this
// many, evenly spread beyond.
constexpr std::uint32_t kMaxFitCandidates = 512;
// A fit whose squared share error is within this much per number of the best is as good; the one
// that needs no extra item at the low end wins among them (0.0005 is a share error of about 2 %).
constexpr double kFitTolerance = 0.0005;

// The numbers of each street, sorted and without repeats, in one list, and where each street's
// begin in another: a country has hundreds of thousands of streets, and a map entry and a list of
// its own for each cost more than all their numbers. A street is its pooled text (one object a
// text), so a road's name finds the numbers of the addresses that name it.
class StreetNumbers {
 public:
  // A number that an address carries; the address's street is read when the lists are made.
  void Add(std::uint32_t address, std::uint32_t number) { added_.push_back({address, number}); }
  // Makes the lists from what was added.
  void Seal(const std::vector<NetworkAddress>& addresses) {
    const auto key = [&](const Added& a) {
      return std::pair(reinterpret_cast<std::uintptr_t>(&addresses[a.address].street.str()), a.number);
    };
    std::sort(added_.begin(), added_.end(), [&](const Added& a, const Added& b) { return key(a) < key(b); });
    numbers_.reserve(added_.size());
    for (const Added& a : added_) {
      const std::string* street = &addresses[a.address].street.str();
      if (starts_.empty() || starts_.back().street != street) {
        starts_.push_back({street, numbers_.size()});
      } else if (numbers_.back() == a.number) {
        continue;
      }
      numbers_.push_back(a.number);
    }
    std::vector<Added>().swap(added_);
    numbers_.shrink_to_fit();
    starts_.shrink_to_fit();
  }
  // The street's numbers, ascending; none for a street that no address names.
  std::span<const std::uint32_t> Of(const std::string& street) const {
    const auto at = std::lower_bound(starts_.begin(), starts_.end(), &street, [](const Start& s, const std::string* t) {
      return reinterpret_cast<std::uintptr_t>(s.street) < reinterpret_cast<std::uintptr_t>(t);
    });
    if (at == starts_.end() || at->street != &street) return {};
    const std::size_t end = at + 1 == starts_.end() ? numbers_.size() : (at + 1)->first;
    return std::span<const std::uint32_t>(numbers_).subspan(at->first, end - at->first);
  }
  void Clear() {
    std::vector<Start>().swap(starts_);
    std::vector<std::uint32_t>().swap(numbers_);
  }

 private:
  struct Added {
    std::uint32_t address;
    std::uint32_t number;
  };
  struct Start {
    const std::string* street;
    std::size_t first;  // in numbers_
  };
  std::vector<Added> added_;
  std::vector<Start> starts_;
  std::vector<std::uint32_t> numbers_;
};

// Kept for every address: the fields in the order that packs them tightest.
struct Nearest {
  std::int64_t distance2 = -1;
  double share = 0;
  std::uint32_t link = 0;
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

// The numbers grow along the point order unless their positions say otherwise (the sign of the
// covariance of number and position).
bool FallsTowardsFirstPoint(const std::vector<SidePlacement>& numbers) {
  double mn = 0, ms = 0;
  for (const SidePlacement& p : numbers) {
    mn += p.number;
    ms += p.share;
  }
  mn /= static_cast<double>(numbers.size());
  ms /= static_cast<double>(numbers.size());
  double covariance = 0;
  for (const SidePlacement& p : numbers) covariance += (p.number - mn) * (p.share - ms);
  return covariance < 0;
}

struct Span {
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  double error = 0;  // squared share errors summed over the numbers
};

// The span [min, max] whose line (n - min + 1) / (max - min + 2) comes nearest the numbers' shares
// (measured from the end the numbers start at), with min at most the smallest number and max at
// least the largest: for each min the best width in the least-squares sense.
Span FitSpan(const std::vector<SidePlacement>& numbers, bool towardsFirst) {
  std::uint32_t low = kMaxRunNumber, high = 0;
  for (const SidePlacement& p : numbers) {
    low = std::min(low, p.number);
    high = std::max(high, p.number);
  }
  std::vector<Span> fits;
  const std::uint32_t step = std::max<std::uint32_t>(1, low / kMaxFitCandidates);
  for (std::uint32_t m = low;; m = m > step ? m - step : 1) {
    double yu = 0, uu = 0;
    for (const SidePlacement& p : numbers) {
      const double u = double(p.number) - m + 1;
      const double y = towardsFirst ? 1 - p.share : p.share;
      yu += y * u;
      uu += u * u;
    }
    // Width: at least what reaches the largest number, at most what a run holds.
    double width = yu > 0 ? uu / yu : double(kMaxRunNumber);
    width = std::clamp(std::round(width), double(high - m + 2), double(kMaxRunNumber - m + 2));
    double error = 0;
    for (const SidePlacement& p : numbers) {
      const double y = towardsFirst ? 1 - p.share : p.share;
      const double e = y - (double(p.number) - m + 1) / width;
      error += e * e;
    }
    fits.push_back({m, static_cast<std::uint32_t>(m + width - 2), error});
    if (m == 1) break;
  }
  double best = fits.front().error;
  for (const Span& f : fits) best = std::min(best, f.error);
  // The first (highest min) of the good enough fits: fewest extra items.
  for (const Span& f : fits) {
    if (f.error <= best + kFitTolerance * double(numbers.size())) return f;
  }
  return fits.front();
}

// value, or the nearest number in the direction given that no address of the street carries;
// 0 when there is none before 0 or beyond what a run holds.
std::uint32_t FreeNumber(std::uint32_t value, int direction, std::span<const std::uint32_t> streetNumbers) {
  for (std::int64_t v = value; v >= 1 && v <= kMaxRunNumber; v += direction) {
    if (!std::binary_search(streetNumbers.begin(), streetNumbers.end(), static_cast<std::uint32_t>(v))) {
      return static_cast<std::uint32_t>(v);
    }
  }
  return 0;
}

std::uint16_t PlaceRecordAt(const MapCompilation& c, const MapPoint& p, std::uint8_t country) {
  const SearchPlace* place = c.places.PlaceAt(p, country);
  return place != nullptr ? place->record : 0;
}

}  // namespace

bool PlaceByRuns(const RoadLink& link, std::span<const MapHouseNumberRun> runs, std::uint32_t number, MapPoint& at) {
  std::uint32_t low[2] = {kMaxRunNumber, kMaxRunNumber};
  std::uint32_t high[2] = {0, 0};
  const MapHouseNumberRun* match = nullptr;
  for (const MapHouseNumberRun& r : runs) {
    const std::uint8_t side = r.side & 1;
    low[side] = std::min(low[side], r.first);
    high[side] = std::max(high[side], r.last);
    if (match == nullptr && r.first <= number && number <= r.last && (r.mixed || (number - r.first) % 2 == 0)) match = &r;
  }
  if (match == nullptr || link.points.size() < 2) return false;
  const std::uint8_t side = match->side & 1;
  // The reader's own arithmetic, in single precision.
  float fraction = static_cast<float>(number - low[side] + 1) / static_cast<float>(high[side] - low[side] + 2);
  if (match->direction) fraction = 1.0f - fraction;
  double total = 0;
  for (std::size_t i = 1; i < link.points.size(); ++i) {
    total += std::hypot(double(link.points[i].x) - link.points[i - 1].x, double(link.points[i].y) - link.points[i - 1].y);
  }
  double left = total * static_cast<double>(fraction);
  for (std::size_t i = 1; i < link.points.size(); ++i) {
    const MapPoint& a = link.points[i - 1];
    const MapPoint& b = link.points[i];
    const double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    if (left <= length || i + 1 == link.points.size()) {
      const double t = length > 0 ? std::clamp(left / length, 0.0, 1.0) : 0;
      at = MapPoint(static_cast<std::int32_t>(std::lround(a.x + t * (double(b.x) - a.x))),
                    static_cast<std::int32_t>(std::lround(a.y + t * (double(b.y) - a.y))));
      return true;
    }
    left -= length;
  }
  return false;
}

std::vector<MapHouseNumberRun> SideRuns(const std::vector<SidePlacement>& numbers, std::uint8_t side,
                                        std::span<const std::uint32_t> elsewhere,
                                        std::span<const std::uint32_t> streetNumbers) {
  std::vector<MapHouseNumberRun> runs;
  if (numbers.empty()) return runs;
  // The direction the numbers' order suggests, unless the other fits clearly better: a number
  // can only start near the end its run counts from (min is at least 1), so a single low number
  // far along the link is placed counting from the link's other end.
  bool towardsFirst = FallsTowardsFirstPoint(numbers);
  Span span = FitSpan(numbers, towardsFirst);
  if (const Span other = FitSpan(numbers, !towardsFirst);
      other.error + kFitTolerance * double(numbers.size()) < span.error) {
    towardsFirst = !towardsFirst;
    span = other;
  }
  std::set<std::uint32_t> own;
  for (const SidePlacement& p : numbers) own.insert(p.number);
  // One parity at a time, cut where a number between lies on another side: a run holds every
  // number of its parity in its range, and the search takes the first link that holds it.
  for (const std::uint32_t parity : {1u, 0u}) {
    MapHouseNumberRun run;
    bool open = false;
    for (const std::uint32_t n : own) {
      if (n % 2 != parity) continue;
      if (open) {
        const auto between = std::upper_bound(elsewhere.begin(), elsewhere.end(), run.last);
        const bool cut = std::any_of(between, std::lower_bound(elsewhere.begin(), elsewhere.end(), n),
                                     [&](std::uint32_t m) { return m % 2 == parity; });
        if (!cut) {
          run.last = n;
          continue;
        }
        runs.push_back(run);
      }
      run = {.first = n, .last = n, .side = side, .direction = towardsFirst};
      open = true;
    }
    if (open) runs.push_back(run);
  }
  // Where the houses stand: the span's ends become one-number items at numbers no address of the
  // street has, so that they widen the side's span without holding anyone's number.
  const std::uint32_t low = *own.begin(), high = *own.rbegin();
  if (span.min < low) {
    if (const std::uint32_t v = FreeNumber(span.min, -1, streetNumbers); v != 0) {
      runs.push_back({.first = v, .last = v, .side = side, .direction = towardsFirst});
    }
  }
  if (span.max > high) {
    if (const std::uint32_t v = FreeNumber(span.max, 1, streetNumbers); v != 0) {
      runs.push_back({.first = v, .last = v, .side = side, .direction = towardsFirst});
    }
  }
  return runs;
}

bool HouseNumberStage::Run(MapCompilation& c, std::string& /*error*/) {
  // The bookkeeping below keys streets by views of the texts the network holds (the addresses'
  // and roads' names live until the compilation ends): a country holds hundreds of thousands of
  // addresses, and a copy of each street name per container would cost more than the addresses.
  // Per street: every number its addresses carry.
  StreetNumbers streetNumbers;
  std::map<std::string_view, std::uint64_t> unmatched, unnumbered;
  // Where an address would go.
  struct Found {
    Nearest best;
    std::uint32_t number = 0;
    bool placed = false;
  };
  // Each placed address with its number, link and side, kept without what the search for it
  // needed, in 16 bytes (a country places millions): its share of the link is found again when
  // its side's runs are made.
  struct Placed {
    std::uint32_t address;  // index into the network's addresses
    std::uint32_t link;
    std::uint32_t number;
    std::uint8_t side;
    bool shadowed;  // lettered, and the street has the bare number in the same place
  };
  std::vector<Placed> placed;
  {
    {
      // The named links near each point, by name: an address looks only at the links of its
      // street that may lie within kMaxPlaceDistance (one more for the distance's rounding), in
      // link order. Only the streets that some numbered address names are looked at, so only
      // their links are listed.
      std::unordered_map<std::string_view, std::uint32_t> nameIds;
      for (const NetworkAddress& a : c.network.addresses) {
        if (!a.houseNumber.empty()) nameIds.try_emplace(a.street.str(), static_cast<std::uint32_t>(nameIds.size()));
      }
      CellIndex byName(4 * kMaxPlaceDistance);
      for (std::uint32_t l = 0; l < c.links.size(); ++l) {
        const std::string& name = c.network.roads[c.links[l].road].name;
        if (name.empty() || c.links[l].points.size() < 2) continue;
        const auto named = nameIds.find(name);
        if (named == nameIds.end()) continue;
        const std::uint32_t id = named->second;
        std::int64_t left = c.links[l].points[0].x, right = left, bottom = c.links[l].points[0].y, top = bottom;
        for (const NetworkPoint& p : c.links[l].points) {
          left = std::min<std::int64_t>(left, p.x);
          right = std::max<std::int64_t>(right, p.x);
          bottom = std::min<std::int64_t>(bottom, p.y);
          top = std::max<std::int64_t>(top, p.y);
        }
        constexpr std::int64_t reach = kMaxPlaceDistance + 1;
        byName.Add(l, left - reach, bottom - reach, right + reach, top + reach, id);
      }
      // A country places millions: the list is laid out once, at the count of numbered addresses
      // (a few more than are placed).
      placed.reserve(static_cast<std::size_t>(std::count_if(
          c.network.addresses.begin(), c.network.addresses.end(), [](const NetworkAddress& a) { return !a.houseNumber.empty(); })));
      // Where each address would go, on every core a batch of addresses at a time (the lookups only
      // read); counted in order below.
      constexpr std::size_t kBatch = 1 << 18;
      std::vector<Found> found;
      for (std::size_t first = 0; first < c.network.addresses.size(); first += kBatch) {
        found.assign(std::min(kBatch, c.network.addresses.size() - first), Found());
        ForEachInParallel(found.size(), [&](std::size_t k) {
          const NetworkAddress& a = c.network.addresses[first + k];
          if (a.houseNumber.empty()) return;
          Found& f = found[k];
          f.number = LeadingNumber(a.houseNumber);
          if (f.number == 0) return;
          Nearest& best = f.best;
          const MapPoint at = a.point;
          if (const auto id = nameIds.find(a.street.str()); id != nameIds.end()) {
            if (const std::vector<std::uint32_t>* candidates = byName.At(at.x, at.y, id->second)) {
              for (const std::uint32_t l : *candidates) Project(c.links[l], l, at, best);
            }
          }
          // A large building may stand farther back; its street is then taken by name within the
          // place that holds it, so that a street of the same name in the next village does not get
          // it.
          const bool near = best.distance2 >= 0 && best.distance2 <= kMaxDistance * kMaxDistance;
          const bool inPlace = best.distance2 >= 0 && best.distance2 <= kMaxPlaceDistance * kMaxPlaceDistance &&
                               c.links[best.link].cityRecord != 0 &&
                               PlaceRecordAt(c, at, c.links[best.link].country) == c.links[best.link].cityRecord;
          f.placed = near || inPlace;
        });
        for (std::size_t k = 0; k < found.size(); ++k) {
          const std::size_t i = first + k;
          const NetworkAddress& a = c.network.addresses[i];
          if (a.houseNumber.empty()) continue;
          const std::uint32_t number = found[k].number;
          if (number == 0) {
            ++c.summary.houseNumbersLeft;
            ++unnumbered[a.street.str()];
            continue;
          }
          streetNumbers.Add(static_cast<std::uint32_t>(i), number);
          if (!found[k].placed) {
            ++c.summary.houseNumbersLeft;
            ++unmatched[a.street.str()];
            continue;
          }
          ++(a.interpolated ? c.summary.houseNumbersInterpolated : c.summary.houseNumbers);
          const Nearest& at = found[k].best;
          placed.push_back({static_cast<std::uint32_t>(i), at.link, number, at.side, false});
        }
      }
    }
  }
  // The streets' numbers are laid out before the placed ones are gathered: what each gathered
  // does not lie beside the other's.
  streetNumbers.Seal(c.network.addresses);
  // The runs put a number where its bare house stands: "7a" across the road does not give its side
  // a run of 7 (it keeps its own position below when it stands too far). Per street and place, the
  // numbers some address carries bare.
  {
    const auto lettered = [&](const Placed& p) {
      return c.network.addresses[p.address].houseNumber.size() != std::to_string(p.number).size();
    };
    // The placed addresses by street (one pooled text each), number and place: a lettered one is
    // shadowed when its group has a bare one.
    const auto key = [&](std::uint32_t i) {
      return std::tuple(reinterpret_cast<std::uintptr_t>(&c.network.addresses[placed[i].address].street.str()), placed[i].number,
                        c.links[placed[i].link].cityRecord);
    };
    std::vector<std::uint32_t> order(placed.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    for (std::size_t first = 0, end = 0; first < order.size(); first = end) {
      bool bare = false;
      for (end = first; end < order.size() && key(order[end]) == key(order[first]); ++end) {
        bare = bare || !lettered(placed[order[end]]);
      }
      for (std::size_t k = first; bare && k < end; ++k) placed[order[k]].shadowed = lettered(placed[order[k]]);
    }
  }
  // What lies on other sides cuts a side's runs only between two of its own numbers of one parity,
  // where none of its own lie: every placed number of the street serves as "elsewhere" for each of
  // its sides, and a street of the same name in every village costs no more than once per side.
  StreetNumbers placedOfStreet;
  for (const Placed& p : placed) {
    if (!p.shadowed) placedOfStreet.Add(p.address, p.number);
  }
  placedOfStreet.Seal(c.network.addresses);
  // The numbers of every link side: the placed addresses that count, sorted by link and side and
  // within a side in the order the addresses come, ahead of the shadowed ones. A country has
  // millions of sides; a list of its own for each, or a second list of all, would cost more than
  // their numbers.
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.shadowed, a.link, a.side, a.address) < std::tie(b.shadowed, b.link, b.side, b.address);
  });
  // placed[0, counting): the addresses whose numbers the sides get.
  const std::size_t counting = static_cast<std::size_t>(
      std::find_if(placed.begin(), placed.end(), [](const Placed& p) { return p.shadowed; }) - placed.begin());
  // The sides' runs on every core a batch of sides at a time, added to their links in side order.
  constexpr std::size_t kSideBatch = 1 << 16;
  std::vector<std::size_t> sideStarts;  // where each side of the batch begins, and the end
  std::vector<std::vector<MapHouseNumberRun>> sideRuns;
  for (std::size_t next = 0; next < counting;) {
    sideStarts.clear();
    for (; next < counting && sideStarts.size() < kSideBatch; ++next) {
      const Placed& p = placed[next];
      if (!sideStarts.empty()) {
        const Placed& before = placed[next - 1];
        if (p.link == before.link && p.side == before.side) continue;
      }
      sideStarts.push_back(next);
    }
    // The last side may go on in the next batch: it ends where its link or side changes.
    while (next < counting && placed[next].link == placed[next - 1].link &&
           placed[next].side == placed[next - 1].side) {
      ++next;
    }
    sideStarts.push_back(next);
    sideRuns.assign(sideStarts.size() - 1, {});
    ForEachInParallel(sideRuns.size(), [&](std::size_t i) {
      const Placed& first = placed[sideStarts[i]];
      std::vector<SidePlacement> numbers;
      numbers.reserve(sideStarts[i + 1] - sideStarts[i]);
      for (std::size_t k = sideStarts[i]; k < sideStarts[i + 1]; ++k) {
        // Where on the link the address lies, found again: the projection onto one link gives the
        // share it gave when that link was the nearest.
        Nearest at;
        Project(c.links[placed[k].link], placed[k].link, c.network.addresses[placed[k].address].point, at);
        numbers.push_back({placed[k].number, at.share});
      }
      const std::string& street = c.network.roads[c.links[first.link].road].name;
      sideRuns[i] = SideRuns(numbers, first.side, placedOfStreet.Of(street), streetNumbers.Of(street));
    });
    for (std::size_t i = 0; i < sideRuns.size(); ++i) c.houseNumbers.Add(placed[sideStarts[i]].link, sideRuns[i]);
  }
  // Only the placed addresses are read from here on.
  std::vector<std::vector<MapHouseNumberRun>>().swap(sideRuns);
  std::vector<std::size_t>().swap(sideStarts);
  placedOfStreet.Clear();
  streetNumbers.Clear();
  // Where the runs put a number too far from its house (a letter's house across a yard from the
  // bare number, a house far back from its road), the address keeps its own position as a point.
  // Interpolated numbers have no house of their own.
  std::vector<char> nearRun(placed.size(), 0);
  ForEachInParallel(placed.size(), [&](std::size_t i) {
    const Placed& p = placed[i];
    const NetworkAddress& a = c.network.addresses[p.address];
    if (a.interpolated) return;
    MapPoint at;
    MapPoint own = a.point;
    const bool onRoad = PlaceByRuns(c.links[p.link], c.houseNumbers.Of(p.link), p.number, at);
    nearRun[i] = onRoad && std::hypot(double(at.x) - own.x, double(at.y) - own.y) * own.GetCosLat() <= kOwnPositionMetres;
  });
  // The addresses that keep their own position, in their order: the placed ones go before the
  // points are made, and the points are laid out once.
  std::vector<std::uint32_t> ownPosition;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (!c.network.addresses[placed[i].address].interpolated && !nearRun[i]) ownPosition.push_back(placed[i].address);
  }
  std::sort(ownPosition.begin(), ownPosition.end());
  std::vector<char>().swap(nearRun);
  std::vector<Placed>().swap(placed);
  c.addressPoints.reserve(c.addressPoints.size() + ownPosition.size());
  for (const std::uint32_t k : ownPosition) {
    const NetworkAddress* a = &c.network.addresses[k];
    NetworkPoi point;
    point.input = a->input;
    point.category = kPoiCategoryAddress;
    point.point = a->point;
    point.houseNumber = a->houseNumber;
    point.street = a->street;
    point.city = a->city;
    point.postcode = a->postcode;
    c.addressPoints.push_back(std::move(point));
  }
  for (const auto& [street, count] : unmatched) {
    c.summary.houseNumberNotes.push_back({std::string(street), count, HouseNumberNote::kNoRoadNear});
  }
  for (const auto& [street, count] : unnumbered) {
    c.summary.houseNumberNotes.push_back({std::string(street), count, HouseNumberNote::kNoNumber});
  }
  c.FreeSpent(c.network.addresses);
  return true;
}
