/*
 * Reads OpenStreetMap extracts into a RoadNetwork. For each input Read runs two passes at once: a
 * second thread takes the relations for the area manager and BoundaryRelation, while the main
 * thread reads nodes and waits for that thread before the first way. In the main pass
 * WayNodeLocations puts node locations into a way before Collector sees it, and finished areas
 * come back to Collector. The handlers copy an object's tags into the shared tags_, where the Add
 * methods find them. AssembleBoundaries ends each input; FinishCountries and FinishNodes follow
 * the last one.
 */
#include "tools/mapc/OsmExtractReader.h"

// GCC 12 reports a false string over-read inside libosmium's area builder (an empty user name).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <unordered_map>
#include <tuple>
#include <unordered_set>

#include "engine/GeoCoord.h"
#include "tools/mapc/BoundaryRings.h"
#include "tools/mapc/MapText.h"
#include "tools/mapc/NodeLocations.h"
#include "tools/mapc/OsmIdMap.h"
#include "tools/mapc/OsmTagMapping.h"
#include "tools/mapc/TakenObjects.h"

namespace {


// The location must be valid: lat() and lon() throw osmium::invalid_location otherwise, so the
// callers test valid() first or pass only locations that were tested earlier.
MapPoint ToMapPoint(const osmium::Location& l) {
  MapPoint p;
  p.SetFromGeoCoord(GeoCoord(l.lat(), l.lon()));
  return p;
}

void CopyTags(const osmium::TagList& list, OsmTags& tags) {
  tags.Clear();
  for (const osmium::Tag& t : list) tags.Add(t.key(), t.value());
}

// Splits "a;b" lists of road numbers; blanks inside a number go ("B 96" is stored "B96", which
// German road labels show without the letter as "96").
std::vector<std::string> SplitRefs(std::string_view refs) {
  // "A 7; ;B 96" gives "A7" and "B96": the blank middle part is empty after trimming and is
  // dropped. Without a semicolon the whole rest is one number, and the loop ends there.
  std::vector<std::string> out;
  while (!refs.empty()) {
    const std::size_t semicolon = refs.find(';');
    std::string_view one = refs.substr(0, semicolon);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    std::string number = MapTextFromUtf8(one);
    std::erase(number, ' ');
    if (!number.empty()) out.push_back(std::move(number));
    if (semicolon == std::string_view::npos) break;
    refs.remove_prefix(semicolon + 1);
  }
  return out;
}

// Gives the ways' node references the locations of their nodes (an undefined location where the
// extract left a node out).
class WayNodeLocations : public osmium::handler::Handler {
 public:
  void node(const osmium::Node& n) {
    locations_.Add(n.id(), n.location());
    sealed_ = false;
  }

  void way(osmium::Way& w) {
    // Sealing happens once, at the first way after a group of nodes, because Get needs the
    // finished run. sealed_ starts as true, so that ways with no nodes before them do not seal an
    // empty run.
    if (!sealed_) locations_.Seal();
    sealed_ = true;
    for (osmium::NodeRef& r : w.nodes()) r.set_location(locations_.Get(r.ref()));
  }

  NodeLocations& Locations() { return locations_; }

 private:
  NodeLocations locations_;
  bool sealed_ = true;
};

// Keeps what the handlers need across inputs (ids already taken, road node numbers, country
// counts) and fills the network. StartInput must come before an input's objects, and the sets of
// ids live as long as the collector, so that an object held by two inputs is stored once where
// such a set guards it.
class Collector : public osmium::handler::Handler {
 public:
  // Road nodes keep their index beside their location where the locations keep a number.
  Collector(RoadNetwork& network, NodeLocations& locations) : network_(network), locations_(locations) {}

  void node(const osmium::Node& n) {
    // Counted before any test, here as in way() and relation(), so that Read can tell an input
    // whose objects are all untagged or repeated from one that holds no data.
    ++network_.osmNodes;
    if (n.tags().empty()) return;
    CopyTags(n.tags(), tags_);
    CountCountryTag();
    if (n.location().valid()) {
      AddPlaceNode(n.id(), ToMapPoint(n.location()));
      // The ends of address interpolation lines are numbered nodes.
      if (AddAddress(ToMapPoint(n.location())) && !network_.addresses.back().houseNumber.empty()) {
        // AddAddress appends, so the new entry is the last one. The index stays right only while
        // network_.addresses is neither reordered nor shortened during the reading;
        // AddInterpolation looks the entry up by it.
        numberedNodes_.Set(n.id(), static_cast<std::uint32_t>(network_.addresses.size() - 1));
      }
    }
    const std::uint16_t category = PoiCategoryOf(tags_);
    // Take comes last, so that only nodes that really become points of interest are recorded as
    // taken.
    if (category == 0 || !n.location().valid() || !poiNodes_.Take(n.id())) return;
    AddPoi(n.id(), false, category, ToMapPoint(n.location()));
  }

  void way(const osmium::Way& w) {
    ++network_.osmWays;
    // A way that an earlier input gave stops here, so its road, its address and its point of
    // interest are not added twice.
    if (!ways_.Take(w.id())) return;
    CopyTags(w.tags(), tags_);
    CountCountryTag();
    RoadAttributes attributes;
    bool reversed = false;
    if (ClassifyRoad(tags_, attributes, reversed)) AddRoad(w, attributes, reversed);
    if (boundaryWays_.contains(w.id())) {
      std::vector<NetworkPoint>& line = boundaryWayPoints_[w.id()];
      for (const osmium::NodeRef& r : w.nodes()) {
        if (r.location().valid()) line.push_back(ToMapPoint(r.location()));
      }
    }
    if (!tags_.Get("addr:interpolation").empty()) AddInterpolation(w);
    const bool address = !tags_.Get("addr:street").empty();
    if (const std::uint16_t category = PoiCategoryOf(tags_); category != 0 || address) {
      // The point of a building or other outline is the mean of its nodes, not the centre of its
      // surface: corners (0,0), (10,0), (10,4) and (0,4) give (5,2). With no valid node n stays 0,
      // and neither an address nor a point of interest is made.
      double sx = 0, sy = 0;
      std::size_t n = 0;
      const auto& nodes = w.nodes();
      // A closed way repeats its first node at the end: count it once.
      const std::size_t count = nodes.size() > 1 && nodes.front().ref() == nodes.back().ref() ? nodes.size() - 1
                                                                                              : nodes.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (!nodes[i].location().valid()) continue;
        const MapPoint p = ToMapPoint(nodes[i].location());
        sx += p.x;
        sy += p.y;
        ++n;
      }
      if (n > 0) {
        const MapPoint centre(static_cast<int>(std::lround(sx / static_cast<double>(n))),
                              static_cast<int>(std::lround(sy / static_cast<double>(n))));
        if (address) AddAddress(centre, true);
        if (category != 0) AddPoi(w.id(), true, category, centre);
      }
    }
  }

  void relation(const osmium::Relation& r) {
    ++network_.osmRelations;
    CopyTags(r.tags(), tags_);
    const RestrictionKind kind = RestrictionKindOf(tags_);
    // The id is recorded only for relations that are restrictions, and a repeated one is left out
    // before it is counted.
    if (kind == RestrictionKind::kNone || !restrictions_.insert(r.id()).second) return;
    RestrictionCounts& counts = network_.restrictionCounts;
    // Each restriction read ends in just one place: counted as conditional, viaWay or unusable, or
    // stored in network_.restrictions.
    ++counts.read;
    if (kind == RestrictionKind::kConditional) {
      ++counts.conditional;
      return;
    }
    NetworkRestriction restriction;
    restriction.only = kind == RestrictionKind::kOnly;
    int from = 0, to = 0, via = 0;
    bool viaWay = false, viaFound = false;
    for (const osmium::RelationMember& m : r.members()) {
      const std::string_view role = m.role();
      if (role == "from" && m.type() == osmium::item_type::way) {
        restriction.fromWay = m.ref();
        ++from;
      } else if (role == "to" && m.type() == osmium::item_type::way) {
        restriction.toWay = m.ref();
        ++to;
      } else if (role == "via") {
        ++via;
        if (m.type() == osmium::item_type::way) {
          viaWay = true;
        } else if (m.type() == osmium::item_type::node) {
          std::uint32_t index = 0;
          // This works because the roads were read before the relations: a node has an index only
          // once a road uses it. With several via nodes the last one decides viaFound, but via is
          // then above 1 and the restriction is refused below.
          viaFound = FindNodeIndex(m.ref(), index);
          if (viaFound) restriction.viaNode = index;
        }
      }
    }
    // Tested before the general check, which would otherwise count these under unusable, since a
    // via way leaves viaFound false.
    if (viaWay) {
      ++counts.viaWay;
      return;
    }
    // One from way, one to way and one via node that is a road node; anything else is a fault of
    // the data (or lies outside the extract).
    if (from != 1 || to != 1 || via != 1 || !viaFound) {
      ++counts.unusable;
      return;
    }
    network_.restrictions.push_back(restriction);
  }

  void area(const osmium::Area& a) {
    if (!areaIds_.Take(a.id())) return;  // built from an object another input also holds
    CopyTags(a.tags(), tags_);
    AreaStyle style;
    const bool isArea = AreaStyleOf(tags_, style);
    std::uint8_t country = 0;
    if (tags_.Get("boundary") == "administrative" && tags_.Get("admin_level") == "2") {
      // The keys are tried in this order, and the first one that yields a country number wins; the
      // later ones are then not looked at.
      for (const char* key : {"ISO3166-1:alpha2", "ISO3166-1", "country_code"}) {
        if (country == 0) country = CountryNumberOfIso(tags_.Get(key));
      }
    }
    if (!isArea && country == 0) return;
    // Each outer ring becomes an area of its own, and inner rings are not read. The same ring may
    // serve both as a styled area and as part of a country's boundary.
    for (const osmium::OuterRing& outer : a.outer_rings()) {
      std::vector<NetworkPoint> ring;
      for (const osmium::NodeRef& r : outer) {
        if (!r.location().valid()) continue;
        const MapPoint p = ToMapPoint(r.location());
        // Neighbouring nodes that fall on the same map point are merged. The closing point goes as
        // well, so A, B, C, A is stored as A, B, C, and a ring left with fewer than three points
        // is dropped.
        if (ring.empty() || ring.back() != p) ring.push_back(p);
      }
      if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
      if (ring.size() < 3) continue;
      if (isArea) {
        for (const NetworkPoint& p : ring) network_.Include(p);
        // The ring is copied here because the country boundary below moves it away; swapping the
        // two steps would store an empty area.
        network_.areas.push_back(NetworkArea{style, ring});
      }
      if (country != 0) boundaryRings_[country].push_back(std::move(ring));
    }
  }

  // Administrative areas of levels 4-10 and postcode areas: their tags now, the ways they need
  // when the ways pass (AssembleBoundaries builds the rings after the input).
  void BoundaryRelation(const osmium::Relation& r) {
    OsmTags& tags = relationTags_;
    CopyTags(r.tags(), tags);
    const std::string_view boundary = tags.Get("boundary");
    NetworkBoundary b;
    if (boundary == "administrative") {
      const std::string_view level = tags.Get("admin_level");
      int value = 0;
      // Anything but a plain number turns into 1000 and stays there, because value < 100 no longer
      // holds: "10" gives 1 and then 10, while "4;6" gives 4, 1000, 1000 and is refused. An empty
      // level stays 0 and is refused too.
      for (char ch : level) value = ch >= '0' && ch <= '9' && value < 100 ? value * 10 + (ch - '0') : 1000;
      if (value < 4 || value > 10) return;
      b.adminLevel = static_cast<std::uint8_t>(value);
    } else if (boundary == "postal_code") {
      std::string_view code = tags.Get("postal_code");
      if (code.empty()) code = tags.Get("ref");
      if (code.empty()) code = tags.Get("name");
      b.postcode = MapTextFromUtf8(code);
      if (b.postcode.empty()) return;
    } else {
      return;
    }
    if (!boundaryIds_.insert(r.id()).second) return;
    b.osmId = r.id();
    b.input = input_;
    b.name = MapNameFromUtf8(tags.Get("name"));
    // Only administrative areas need a name; a postcode area is already identified by its code.
    if (b.adminLevel != 0 && b.name.empty()) return;
    b.municipalityKey = std::string(tags.Get("de:amtlicher_gemeindeschluessel"));
    b.regionKey = std::string(tags.Get("de:regionalschluessel"));
    std::vector<std::int64_t> ways;
    for (const osmium::RelationMember& m : r.members()) {
      const std::string_view role = m.role();
      // A member without a role counts as outer. Ways with another role, such as inner ones, are
      // left out of the rings.
      if (m.type() != osmium::item_type::way || (role != "outer" && !role.empty())) continue;
      ways.push_back(m.ref());
      // way() keeps the points of the ways in this set only, so the set must be complete before
      // the first way is handled; Read sees to that by waiting for the relation thread.
      boundaryWays_.insert(m.ref());
    }
    pendingBoundaries_.emplace_back(std::move(b), std::move(ways));
  }

  void AssembleBoundaries() {
    for (auto& [boundary, ways] : pendingBoundaries_) {
      std::vector<std::vector<NetworkPoint>> lines;
      for (std::int64_t id : ways) {
        // The line is copied, not moved, because neighbouring areas share their border way and the
        // next boundary may need it again. Ways that left no points are passed over.
        if (const auto it = boundaryWayPoints_.find(id); it != boundaryWayPoints_.end()) lines.push_back(it->second);
      }
      boundary.rings = AssembleBoundaryRings(std::move(lines));
      network_.boundaries.push_back(std::move(boundary));
    }
    // These three serve one input only. Boundary relations of the next input fill them anew from
    // the relation thread.
    pendingBoundaries_.clear();
    boundaryWays_.clear();
    boundaryWayPoints_.clear();
  }

  // The input whose objects come next.
  void StartInput(std::uint8_t input, bool last) {
    input_ = input;
    for (TakenObjects* taken : {&ways_, &poiNodes_, &areaIds_}) taken->StartInput(last);
    // CountCountryTag indexes countryTags_ by input_ without a check, so the entry must exist
    // before the first node. An input without country tags keeps an empty map.
    if (countryTags_.size() <= input) countryTags_.resize(input + 1u);
  }

  // Countries: the most frequent addr:country of all inputs first (the default for places outside
  // every boundary), then each input's own most frequent one (the default for its objects), then
  // every country whose boundary the extracts hold.
  void FinishCountries() {
    // On a tie the lower number wins, since the map runs in ascending order and only a larger
    // count replaces the best: {3: 5, 7: 5} gives 3. An empty map gives 0, which stands for no
    // country.
    auto mostFrequent = [](const std::map<std::uint8_t, std::uint64_t>& counts) {
      std::uint8_t best = 0;
      std::uint64_t bestCount = 0;
      for (const auto& [number, count] : counts) {
        if (count > bestCount) {
          best = number;
          bestCount = count;
        }
      }
      return best;
    };
    std::map<std::uint8_t, std::uint64_t> all;
    for (const auto& counts : countryTags_) {
      for (const auto& [number, count] : counts) all[number] += count;
      // One entry per input, 0 included, so that the position in inputCountries is the input's
      // number.
      network_.inputCountries.push_back(mostFrequent(counts));
    }
    std::uint8_t best = mostFrequent(all);
    // Without any usable country tag the lowest country number that has a boundary becomes the
    // default. If there is none either, countries stays empty.
    if (best == 0 && !boundaryRings_.empty()) best = boundaryRings_.begin()->first;
    if (best == 0) return;
    // Adds a country once, so the order of the calls below sets the order of the list and the
    // default stays in front.
    auto add = [this](std::uint8_t number) {
      for (const NetworkCountry& c : network_.countries) {
        if (c.number == number) return;
      }
      NetworkCountry country{number, {}};
      if (const auto it = boundaryRings_.find(number); it != boundaryRings_.end()) country.rings = it->second;
      network_.countries.push_back(std::move(country));
    };
    add(best);
    for (std::uint8_t number : network_.inputCountries) {
      if (number != 0) add(number);
    }
    for (const auto& [number, rings] : boundaryRings_) add(number);
  }

  // The road nodes' points, in index order, once every input is read: the nodes' locations are
  // freed first and each piece of the numbered locations as soon as it is copied.
  void FinishNodes() {
    const auto count = static_cast<std::uint32_t>(network_.nodeUses.size());
    locations_.Forget();
    network_.nodes.reserve(count);
    // NodeIndex gave every number below count a valid location, so no undefined one reaches
    // ToMapPoint, which would throw. The points are appended in number order, which makes a road
    // node's number its index in network_.nodes.
    locations_.DrainNumbered(count, [this](std::uint32_t, const osmium::Location& l) {
      const MapPoint p = ToMapPoint(l);
      network_.nodes.push_back(p);
      network_.Include(p);
    });
  }

 private:
  void CountCountryTag() {
    const std::string_view iso = tags_.Get("addr:country");
    if (!iso.empty()) {
      if (const std::uint8_t number = CountryNumberOfIso(iso); number != 0) ++countryTags_[input_][number];
    }
  }

  // The road node index of a node; false when it is none.
  bool FindNodeIndex(std::int64_t id, std::uint32_t& index) const {
    // When a dense run holds the node its answer is final, and nodeIndex_ need not be searched:
    // NodeIndex makes the same choice and never puts such a node there. kNoNumber means that no
    // road has used the node.
    if (locations_.NumberOf(id, index)) return index != NodeLocations::kNoNumber;
    const std::uint32_t* found = nodeIndex_.Find(id);
    if (found != nullptr) index = *found;
    return found != nullptr;
  }

  std::uint32_t NodeIndex(const osmium::NodeRef& r) {
    // The next free number is the size of nodeUses, which grows by one for each node added. So the
    // numbers run 0, 1, 2 without gaps and serve as indexes into both nodeUses and nodes.
    const auto next = static_cast<std::uint32_t>(network_.nodeUses.size());
    std::uint32_t index = next;
    bool added = false;
    if (std::uint32_t number = 0; locations_.NumberOf(r.ref(), number)) {
      added = number == NodeLocations::kNoNumber;
      if (added) locations_.SetNumber(r.ref(), next);
      index = added ? next : number;
    } else {
      std::tie(index, added) = nodeIndex_.TryAdd(r.ref(), next);
      // The node's location must go into the list by number here; SetNumber does that itself for
      // nodes of a dense run. Otherwise FinishNodes would find no location for this number.
      if (added) locations_.KeepNumbered(next, r.location());
    }
    // The road nodes' points are made from the locations by number once the nodes are forgotten
    // (FinishNodes), so that they are never held beside every node's location.
    if (added) network_.nodeUses.push_back(0);
    return index;
  }

  void AddRoad(const osmium::Way& w, const RoadAttributes& attributes, bool reversed) {
    NetworkRoad road;
    road.osmId = w.id();
    road.input = input_;
    road.attributes = attributes;
    osmium::object_id_type previous = 0;
    bool first = true;
    std::vector<std::uint32_t>& nodes = roadNodes_;
    nodes.clear();
    for (const osmium::NodeRef& r : w.nodes()) {
      if (!r.location().valid()) continue;  // outside the extract
      // A node listed twice in a row would make a piece of road without length. A node that comes
      // back later, as in a closed road, is kept.
      if (!first && r.ref() == previous) continue;
      first = false;
      previous = r.ref();
      nodes.push_back(NodeIndex(r));
    }
    if (nodes.size() < 2) return;
    if (reversed) std::reverse(nodes.begin(), nodes.end());
    // For roads A-B-C and D-B the uses of A, C, D and B end at 2 or more, so the roads split
    // there, while a node inside a single road stays at 1. The count stops at 0xFFFF instead of
    // wrapping to 0.
    for (std::uint32_t n : nodes) {
      if (network_.nodeUses[n] < 0xFFFF) ++network_.nodeUses[n];
    }
    // Road ends always split.
    network_.nodeUses[nodes.front()] = std::max<std::uint16_t>(network_.nodeUses[nodes.front()], 2);
    network_.nodeUses[nodes.back()] = std::max<std::uint16_t>(network_.nodeUses[nodes.back()], 2);
    road.nodes = network_.roadNodes.Add(nodes);
    road.name = PooledText(MapNameFromUtf8(tags_.Get("name")));
    road.refs = PooledTextList(SplitRefs(tags_.Get("ref")));
    // turn:lanes without a direction describes the only direction of a one-way road.
    const std::string_view forward = tags_.Get("turn:lanes:forward");
    const std::string_view backward = tags_.Get("turn:lanes:backward");
    const std::string_view plain = attributes.oneWay ? tags_.Get("turn:lanes") : std::string_view();
    RoadLanes lanes;
    // The nodes were turned round above, so what the way calls backward is now the road's forward
    // direction. No backward lanes are stored in this case.
    if (reversed) {
      lanes.forward = PooledText(!plain.empty() ? plain : backward);
    } else {
      lanes.forward = PooledText(!plain.empty() ? plain : forward);
      if (!attributes.oneWay) lanes.backward = PooledText(backward);
    }
    if (!lanes.forward.empty() || !lanes.backward.empty()) {
      // The key is the index the road is about to get, so this must run before the road is
      // appended.
      network_.roadLanes.emplace(static_cast<std::uint32_t>(network_.roads.size()), lanes);
    }
    network_.roads.push_back(std::move(road));
  }

  void AddPlaceNode(std::int64_t id, const MapPoint& point) {
    const std::string_view kind = tags_.Get("place");
    static constexpr std::string_view kKinds[] = {"city",    "town",  "village",       "hamlet",           "suburb",
                                                  "quarter", "borough", "neighbourhood", "isolated_dwelling"};
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) return;
    NetworkPlaceNode node{id, input_, std::string(kind), MapNameFromUtf8(tags_.Get("name")), point};
    // The name is tested first, so that a nameless copy of a place in one input does not keep out
    // a named one from a later input.
    if (!node.name.empty() && placeNodes_.insert(id).second) network_.placeNodes.push_back(std::move(node));
  }

  // The numbers between the numbered end nodes of an interpolation line (odd, even or all), spread
  // along it by length.
  void AddInterpolation(const osmium::Way& w) {
    const std::string_view kind = tags_.Get("addr:interpolation");
    const int step = kind == "all" ? 1 : (kind == "odd" || kind == "even") ? 2 : 0;
    const auto& nodes = w.nodes();
    if (step == 0 || nodes.size() < 2) return;
    const std::uint32_t* first = numberedNodes_.Find(nodes.front().ref());
    const std::uint32_t* last = numberedNodes_.Find(nodes.back().ref());
    if (first == nullptr || last == nullptr) return;
    // A copy, not a reference: the loop below appends to network_.addresses, which may move its
    // entries.
    const PooledText street = network_.addresses[*first].street;
    if (street != network_.addresses[*last].street) return;
    // atol reads the leading digits only, so "12a" counts as 12, and a text without leading digits
    // gives 0 and is refused below.
    const long a = std::atol(network_.addresses[*first].houseNumber.c_str());
    const long b = std::atol(network_.addresses[*last].houseNumber.c_str());
    // The difference must be a multiple of the step, or the loop below would jump past b and never
    // end: 1 to 8 in steps of 2 is refused, 1 to 9 gives 3, 5 and 7. The limit of 2000 bounds how
    // many addresses one line can add.
    if (a <= 0 || b <= 0 || a == b || std::labs(b - a) > 2000 || std::labs(b - a) % step != 0) return;
    std::vector<MapPoint> points;
    // at[i] is the length of the line from its start to points[i], so both lists have the same
    // size. A single node without a location gives up the whole line, since the lengths would be
    // wrong.
    std::vector<double> at{0};
    for (const osmium::NodeRef& r : nodes) {
      if (!r.location().valid()) return;
      points.push_back(ToMapPoint(r.location()));
      if (points.size() > 1) {
        const MapPoint& p = points[points.size() - 2];
        at.push_back(at.back() + std::hypot(double(points.back().x) - p.x, double(points.back().y) - p.y));
      }
    }
    const long direction = b > a ? step : -step;
    for (long k = a + direction; k != b; k += direction) {
      // The share of the way from a to b, which holds in both directions: from 9 down to 1, k = 7
      // gives -2 / -8, a quarter of the length.
      const double target = at.back() * static_cast<double>(k - a) / static_cast<double>(b - a);
      std::size_t i = 1;
      while (i + 1 < at.size() && at[i] < target) ++i;
      // With lengths 0, 30 and 40 and a target of 35 the search stops at i = 2, the span is 10 and
      // t is 0.5. Points that coincide give a span of 0, and t = 0 avoids the division.
      const double span = at[i] - at[i - 1];
      const double t = span > 0 ? (target - at[i - 1]) / span : 0;
      const MapPoint point(static_cast<int>(std::lround(points[i - 1].x + t * (points[i].x - points[i - 1].x))),
                           static_cast<int>(std::lround(points[i - 1].y + t * (points[i].y - points[i - 1].y))));
      NetworkAddress address{street, {}, {}, point, input_};
      address.houseNumber = PooledText(std::to_string(k));
      address.interpolated = true;
      network_.addresses.push_back(std::move(address));
    }
  }

  // False when the tags make no address.
  bool AddAddress(const MapPoint& point, bool outline = false) {
    const std::string street = MapNameFromUtf8(tags_.Get("addr:street"));
    const std::string houseNumber = MapTextFromUtf8(tags_.Get("addr:housenumber"));
    const std::string postcode = MapTextFromUtf8(tags_.Get("addr:postcode"));
    // A street with only a postcode is still an address, which is why node() tests the house
    // number separately before it records an interpolation end.
    if (street.empty() || (houseNumber.empty() && postcode.empty())) return false;
    NetworkAddress a{PooledText(street), PooledText(postcode), PooledText(MapNameFromUtf8(tags_.Get("addr:city"))),
                     point, input_};
    a.houseNumber = PooledText(houseNumber);
    a.outline = outline;
    network_.addresses.push_back(std::move(a));
    return true;
  }

  void AddPoi(std::int64_t id, bool fromWay, std::uint16_t category, const MapPoint& point) {
    NetworkPoi poi;
    poi.osmId = id;
    poi.input = input_;
    // Nodes and ways number their ids separately, so osmId alone does not tell which object is
    // meant.
    poi.fromWay = fromWay;
    poi.category = category;
    poi.point = point;
    poi.name = PooledText(MapNameFromUtf8(tags_.Get("name")));
    poi.houseNumber = PooledText(MapTextFromUtf8(tags_.Get("addr:housenumber")));
    poi.street = PooledText(MapNameFromUtf8(tags_.Get("addr:street")));
    poi.city = PooledText(MapNameFromUtf8(tags_.Get("addr:city")));
    poi.postcode = PooledText(MapTextFromUtf8(tags_.Get("addr:postcode")));
    poi.phone = PooledText(PhoneForMap(!tags_.Get("phone").empty() ? tags_.Get("phone") : tags_.Get("contact:phone")));
    network_.Include(point);
    network_.pois.push_back(std::move(poi));
  }

  RoadNetwork& network_;
  OsmTags tags_;
  std::vector<std::uint32_t> roadNodes_;  // the road being read
  // BoundaryRelation runs on the relation reader's thread while node() runs on the main one; it
  // keeps to its own tags and the boundary members below until the ways come.
  OsmTags relationTags_;
  NodeLocations& locations_;
  OsmIdMap nodeIndex_;  // road nodes that the locations keep no number for: their index in network_.nodes
  TakenObjects ways_;
  TakenObjects poiNodes_;
  // Nodes with a street and a house number: their entry in network_.addresses.
  OsmIdMap numberedNodes_;
  TakenObjects areaIds_;
  std::unordered_set<osmium::object_id_type> restrictions_;
  std::unordered_set<osmium::object_id_type> boundaryIds_;
  std::unordered_set<osmium::object_id_type> placeNodes_;
  std::vector<std::pair<NetworkBoundary, std::vector<std::int64_t>>> pendingBoundaries_;
  std::unordered_set<std::int64_t> boundaryWays_;
  std::unordered_map<std::int64_t, std::vector<NetworkPoint>> boundaryWayPoints_;
  // Read by both threads, so it may change only between inputs, when no relation pass is running.
  std::uint8_t input_ = 0;
  std::vector<std::map<std::uint8_t, std::uint64_t>> countryTags_;  // per input
  std::map<std::uint8_t, std::vector<std::vector<NetworkPoint>>> boundaryRings_;
};

// Chooses the objects the area manager assembles. An object that matches no rule never reaches
// Collector::area, so a tag that AreaStyleOf gives a style needs a rule here too. The
// administrative rule lets the country borders through.
osmium::TagsFilter AreaFilter() {
  osmium::TagsFilter filter{false};
  for (const char* v : {"water", "wood"}) filter.add_rule(true, "natural", v);
  for (const char* v : {"forest", "residential", "commercial", "industrial", "retail", "reservoir", "basin"}) {
    filter.add_rule(true, "landuse", v);
  }
  filter.add_rule(true, "waterway", "riverbank");
  filter.add_rule(true, "boundary", "administrative");
  return filter;
}

// True for an empty buffer as well, which then gives no reason to wait for the relations.
bool NodesOnly(const osmium::memory::Buffer& buffer) {
  const auto objects = buffer.select<osmium::OSMObject>();
  return std::all_of(objects.begin(), objects.end(),
                     [](const osmium::OSMObject& o) { return o.type() == osmium::item_type::node; });
}

}  // namespace

// Returns false with error_ set at the first input that fails. The network then keeps what was
// read up to that point, while the road nodes' points are missing, since FinishNodes runs only
// after the last input.
bool OsmExtractReader::Read(const std::vector<std::string>& paths, RoadNetwork& network, const Progress& progress) {
  error_.clear();
  if (paths.empty()) {
    error_ = "no input";
    return false;
  }
  WayNodeLocations locations;
  Collector collector(network, locations.Locations());
  // The input number is kept in 8 bits, so 255 inputs take the numbers 0 to 254.
  if (paths.size() > 255) {
    error_ = "more than 255 inputs";
    return false;
  }
  for (std::size_t input = 0; input < paths.size(); ++input) {
    const std::string& path = paths[input];
    collector.StartInput(static_cast<std::uint8_t>(input), input + 1 == paths.size());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      error_ = "cannot read " + path + ": no such file";
      return false;
    }
    const std::uint64_t before = network.osmNodes + network.osmWays + network.osmRelations;
    try {
      const osmium::io::File file(path);
      // Two passes over the file instead of holding it decoded: the area assembler must know the
      // relations before the ways pass, so a second reader takes them while the main pass reads
      // the nodes (which need no relation). Only the node locations and what the handlers keep
      // stay in memory.
      osmium::area::Assembler::config_type config;
      osmium::area::MultipolygonManager<osmium::area::Assembler> areas(config, AreaFilter());
      // Declared after file and areas on purpose: if the main pass throws, the future's destructor
      // waits for the thread before the objects it refers to are destroyed.
      std::future<void> relationPass = std::async(std::launch::async, [&file, &areas, &collector] {
        osmium::io::Reader reader(file, osmium::osm_entity_bits::relation, osmium::io::read_meta::no);
        while (osmium::memory::Buffer buffer = reader.read()) {
          for (const osmium::Relation& r : buffer.select<osmium::Relation>()) {
            areas.relation(r);
            collector.BoundaryRelation(r);
          }
        }
        reader.close();
        // The area manager must have its members sorted before the main pass looks up the first
        // way.
        areas.prepare_for_lookup();
      });
      // Called with the finished areas while areaPass runs. Collector has finished with the
      // current object by then, so area() may overwrite tags_.
      auto& areaPass = areas.handler([&collector](osmium::memory::Buffer&& built) { osmium::apply(built, collector); });
      bool relationsRead = false;
      auto awaitRelations = [&] {
        if (relationsRead) return;
        if (progress) progress("reading the relations of " + path);
        // get() also rethrows an exception of the relation thread here, so it ends in the catch
        // below like one of the main pass.
        relationPass.get();
        relationsRead = true;
      };
      osmium::io::Reader reader(file, osmium::osm_entity_bits::nwr, osmium::io::read_meta::no);
      const std::uint64_t size = reader.file_size();
      while (osmium::memory::Buffer buffer = reader.read()) {
        // Buffers of nodes alone go on without waiting. The first buffer with a way or a relation
        // waits, because both the area manager and way() depend on what the relation thread
        // collected.
        if (!relationsRead && !NodesOnly(buffer)) awaitRelations();
        if (relationsRead) {
          // Each object passes through the handlers in this order: locations must come first,
          // since the other two read the node locations it sets in the way.
          osmium::apply(buffer, locations, collector, areaPass);
        } else {
          osmium::apply(buffer, locations, collector);
        }
        if (progress && size > 0) {
          progress("reading " + path + " " + std::to_string(reader.offset() * 100 / size) + "%");
        }
      }
      reader.close();
      // Needed for an input of nodes only, where the loop never waited: AssembleBoundaries must
      // not touch the pending boundaries while the relation thread still adds to them.
      awaitRelations();
      collector.AssembleBoundaries();
    } catch (const std::exception& e) {
      error_ = "cannot read " + path + ": " + e.what();
      return false;
    }
    if (network.osmNodes + network.osmWays + network.osmRelations == before) {
      error_ = "cannot read " + path + ": no OpenStreetMap data";
      return false;
    }
  }
  collector.FinishCountries();
  collector.FinishNodes();
  return true;
}
