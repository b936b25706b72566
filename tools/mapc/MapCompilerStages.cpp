/*
 * Turns OpenStreetMap extracts into the blocks and tables of one map file, in steps that each take
 * the same MapCompilation and leave their results in it. The network read first is cut into links,
 * the links are planned into numbered road blocks, and these are encoded and handed to c.writer;
 * POIs, overview areas and header tables go to the same writer straight from the network. Order
 * matters: block ids count on from the base chosen at reading, and several steps pass data to
 * FreeSpent once they have used it. A step that fails returns false, mostly with the reason in
 * error.
 */
#include "tools/mapc/MapCompilerStages.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <utility>

#include "tools/mapc/OsmExtractReader.h"
#include "tools/mapc/OsmTagMapping.h"
#include "tools/mapc/OverviewRoadLines.h"
#include "tools/mapc/PoiAddresses.h"
#include "tools/mapc/WorkerThreads.h"
#include "tools/mapwriter/OverviewBlockWriter.h"
#include "tools/mapwriter/PoiBlockWriter.h"

namespace {

// A first block id from where the data lies: cells of 2^16 map units (about 65 km) hash into 448
// ranges of 1024 ids.
std::uint32_t DefaultIdBase(const IntRect& bounds) {
  // The sums are taken in 64 bits because two 32-bit edges can overflow when added.
  const std::int64_t cx = (std::int64_t{bounds.left} + bounds.right) / 2;
  const std::int64_t cy = (std::int64_t{bounds.top} + bounds.bottom) / 2;
  const std::uint64_t h = static_cast<std::uint64_t>(cx >> 16) * 73856093u ^ static_cast<std::uint64_t>(cy >> 16) * 19349663u;
  // The result lies between 1 and 1 + 447 * 1024 = 457729, so even the highest base leaves 66559
  // ids below the 19-bit limit of 524288.
  return 1 + static_cast<std::uint32_t>(h % 448) * 1024;
}

// Cuts the box of the items across its longer side and sorts each item by its point: those up to
// and on the middle go to low, the others to high, both in their old order. For x from 10 to 13
// the middle is 11, so 10 and 11 go low and 12 and 13 high.
template <typename T, typename PointOf>
void SplitByExtent(std::vector<T>& items, PointOf pointOf, std::vector<T>& low, std::vector<T>& high) {
  std::int64_t minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
  for (const T& item : items) {
    const MapPoint p = pointOf(item);
    minX = std::min<std::int64_t>(minX, p.x);
    maxX = std::max<std::int64_t>(maxX, p.x);
    minY = std::min<std::int64_t>(minY, p.y);
    maxY = std::max<std::int64_t>(maxY, p.y);
  }
  // Items that all share one point cannot be told apart by a coordinate, so they are halved by
  // count instead: five items give two and three.
  if (minX == maxX && minY == maxY) {
    low.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2));
    high.assign(items.begin() + static_cast<std::ptrdiff_t>(items.size() / 2), items.end());
    return;
  }
  const bool alongX = maxX - minX >= maxY - minY;
  const std::int64_t middle = alongX ? (minX + maxX) / 2 : (minY + maxY) / 2;
  for (const T& item : items) {
    const MapPoint p = pointOf(item);
    ((alongX ? p.x : p.y) <= middle ? low : high).push_back(item);
  }
}

}  // namespace

bool ReadStage::Run(MapCompilation& c, std::string& error) {
  OsmExtractReader reader;
  if (!reader.Read(c.options.inputs, c.network, c.progress)) {
    error = reader.Error();
    return false;
  }
  // Any one of the three kinds is enough to go on; an input of areas alone still gives overview
  // blocks.
  if (c.network.roads.empty() && c.network.pois.empty() && c.network.areas.empty()) {
    error = "the input holds no roads, points of interest or areas";
    return false;
  }
  // The counts are noted now because later stages release these lists. The POI count is replaced
  // in PoiStage, which adds postcode points to it.
  c.summary.osmNodes = c.network.osmNodes;
  c.summary.osmWays = c.network.osmWays;
  c.summary.roads = c.network.roads.size();
  c.summary.pois = c.network.pois.size();
  c.summary.areas = c.network.areas.size();
  // A base given in the options wins over the one derived from the bounds.
  c.nextBlockFileId = c.options.idBase.value_or(DefaultIdBase(c.network.bounds));
  if (c.nextBlockFileId == 0) c.nextBlockFileId = 1;  // id 0 is no block
  return true;
}

bool LinkStage::Run(MapCompilation& c, std::string&) {
  c.Report("splitting roads into links");
  c.links = BuildRoadLinks(c.network, c.linkPoints);
  c.summary.links = c.links.size();
  c.FreeSpent(c.network.nodeUses);
  if (c.options.freeSpentData) {
    // From here on only the junctions read node lists, those of the roundabouts' rings.
    RoadNodeLists kept;
    // Each span must be pointed at the new lists, or emptied, before the old lists are replaced
    // below; otherwise it would refer to released storage.
    for (NetworkRoad& road : c.network.roads) {
      road.nodes = road.attributes.roundabout ? kept.Add(road.nodes) : std::span<const std::uint32_t>();
    }
    c.network.roadNodes = std::move(kept);
  }
  return true;
}

// Plans the blocks first, since the number of ids needed is known only then. With a base of 1025
// and three blocks the ids run from 1025 to 1027 and nextBlockFileId ends at 1028. Without any
// road block the last id is one below the first, which marks an empty range.
bool TileStage::Run(MapCompilation& c, std::string& error) {
  c.Report("tiling " + std::to_string(c.links.size()) + " links");
  if (!PlanRoadBlocks(c.network, c.links, RoadTileLimits{}, c.roadBlocks, error)) return false;
  c.summary.firstBlockId = c.nextBlockFileId;
  // On failure nextBlockFileId has not been advanced yet, so the message can name the base that
  // was tried.
  if (!AssignRoadBlockIds(c.roadBlocks, c.nextBlockFileId)) {
    error = "the block ids from " + std::to_string(c.nextBlockFileId) + " do not fit 19 bits; choose a lower --id-base";
    return false;
  }
  c.nextBlockFileId += static_cast<std::uint32_t>(c.roadBlocks.size());
  c.summary.lastBlockId = c.nextBlockFileId - 1;
  return true;
}

bool RoadBlockStage::Run(MapCompilation& c, std::string& error) {
  // Attributes raw: route calculation reads them block after block and they compress poorly, so
  // decoding them doubled the time of a first route on a freshly opened map.
  const MapBlockOptions stored{.compressAttributes = false, .compressGeometry = true, .compressNames = true};
  // Blocks are built and encoded a batch at a time on every core, then stored in plan order.
  constexpr std::size_t kBatch = 512;
  struct Built {
    EncodedMapBlock block;
    std::string error;
  };
  std::vector<Built> batch;
  // Working in batches bounds how many encoded blocks wait in memory at once; the last batch holds
  // what remains.
  for (std::size_t first = 0; first < c.roadBlocks.size(); first += kBatch) {
    batch.assign(std::min(kBatch, c.roadBlocks.size() - first), Built());
    // Each call writes only to its own batch[i], so the results need no lock. Errors are kept
    // there too and looked at after the loop.
    ForEachInParallel(batch.size(), [&](std::size_t i) {
      const RoadBlockPlan& plan = c.roadBlocks[first + i];
      MapBlockParts parts;
      // An empty junction table is passed as a null pointer.
      if (!BuildRoadBlock(c.network, c.links, plan, parts, batch[i].error, c.junctions.Empty() ? nullptr : &c.junctions,
                          &c.houseNumbers)) {
        // The storing loop takes an empty text as success, so a failure without a message must be
        // given one.
        if (batch[i].error.empty()) batch[i].error = "cannot be built";
        return;
      }
      MapBlockOptions options = stored;
      // The flag differs from block to block, hence the copy of the shared options.
      options.neighbourFlag = !plan.neighbours.empty();
      batch[i].block = EncodeMapBlock(parts, options);
    });
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const RoadBlockPlan& plan = c.roadBlocks[first + i];
      // Going through the batch in plan order makes the reported error the first in that order,
      // whichever thread finished first.
      if (!batch[i].error.empty()) {
        error = "road block " + std::to_string(plan.id) + ": " + batch[i].error;
        return false;
      }
      if (c.writer.AddEncodedMapBlock(plan.id, batch[i].block) == MapFileWriter::kNoBlockId) {
        error = "road block " + std::to_string(plan.id) + " cannot be stored";
        return false;
      }
    }
    c.Report("road blocks " + std::to_string(first + batch.size()) + "/" + std::to_string(c.roadBlocks.size()));
  }
  c.summary.roadBlocks = c.roadBlocks.size();
  // Junctions and house numbers are needed up to the last batch, so they are given up only here.
  c.FreeSpent(c.junctions);
  c.FreeSpent(c.houseNumbers);
  return true;
}

namespace {

// The pointer is borrowed from one of the point lists in PoiStage::Run; those lists must neither
// grow nor be released until the blocks are built.
struct PoiToWrite {
  const NetworkPoi* poi;
  PoiAddress address;
};

// POI and overview blocks in the order the file gets them; they are compressed on every core and
// then stored in that order.
struct PendingBlock {
  // Used for overview blocks only; POI blocks carry 0.
  std::uint32_t level;
  // Holds the block as built until StorePending replaces it with the encoded form.
  std::vector<std::uint8_t> content;
  IntRect bounds;
};

// Encodes each block in place, then stores them one after the other, because the writer is shared
// and the file order must not depend on the threads. On success the list is emptied, so the caller
// can fill it again for the next level.
bool StorePending(MapCompilation& c, std::vector<PendingBlock>& pending, bool poi, std::string& error) {
  const bool compressed = poi ? c.writer.PoiBlocksCompressed() : c.writer.OverviewBlocksCompressed();
  ForEachInParallel(pending.size(), [&](std::size_t i) {
    pending[i].content = MapFileWriter::EncodeBlock(pending[i].content, compressed);
  });
  for (const PendingBlock& b : pending) {
    // A POI block reports failure by the id 0, an overview block by a false result.
    const bool stored = poi ? c.writer.AddEncodedPoiBlock(b.content, b.bounds) != 0
                            : c.writer.AddEncodedOverviewBlock(b.level, b.content, b.bounds);
    if (!stored) {
      error = poi ? "a POI block cannot be stored" : "an overview block cannot be stored";
      return false;
    }
  }
  pending.clear();
  return true;
}

// Combines a POI with its address into the record the block writer takes. Link and city indexes
// are not set here, since they depend on the tables of the block the record ends up in.
PoiSpec PoiSpecOf(const NetworkPoi& poi, const PoiAddress& address) {
  PoiSpec spec;
  spec.category = poi.category;
  spec.x = poi.point.x;
  spec.y = poi.point.y;
  spec.name = poi.name;
  if (!poi.houseNumber.empty()) {
    unsigned value = 0;
    const std::string& number = poi.houseNumber;
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, value);
    // Only a plain number that can be restored exactly is stored as a value: "12" takes the 8-bit
    // form and "300" the 16-bit one. "12a", "007" and "70000" stay text, because a rest, a leading
    // zero or a value above 65535 would be lost.
    if (ec == std::errc() && ptr == end && number[0] != '0' && value <= 0xFFFF) {
      spec.houseForm = value <= 0xFF ? PoiSpec::HouseNumber::kU8 : PoiSpec::HouseNumber::kU16;
      spec.houseValue = value;
    } else {
      spec.houseForm = PoiSpec::HouseNumber::kText;
      spec.houseText = poi.houseNumber;
    }
  }
  spec.phone = poi.phone;
  // The record's second text is its ZIP.
  spec.hasStreetCity = address.texts;
  spec.street = address.street;
  spec.city = address.zip;
  // A city found in the place tables is referred to by index in WritePoiBlocks, so its name is
  // written out only when there is no such entry.
  if (!address.inPlace) spec.extraText = address.city;
  return spec;
}

// Tries to put all the POIs into one block and otherwise divides them by position and calls itself
// for both parts. The caller passes POIs of a single country, since a block has just one country
// code.
bool WritePoiBlocks(MapCompilation& c, std::vector<const PoiToWrite*> pois, std::vector<PendingBlock>& pending,
                    std::string& error) {
  if (pois.empty()) return true;
  std::int64_t minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
  for (const PoiToWrite* w : pois) {
    const NetworkPoi* p = w->poi;
    minX = std::min<std::int64_t>(minX, p->point.x);
    maxX = std::max<std::int64_t>(maxX, p->point.x);
    minY = std::min<std::int64_t>(minY, p->point.y);
    maxY = std::max<std::int64_t>(maxY, p->point.y);
  }
  // Positions are given relative to the corner (minX, minY), and this limit keeps both offsets
  // within 16 bits.
  if (pois.size() <= PoiStage::kMaxPoisPerBlock && maxX - minX <= 0xFFFF && maxY - minY <= 0xFFFF) {
    // The sort is stable, so POIs of equal category keep their input order and the same input
    // gives the same block.
    std::stable_sort(pois.begin(), pois.end(),
                     [](const PoiToWrite* a, const PoiToWrite* b) { return a->poi->category < b->poi->category; });
    PoiBlockWriter w(static_cast<std::int32_t>(minX), static_cast<std::int32_t>(minY));
    // The block's link and city tables: each link (by its id without the low byte) and each
    // (record, part) once.
    std::vector<std::uint32_t> links;
    std::vector<PoiBlockWriter::CityEntry> cities;
    for (const PoiToWrite* p : pois) {
      PoiSpec spec = PoiSpecOf(*p->poi, p->address);
      if (!p->address.texts) {
        const std::uint32_t high = p->address.link >> 8;
        // Links that differ only in the low byte share an entry: 0x1234 and 0x1256 both have the
        // high part 0x12, and their records hold 0x34 and 0x56. The whole id of the first is what
        // goes into the table.
        auto it = std::find_if(links.begin(), links.end(), [&](std::uint32_t l) { return l >> 8 == high; });
        if (it == links.end()) it = links.insert(links.end(), p->address.link);
        // A POI adds at most one entry and a block has at most 200 POIs, so the index stays below
        // 200 and fits a byte. The same holds for the city index below.
        spec.linkIndex = static_cast<std::uint8_t>(it - links.begin());
        spec.linkLow = static_cast<std::uint8_t>(p->address.link & 0xFF);
      }
      if (p->address.inPlace) {
        auto it = std::find_if(cities.begin(), cities.end(), [&](const PoiBlockWriter::CityEntry& e) {
          return e.cityRecord == p->address.cityRecord && e.partNumber == p->address.cityPart;
        });
        if (it == cities.end()) it = cities.insert(cities.end(), {p->address.cityRecord, p->address.cityPart});
        spec.cityIndex = static_cast<std::uint8_t>(it - cities.begin());
      }
      w.Add(spec);
    }
    w.SetCountryCode(pois[0]->poi->country);
    w.SetLinks(std::move(links));
    w.SetCities(std::move(cities));
    std::vector<std::uint8_t> block;
    IntRect bounds;
    if (w.Build(block, bounds)) {
      pending.push_back({0, std::move(block), bounds});
      ++c.summary.poiBlocks;
      return true;
    }
    // A block of several POIs that cannot be built is divided and tried again; with one POI left
    // there is nothing to divide, so the writer's error is final.
    if (pois.size() == 1) {
      error = "POI " + std::to_string(pois[0]->poi->osmId) + ": " + w.Error();
      return false;
    }
  }
  std::vector<const PoiToWrite*> low, high;
  SplitByExtent(pois, [](const PoiToWrite* p) { return p->poi->point; }, low, high);
  pois.clear();
  return WritePoiBlocks(c, std::move(low), pending, error) && WritePoiBlocks(c, std::move(high), pending, error);
}

}  // namespace

// Gathers three kinds of points, the network's POIs, postcode points and address points, looks up
// their addresses and writes them country by country. The countries have to be set before the
// grouping, which reads them.
bool PoiStage::Run(MapCompilation& c, std::string& error) {
  c.Report("writing " + std::to_string(c.network.pois.size()) + " POIs");
  const PoiAddressFinder finder(c);
  for (NetworkPoi& p : c.network.pois) p.country = c.network.CountryAt(p.point, p.input);
  const std::vector<NetworkPoi> postcodePoints = finder.PostcodePoints();
  for (NetworkPoi& p : c.addressPoints) p.country = c.network.CountryAt(p.point, p.input);
  // The order of the three groups matters: the loop after the lookup tells them apart by index
  // alone.
  std::vector<PoiToWrite> all;
  for (const NetworkPoi& p : c.network.pois) all.push_back({&p, {}});
  for (const NetworkPoi& p : postcodePoints) all.push_back({&p, {}});
  for (const NetworkPoi& p : c.addressPoints) all.push_back({&p, {}});
  // The addresses are looked up on every core.
  ForEachInParallel(all.size(), [&](std::size_t i) { all[i].address = finder.Find(*all[i].poi); });
  for (std::size_t i = c.network.pois.size(); i < all.size(); ++i) {
    // Address points carry their street as text, which the search compares with the street's
    // name; a postcode point has its ZIP and no street.
    all[i].address.texts = true;
    // With 10 POIs and 3 postcode points, the indexes 10 to 12 lose their street here, while the
    // address points from 13 on keep theirs.
    if (i < c.network.pois.size() + postcodePoints.size()) all[i].address.street = PooledText();
  }
  // An ordered map makes the blocks follow each other by ascending country number, whatever the
  // order of the input.
  std::map<std::uint8_t, std::vector<const PoiToWrite*>> byCountry;
  for (const PoiToWrite& p : all) byCountry[p.poi->country].push_back(&p);
  std::vector<PendingBlock> pending;
  for (auto& [country, pois] : byCountry) {
    if (!WritePoiBlocks(c, std::move(pois), pending, error)) return false;
  }
  if (!StorePending(c, pending, true, error)) return false;
  c.summary.addressPoints = c.addressPoints.size();
  // Postcode points count as POIs in the summary; address points are counted apart.
  c.summary.pois = all.size() - c.addressPoints.size();
  // The entries of all point into both lists, so these can go only after the last block is built.
  c.FreeSpent(c.network.pois);
  c.FreeSpent(c.addressPoints);
  return true;
}

namespace {

// Douglas-Peucker simplification of a closed outline. The pieces still to split wait on a list of
// their own rather than on the call stack: an outline of many points whose farthest point falls
// next to an end each time (a long, slowly bending shore) needs one level per point.
void Simplify(const std::vector<MapPoint>& in, std::size_t first, std::size_t last, double tolerance,
              std::vector<bool>& keep) {
  // Only sets further marks in keep; the caller marks first and last itself.
  std::vector<std::pair<std::size_t, std::size_t>> pieces{{first, last}};
  while (!pieces.empty()) {
    const auto [from, to] = pieces.back();
    pieces.pop_back();
    if (to <= from + 1) continue;
    const double ax = in[from].x, ay = in[from].y, bx = in[to].x, by = in[to].y;
    const double dx = bx - ax, dy = by - ay, length = std::hypot(dx, dy);
    double worst = -1;
    std::size_t at = from;
    for (std::size_t i = from + 1; i < to; ++i) {
      // Measures the distance to the straight line through both ends. For a chord from (0,0) to
      // (10,0) the point (4,3) gives 10 * 3 / 10 = 3. If the ends coincide there is no line and
      // the division would be by zero, so the distance to that point is used.
      const double d = length == 0 ? std::hypot(in[i].x - ax, in[i].y - ay)
                                   : std::fabs(dy * (in[i].x - ax) - dx * (in[i].y - ay)) / length;
      if (d > worst) {
        worst = d;
        at = i;
      }
    }
    // The farthest point stays and both sides of it are examined further; otherwise every point
    // between the ends is dropped.
    if (worst > tolerance) {
      keep[at] = true;
      pieces.emplace_back(at, to);
      pieces.emplace_back(from, at);
    }
  }
}

// Returns the ring without repeating its start at the end. Start and farthest point always stay,
// so a small ring can shrink to two points, and callers that need an area must check for that.
std::vector<MapPoint> SimplifyRing(const std::vector<MapPoint>& ring, double tolerance) {
  if (ring.size() < 4 || tolerance <= 0) return ring;
  std::vector<MapPoint> closed(ring);
  closed.push_back(ring.front());
  std::vector<bool> keep(closed.size(), false);
  keep.front() = keep.back() = true;
  // Split the closed ring at its farthest point from the start so that both halves have a chord.
  std::size_t far = 1;
  double best = -1;
  for (std::size_t i = 1; i + 1 < closed.size(); ++i) {
    const double d = std::hypot(double(closed[i].x) - closed[0].x, double(closed[i].y) - closed[0].y);
    if (d > best) {
      best = d;
      far = i;
    }
  }
  keep[far] = true;
  Simplify(closed, 0, far, tolerance, keep);
  Simplify(closed, far, closed.size() - 1, tolerance, keep);
  std::vector<MapPoint> out;
  // Stops before the closing copy of the first point.
  for (std::size_t i = 0; i + 1 < closed.size(); ++i) {
    if (keep[i]) out.push_back(closed[i]);
  }
  return out;
}

// Area style codes of the overview groups: the codes whose area classes the map style paints in
// the colours of water (blue), woods (green) and built-up land (grey). Built-up areas are drawn
// first, water last.
std::uint8_t StyleCode(AreaStyle s) {
  switch (s) {
    case AreaStyle::kWater:
      return 3;
    case AreaStyle::kForest:
      return 8;
    default:
      return 2;
  }
}
int DrawOrder(AreaStyle s) { return s == AreaStyle::kBuiltUp ? 0 : s == AreaStyle::kForest ? 1 : 2; }

// Declared ahead because WriteOverviewBlocks uses it before its definition.
std::vector<MapPoint> SimplifyLine(const std::vector<MapPoint>& points, double tolerance);

// What falls into one tile of a level. The areas stand in drawing order, and whoever fills or
// divides a cell has to keep it.
struct OverviewCell {
  std::vector<OverviewArea> areas;
  std::vector<OverviewLine> lines;
};

// Appends the finished blocks of one cell to pending without storing them. An empty cell gives no
// block and counts as success.
bool WriteOverviewBlocks(MapCompilation& c, std::uint32_t level, std::uint16_t step, OverviewCell cell,
                         const std::vector<std::uint8_t>& categories, std::vector<PendingBlock>& pending,
                         std::string& error) {
  if (cell.areas.empty() && cell.lines.empty()) return true;
  OverviewBlockWriter w(step);
  for (const OverviewArea& a : cell.areas) w.AddArea(a);
  for (const OverviewLine& l : cell.lines) w.AddLine(l);
  w.SetNameCategories(categories);
  std::vector<std::uint8_t> block;
  IntRect bounds;
  if (w.Build(block, bounds)) {
    pending.push_back({level, std::move(block), bounds});
    ++c.summary.overviewBlocks;
    return true;
  }
  if (cell.areas.size() + cell.lines.size() == 1) {
    // One record too large for a block: simplified more coarsely until it fits, else left out.
    for (double tolerance = 4.0 * step; tolerance < 65536.0 * step; tolerance *= 2) {
      OverviewBlockWriter coarse(step);
      if (!cell.areas.empty()) {
        coarse.AddArea({cell.areas[0].style, SimplifyRing(cell.areas[0].points, tolerance)});
      } else {
        OverviewLine line = cell.lines[0];
        line.points = SimplifyLine(line.points, tolerance);
        coarse.AddLine(line);
      }
      coarse.SetNameCategories(categories);
      if (coarse.Build(block, bounds)) {
        pending.push_back({level, std::move(block), bounds});
        ++c.summary.overviewBlocks;
        return true;
      }
    }
    ++c.summary.overviewLeftOut;
    return true;
  }
  OverviewCell low, high;
  low.areas.assign(cell.areas.begin(), cell.areas.begin() + static_cast<std::ptrdiff_t>(cell.areas.size() / 2));
  high.areas.assign(cell.areas.begin() + static_cast<std::ptrdiff_t>(cell.areas.size() / 2), cell.areas.end());
  low.lines.assign(cell.lines.begin(), cell.lines.begin() + static_cast<std::ptrdiff_t>(cell.lines.size() / 2));
  high.lines.assign(cell.lines.begin() + static_cast<std::ptrdiff_t>(cell.lines.size() / 2), cell.lines.end());
  return WriteOverviewBlocks(c, level, step, std::move(low), categories, pending, error) &&
         WriteOverviewBlocks(c, level, step, std::move(high), categories, pending, error);
}

// The box of a point list.
struct PointExtent {
  // The limits start inside out, so the first point sets all four. Without points Size is negative
  // and thus below any minExtent, even 0, which drops empty shapes.
  std::int32_t minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  // The longer side.
  std::int64_t Size() const { return std::max(std::int64_t{maxX} - minX, std::int64_t{maxY} - minY); }
};

template <typename Points>
PointExtent Extent(const Points& points) {
  PointExtent e;
  for (const auto& p : points) {
    e.minX = std::min(e.minX, p.x);
    e.maxX = std::max(e.maxX, p.x);
    e.minY = std::min(e.minY, p.y);
    e.maxY = std::max(e.maxY, p.y);
  }
  return e;
}

std::pair<std::int32_t, std::int32_t> CellOf(std::int64_t x, std::int64_t y, std::int32_t size) {
  // Rounds down also for negative values. With a size of 100, -1 and -100 give cell -1 and -101
  // gives -2; plain division would put everything from -99 to 99 into cell 0, a tile of double
  // width.
  auto floorDiv = [size](std::int64_t v) { return static_cast<std::int32_t>(v >= 0 ? v / size : (v + 1) / size - 1); };
  return {floorDiv(x), floorDiv(y)};
}

// Douglas-Peucker simplification of an open polyline (end points kept).
std::vector<MapPoint> SimplifyLine(const std::vector<MapPoint>& points, double tolerance) {
  if (points.size() < 3) return points;
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  Simplify(points, 0, points.size() - 1, tolerance, keep);
  std::vector<MapPoint> out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (keep[i]) out.push_back(points[i]);
  }
  return out;
}

}  // namespace

// Goes through the levels from coarse to fine and, for each, simplifies the shapes from their full
// outlines, spreads them over cells and stores the blocks. A coarser level's result is never the
// input of a finer one, so errors do not add up.
bool OverviewStage::Run(MapCompilation& c, std::string& error) {
  c.Report("writing " + std::to_string(c.network.areas.size()) + " overview areas");
  std::vector<const NetworkArea*> ordered;
  for (const NetworkArea& a : c.network.areas) ordered.push_back(&a);
  // Sorted once for all levels; the stable sort leaves areas of one style in input order.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const NetworkArea* a, const NetworkArea* b) { return DrawOrder(a->style) < DrawOrder(b->style); });
  // Road numbers of overview lines are labelled with the file's first country.
  const std::vector<std::uint8_t> categories{c.network.countries.empty() ? std::uint8_t{0}
                                                                         : c.network.countries.front().number};
  std::vector<PendingBlock> pending;
  std::vector<OverviewLine> roadLines;  // of the road levels below linesLevels
  int linesLevels = -1;
  for (std::uint32_t level = 0; level < std::size(kOverviewLevels); ++level) {
    const OverviewLevelPlan& l = kOverviewLevels[level];
    std::map<std::pair<std::int32_t, std::int32_t>, OverviewCell> cells;
    for (const NetworkArea* a : ordered) {
      const PointExtent extent = Extent(a->ring);
      // Tested on the full outline, before the costlier simplification.
      if (extent.Size() < l.minExtent) continue;
      OverviewArea area{StyleCode(a->style), SimplifyRing(std::vector<MapPoint>(a->ring.begin(), a->ring.end()), l.tolerance)};
      // An outline reduced to fewer than three points encloses nothing.
      if (area.points.size() < 3) continue;
      // An area goes whole into the cell of its box's centre and is not cut at the cell's edge, so
      // a block can reach beyond its cell.
      cells[CellOf((std::int64_t{extent.minX} + extent.maxX) / 2, (std::int64_t{extent.minY} + extent.maxY) / 2, l.cell)]
          .areas.push_back(std::move(area));
    }
    // Major roads as lines where the road layer does not draw: line code = element kind << 3.
    if (l.roadLevels != linesLevels) {
      roadLines = OverviewRoadLines(c, l.roadLevels, categories.front());
      linesLevels = l.roadLevels;
    }
    for (const OverviewLine& road : roadLines) {
      // Like the areas, stretches too short to see at the level's scale are left out.
      if (Extent(road.points).Size() < l.minExtent) continue;
      // Simplified on a copy, since the next level may use the same lines with a finer tolerance.
      OverviewLine line = road;
      line.points = SimplifyLine(road.points, l.tolerance);
      const MapPoint& middle = road.points[road.points.size() / 2];
      cells[CellOf(middle.x, middle.y, l.cell)].lines.push_back(std::move(line));
    }
    for (auto& [cell, content] : cells) {
      if (!WriteOverviewBlocks(c, level, l.step, std::move(content), categories, pending, error)) return false;
    }
    // Storing after each level keeps the file in level order and pending short.
    if (!StorePending(c, pending, false, error)) return false;
  }
  c.FreeSpent(c.network.areas);
  return true;
}

// Writes what describes the file as a whole. The thresholds follow the order of kOverviewLevels,
// whose index is also the level number given to the overview blocks, so both must stay in step.
bool TableStage::Run(MapCompilation& c, std::string&) {
  MapFileWriter& w = c.writer;
  w.SetBounds(c.network.bounds);
  w.SetRegion(c.options.region, c.options.vehicle);
  w.SetLevelCount(kRoadLevelCount);
  std::vector<std::uint32_t> thresholds;
  for (const OverviewLevelPlan& level : kOverviewLevels) thresholds.push_back(level.threshold);
  w.SetLevelThresholds(thresholds);
  if (c.network.countries.empty()) {
    // The table gets one entry even without a known country; 0 is also the category OverviewStage
    // falls back on.
    w.AddCountry(0);
  } else {
    for (const NetworkCountry& country : c.network.countries) w.AddCountry(country.number);
  }
  return true;
}
