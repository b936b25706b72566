/*
 * Collects nodes, elements, neighbours and name settings in memory and then lays them out as the
 * three byte parts of a map block. The road calls turn a road description into a general element
 * through RoadElement and hand it to AddElement; lane items are encoded at that moment, the rest
 * waits for Build. Build runs geometry, attributes and names in turn and stops at the first that
 * fails, leaving the reason in error_. Node and element indexes are positions in nodes_ and
 * elements_, so the order of the add calls fixes the numbers written to the block.
 */
#include "tools/mapwriter/MapBlockWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>

#include "engine/map/MapAttributePart.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapBytes.h"
#include "tools/mapwriter/ByteAppend.h"

namespace {

// No length is stored with a text; the zero byte alone separates it from what follows.
void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

}  // namespace

int MapBlockWriter::AddNode(std::int32_t x, std::int32_t y) {
  nodes_.push_back(Node{MapPoint(x, y), {}, {}, 1, 0});
  return static_cast<int>(nodes_.size() - 1);
}

// The element's firstNode and lastNode must be -1 or indexes from AddNode, because Build indexes
// nodes_ with them.
int MapBlockWriter::AddElement(const MapElementSpec& element) {
  elements_.push_back(element);
  const int index = static_cast<int>(elements_.size() - 1);
  // RoadElement leaves a road's house numbers in pendingRuns_, since the element index is known
  // only here. The clear afterwards gives the moved-from vector a definite empty state, so the
  // next element does not inherit runs.
  if (!pendingRuns_.empty()) houseRuns_[index] = std::move(pendingRuns_);
  pendingRuns_.clear();
  return index;
}

namespace {

// Sums the straight segments in map units and rounds once at the end: (0,0), (3,4), (3,10) gives 5
// + 6 = 11. Fewer than two points give 0.
std::uint32_t PolylineLength(const std::vector<MapPoint>& points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    length += std::hypot(double(points[i].x) - points[i - 1].x, double(points[i].y) - points[i - 1].y);
  }
  return static_cast<std::uint32_t>(std::lround(length));
}

constexpr std::uint8_t kLaneItemType = 3;
// Bit 7 of an item's type byte, set on every lane item but the last of the chain.
constexpr std::uint8_t kItemFollows = 0x80;
constexpr std::uint32_t kMaxLaneBit = 9;
constexpr std::size_t kMaxLaneWords = 16;  // an arrow selects its word with a nibble
constexpr std::uint8_t kArrowBackward = 0x01;
constexpr std::uint8_t kArrowTargetWord = 0x02;
// Polyline byte 1 bits the guidance reads, and the header of a carriageway reference.
constexpr std::uint8_t kPolylinePassOver = 0x01;
constexpr std::uint8_t kPolylineAttribute2 = 0x04;
constexpr std::uint8_t kPolylineRoundabout = 0x08;
// The shift puts the value 1 into the three-bit field that EncodePolyline keeps with the mask
// 0x38.
constexpr std::uint8_t kReferenceLinkKind = 1 << 3;  // polyline byte 0 bits 3-5: a reference is present
constexpr std::uint8_t kHeaderFormLinkWord = 2;

}  // namespace

std::ostream& operator<<(std::ostream& os, const MapLaneArrow& a) {
  // The one-byte fields are cast to int because a stream would print them as characters; std::dec
  // undoes the std::hex that would otherwise stick to the stream.
  return os << "{lane " << int(a.lane) << (a.lastToFirst ? " last-to-first" : "") << " kind " << int(a.kind) << " -> 0x"
            << std::hex << a.targetLink << std::dec << "}";
}

std::ostream& operator<<(std::ostream& os, const MapLaneGroup& g) {
  os << "MapLaneGroup{" << g.firstToLast << "/" << g.lastToFirst;
  for (const MapLaneArrow& a : g.arrows) os << " " << a;
  return os << "}";
}

// Each group becomes one item: type, size, two lane masks, the arrow and word counts, the distinct
// target links, then two bytes per arrow. Groups are appended as they pass their checks, so after
// a false result out may already hold the earlier ones.
bool EncodeLaneItems(const std::vector<MapLaneGroup>& groups, std::vector<std::uint8_t>& out, std::string& error) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const MapLaneGroup& group = groups[g];
    // Both masks are tested at once: 0x3FF (lanes 0-9) shifts to 0 and passes, 0x400 (lane 10)
    // leaves 1 and fails.
    if (((group.firstToLast | group.lastToFirst) >> (kMaxLaneBit + 1)) != 0) {
      error = "a lane mask beyond lane 9";
      return false;
    }
    std::vector<std::uint32_t> words;
    for (const MapLaneArrow& a : group.arrows) {
      if (a.lane > kMaxLaneBit || a.kind > 15) {
        error = "a lane arrow beyond lane 9 or kind 15";
        return false;
      }
      // Bit 27 is cleared before the comparison, so two ids that differ only in that bit share one
      // word. The arrow loop below must clear it in the same way to find the word again.
      const std::uint32_t target = a.targetLink & ~(1u << 27);
      if (std::find(words.begin(), words.end(), target) == words.end()) words.push_back(target);
    }
    // The 8 fixed bytes are type, size, two 16-bit masks and two counts. Three arrows to two
    // different links make 8 + 8 + 6 = 22. The size has to fit its single byte.
    const std::size_t size = 8 + 4 * words.size() + 2 * group.arrows.size();
    if (words.size() > kMaxLaneWords || size > 255) {
      error = "a lane group too large for one item";
      return false;
    }
    out.push_back(static_cast<std::uint8_t>(kLaneItemType | (g + 1 < groups.size() ? kItemFollows : 0)));
    out.push_back(static_cast<std::uint8_t>(size));
    PutU16(out, group.firstToLast);
    PutU16(out, group.lastToFirst);
    out.push_back(static_cast<std::uint8_t>(group.arrows.size()));
    out.push_back(static_cast<std::uint8_t>(words.size()));
    for (std::uint32_t w : words) PutU32(out, w);
    for (const MapLaneArrow& a : group.arrows) {
      const std::uint32_t target = a.targetLink & ~(1u << 27);
      const auto word = static_cast<std::uint8_t>(std::find(words.begin(), words.end(), target) - words.begin());
      // Bits 4-7 select the target word, which is why there are at most 16 of them. A
      // last-to-first arrow to word 2 gives 0x01 | 0x02 | 0x20 = 0x23.
      out.push_back(static_cast<std::uint8_t>((a.lastToFirst ? kArrowBackward : 0) | kArrowTargetWord | (word << 4)));
      // Lane in the high nibble, kind in the low one: lane 3 with kind 5 gives 0x35. The limits
      // checked above keep the two from overlapping.
      out.push_back(static_cast<std::uint8_t>((a.lane << 4) | a.kind));
    }
  }
  return true;
}

// Starts from a fresh element, so whatever e held before is lost. The end nodes are left to the
// caller, which must set them before AddElement.
bool MapBlockWriter::RoadElement(const RoadSpec& road, std::vector<MapPoint> points, MapElementSpec& e) {
  e = MapElementSpec();
  e.kind = road.kind;
  e.entry.SetSpeeds(road.speedOwn, road.speedAgainst);
  e.entry.SetByte4(road.ferry, road.startSector, road.endSector);
  e.entry.flags = static_cast<std::uint8_t>((road.tunnel ? MapAttributeEntry::kFlagTunnel : 0) |
                                            (road.junctionSection ? MapAttributeEntry::kFlagJunctionSection : 0) |
                                            (road.toll ? MapAttributeEntry::kFlagToll : 0) |
                                            (road.roadClass0 ? MapAttributeEntry::kFlagRoadClass0 : 0) |
                                            (road.nonMotor ? MapAttributeEntry::kFlagNonMotor : 0) |
                                            (road.tagAttribute ? MapAttributeEntry::kFlagTagAttribute : 0));
  if (!road.name.empty()) e.names.main.push_back({road.name, 0});
  e.names.typed = road.numbers;
  e.names.labelled = road.labels;
  for (const std::string& label : road.labelNames) e.names.listA.push_back({label, 0});
  // Roads with the same pair share one table entry. The selector is the table position plus 1,
  // because 0 means the default pair: the first pair gets 1, and the limit of 254 keeps the last
  // one below 255, which means none.
  if (road.codePair) {
    const auto it = std::find(pairs_.begin(), pairs_.end(), road.codePair->Word());
    if (it == pairs_.end() && pairs_.size() >= kMaxCodePairs) return Fail("more than 254 code pairs in a block");
    if (it == pairs_.end()) pairs_.push_back(road.codePair->Word());
    hasPairs_ = true;
    e.names.pairSelector = static_cast<std::uint8_t>(std::find(pairs_.begin(), pairs_.end(), road.codePair->Word()) -
                                                     pairs_.begin() + 1);
  }
  MapPolylineSpec p;
  p.points = std::move(points);
  p.lineAttribute = road.lineAttribute;
  p.byte1Bits = static_cast<std::uint8_t>((road.passOver ? kPolylinePassOver : 0) |
                                          (road.attribute2 ? kPolylineAttribute2 : 0) |
                                          (road.roundabout ? kPolylineRoundabout : 0));
  if (road.partnerLink != 0) {
    // The other carriageway by its full link id in the element's header word.
    e.headerForm = kHeaderFormLinkWord;
    // The link id is stored without bit 27, as in the lane words and the external links.
    e.headerWord = road.partnerLink & ~(1u << 27);
    p.byte0Bits = kReferenceLinkKind;
  }
  std::string why;
  if (!EncodeLaneItems(road.lanes, p.items, why)) {
    error_ = why;
    return false;
  }
  // The points were moved into p above, so the length must be taken from p.points; the parameter
  // no longer holds them.
  e.entry.SetLength(road.length != 0 ? road.length : PolylineLength(p.points));
  e.polylines.push_back(std::move(p));
  // Set only after the last check that can fail, so that a rejected road leaves no house numbers
  // behind for the next element.
  pendingRuns_ = road.houseNumbers;
  return true;
}

int MapBlockWriter::AddRoad(int a, int b, const RoadSpec& road, const std::vector<MapPoint>& via) {
  if (a < 0 || b < 0 || a >= static_cast<int>(nodes_.size()) || b >= static_cast<int>(nodes_.size())) return -1;
  std::vector<MapPoint> points{nodes_[a].point};
  points.insert(points.end(), via.begin(), via.end());
  points.push_back(nodes_[b].point);
  MapElementSpec e;
  if (!RoadElement(road, std::move(points), e)) return -1;
  // The element's ends must be the same nodes whose points open and close the polyline;
  // EncodePolyline compares them and fails the build on a difference.
  e.firstNode = a;
  e.lastNode = b;
  return AddElement(e);
}

int MapBlockWriter::AddRoadToExternal(int a, std::uint32_t externalNodeId, const MapPoint& end, const RoadSpec& road) {
  if (a < 0 || a >= static_cast<int>(nodes_.size())) return -1;
  MapElementSpec e;
  if (!RoadElement(road, {nodes_[a].point, end}, e)) return -1;
  e.firstNode = a;
  // The -1 makes BuildAttributes put the external id into the word table instead of writing a node
  // index.
  e.lastNode = -1;
  e.lastExternalId = externalNodeId;
  e.polylines[0].lastIsNode = false;  // a node of another block is not in this block's node table
  return AddElement(e);
}

int MapBlockWriter::AddRoadBetween(const RoadEnd& first, const RoadEnd& last, const RoadSpec& road,
                                   const std::vector<MapPoint>& via) {
  const int count = static_cast<int>(nodes_.size());
  // Only the upper bound is tested, because a negative node is valid here and marks an end in
  // another block.
  if (first.node >= count || last.node >= count) return -1;
  std::vector<MapPoint> points{first.node >= 0 ? nodes_[first.node].point : first.point};
  points.insert(points.end(), via.begin(), via.end());
  points.push_back(last.node >= 0 ? nodes_[last.node].point : last.point);
  MapElementSpec e;
  if (!RoadElement(road, std::move(points), e)) return -1;
  // Any negative node becomes -1. The external id is copied in either case, but BuildAttributes
  // reads it only when the node index is negative.
  e.firstNode = first.node >= 0 ? first.node : -1;
  e.firstExternalId = first.externalId;
  e.polylines[0].firstIsNode = first.node >= 0;  // a node of another block is not in this block's node table
  e.lastNode = last.node >= 0 ? last.node : -1;
  e.lastExternalId = last.externalId;
  e.polylines[0].lastIsNode = last.node >= 0;
  return AddElement(e);
}

// An unknown node is ignored without an error. The order of the calls matters, because external
// links take the mask slots behind the node's own elements in the order they were added.
void MapBlockWriter::AddExternalLink(int node, std::uint32_t linkId) {
  if (node >= 0 && node < static_cast<int>(nodes_.size())) nodes_[node].externalLinks.push_back(linkId & ~(1u << 27));
}

// Slots count the block's elements at the node in index order, then its external links: with two
// elements and one external link, slot 2 is the external one. Slots are resolved in Build, so a
// slot number must allow for elements added later. Of several masks for one slot the last wins.
void MapBlockWriter::SetTurnMask(int node, std::uint32_t slot, std::uint16_t mask) {
  if (node >= 0 && node < static_cast<int>(nodes_.size())) nodes_[node].masks.emplace_back(slot, mask);
}

void MapBlockWriter::SetNodeMode(int node, std::uint8_t mode) {
  if (node >= 0 && node < static_cast<int>(nodes_.size())) nodes_[node].mode = mode & 3;
}

void MapBlockWriter::SetNodeKind(int node, std::uint8_t kind) {
  if (node >= 0 && node < static_cast<int>(nodes_.size())) nodes_[node].kind = kind;
}

// Block ids are written as three bytes, so only the low 24 bits are kept.
void MapBlockWriter::AddNeighbour(std::uint32_t blockId) { neighbours_.push_back(blockId & 0xFFFFFF); }

// Replaces the whole table, while roads already added keep selectors into the old one. Call it
// before adding roads that carry a code pair.
void MapBlockWriter::SetCodePairs(std::uint32_t defaultPair, const std::vector<std::uint32_t>& pairs) {
  defaultPair_ = defaultPair;
  pairs_ = pairs;
  hasPairs_ = true;
}

void MapBlockWriter::AddRunItem(bool shortItem, std::uint32_t step, const std::vector<std::uint8_t>& body,
                                std::uint8_t flags) {
  // Only bits 1-3 are the caller's: bit 0 marks the short form and bits 4-7 hold the step, and
  // BuildNames sets both.
  runItems_.push_back(RunItem{shortItem, step, body, static_cast<std::uint8_t>(flags & 0x0E)});
}

bool MapBlockWriter::AddHouseNumberItems() {
  if (houseRuns_.empty()) return true;
  if (!runItems_.empty()) return Fail("house numbers and other run items in one block");
  // Each element's first item steps from the previous element's; its further items step 0.
  int previous = 0;
  // The map iterates in ascending element order, so the differences are never negative. With one
  // run on element 2 and two on element 5 the steps are 2, 3 and 0.
  for (const auto& [element, runs] : houseRuns_) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      RunItem item{};
      if (!EncodeHouseNumberRun(runs[i], item.shortItem, item.flags, item.body)) {
        return Fail("house numbers beyond the run items' range");
      }
      item.step = i == 0 ? static_cast<std::uint32_t>(element - previous) : 0;
      runItems_.push_back(std::move(item));
    }
    previous = element;
  }
  // The runs now live in runItems_. With houseRuns_ empty, another Build returns early above and
  // writes the same items instead of adding them twice.
  houseRuns_.clear();
  return true;
}

// Answers false so that a check can record its reason and leave in one return statement.
bool MapBlockWriter::Fail(const std::string& why) {
  error_ = why;
  return false;
}

// Both counts are stored in single bytes, hence the limits of 255. On failure out keeps whatever
// was written before the failing check and must not be used.
bool MapBlockWriter::Build(MapBlockParts& out) {
  out = MapBlockParts();
  error_.clear();
  if (nodes_.size() > 255) return Fail("more than 255 nodes");
  if (elements_.size() > 255) return Fail("more than 255 elements");
  return BuildGeometry(out) && BuildAttributes(out) && BuildNames(out);
}

// Appends one polyline: two flag bytes, the count of intermediate points, their deltas, the end
// points that are not nodes, then the attribute items. BuildGeometry must have set minX_, minY_
// and wide_ first.
bool MapBlockWriter::EncodePolyline(const MapElementSpec& e, const MapPolylineSpec& p, bool last,
                                    std::vector<std::uint8_t>& out) {
  if (p.points.size() < 2) return Fail("a polyline needs two points");
  // Works in 64 bits because the difference of two 32-bit coordinates can exceed 32 bits. The grid
  // check in BuildGeometry has made the divisions exact.
  auto stored = [this](const MapPoint& m, std::int64_t& sx, std::int64_t& sy) {
    sx = (static_cast<std::int64_t>(m.x) - minX_) / step_;
    sy = (static_cast<std::int64_t>(m.y) - minY_) / step_;
  };
  // End points that are nodes come from the node table through the element's node indexes.
  const int firstNode = p.swapNodes ? e.lastNode : e.firstNode;
  const int lastNode = p.swapNodes ? e.firstNode : e.lastNode;
  // A node end is not stored in the polyline, so a differing point would be lost and the line
  // drawn to the node instead. The test for a negative index must come first, as it guards the
  // access to nodes_.
  if (p.firstIsNode && (firstNode < 0 || nodes_[firstNode].point != p.points.front())) {
    return Fail("a first point that is a node must be the element's node");
  }
  if (p.lastIsNode && (lastNode < 0 || nodes_[lastNode].point != p.points.back())) {
    return Fail("a last point that is a node must be the element's node");
  }
  // Deltas of at most 127 steps: longer jumps get points on the straight line between.
  std::vector<std::pair<int, int>> deltas;
  std::int64_t px = 0, py = 0;
  stored(p.points.front(), px, py);
  // Only the points between the two ends become deltas, counted from the first point. The step
  // from the last of them to the end point needs none, as that point is stored whole or taken from
  // the node table.
  for (std::size_t i = 1; i + 1 < p.points.size(); ++i) {
    std::int64_t x = 0, y = 0;
    stored(p.points[i], x, y);
    const std::int64_t dx = x - px, dy = y - py;
    // Rounds the longer axis up to pieces of 127: a jump of 127 needs (127 + 126) / 127 = 1 part,
    // 128 needs 2 and 300 needs 3. The minimum of 1 keeps a repeated point as a (0, 0) delta and
    // avoids a division by zero.
    const std::int64_t parts = std::max<std::int64_t>(1, (std::max(std::llabs(dx), std::llabs(dy)) + 126) / 127);
    std::int64_t ax = px, ay = py;
    for (std::int64_t j = 1; j <= parts; ++j) {
      // Each piece is computed from the start of the jump and not from the previous piece, so
      // rounding does not add up and the last one lands exactly on the point. For dy = 1 in two
      // parts the pieces are 0 and 1.
      const std::int64_t nx = px + dx * j / parts, ny = py + dy * j / parts;
      deltas.emplace_back(static_cast<int>(nx - ax), static_cast<int>(ny - ay));
      ax = nx;
      ay = ny;
    }
    px = x;
    py = y;
  }
  // The inserted points count too, so a polyline with few but distant points can also reach this
  // limit.
  if (deltas.size() > 255) return Fail("a polyline with more than 255 intermediate points");
  // Bits 0-2 describe the ends, 3-5 the reference, 6-7 the line attribute. Two node ends, a
  // partner link and line attribute 1 give 0x03 | 0x08 | 0x40 = 0x4B.
  out.push_back(static_cast<std::uint8_t>((p.firstIsNode ? 1 : 0) | (p.lastIsNode ? 2 : 0) | (p.swapNodes ? 4 : 0) |
                                          (p.byte0Bits & 0x38) | ((p.lineAttribute & 3) << 6)));
  // Bit 7 announces attribute items; the mask keeps byte1Bits from setting it.
  out.push_back(static_cast<std::uint8_t>((p.byte1Bits & 0x0D) | (p.items.empty() ? 0 : 0x80)));
  out.push_back(static_cast<std::uint8_t>(deltas.size()));
  for (const auto& [dx, dy] : deltas) {
    out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(dx)));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(dy)));
  }
  auto putPoint = [&](const MapPoint& m) {
    std::int64_t x = 0, y = 0;
    stored(m, x, y);
    if (wide_) {
      PutU32(out, static_cast<std::uint32_t>(x));
      PutU32(out, static_cast<std::uint32_t>(y));
    } else {
      PutU16(out, static_cast<std::uint32_t>(x));
      PutU16(out, static_cast<std::uint32_t>(y));
    }
  };
  if (!p.firstIsNode) putPoint(p.points.front());
  if (!p.lastIsNode) putPoint(p.points.back());
  if (!p.items.empty()) {
    // The last polyline of an element carries its items without a length byte.
    if (!last) {
      if (p.items.size() > 255) return Fail("attribute items longer than 255 bytes");
      out.push_back(static_cast<std::uint8_t>(p.items.size()));
    }
    out.insert(out.end(), p.items.begin(), p.items.end());
  }
  return true;
}

// Runs in two stages: bounds, grid check and coordinate width over all points first, then the
// bytes, because every stored coordinate depends on the minimum and the width.
bool MapBlockWriter::BuildGeometry(MapBlockParts& out) {
  std::int64_t minX = LLONG_MAX, minY = LLONG_MAX, maxX = LLONG_MIN, maxY = LLONG_MIN;
  auto take = [&](const MapPoint& m) {
    minX = std::min<std::int64_t>(minX, m.x);
    minY = std::min<std::int64_t>(minY, m.y);
    maxX = std::max<std::int64_t>(maxX, m.x);
    maxY = std::max<std::int64_t>(maxY, m.y);
  };
  for (const Node& n : nodes_) take(n.point);
  for (const MapElementSpec& e : elements_) {
    for (const MapPolylineSpec& p : e.polylines) {
      for (const MapPoint& m : p.points) take(m);
    }
  }
  // A block without any point gets the bounds 0,0 to 0,0 in place of the start values, which do
  // not fit 32 bits.
  if (minX == LLONG_MAX) minX = minY = maxX = maxY = 0;
  minX_ = static_cast<std::int32_t>(minX);
  minY_ = static_cast<std::int32_t>(minY);
  // The grid starts at the block's minimum, not at 0: with step 10 and minimum 1003, the
  // coordinate 1403 fits and 1400 does not. Adding a point with a smaller coordinate therefore
  // moves the grid for all others.
  auto onGrid = [this](const MapPoint& m) {
    return (static_cast<std::int64_t>(m.x) - minX_) % step_ == 0 && (static_cast<std::int64_t>(m.y) - minY_) % step_ == 0;
  };
  for (const Node& n : nodes_) {
    if (!onGrid(n.point)) return Fail("a node off the coordinate step's grid");
  }
  for (const MapElementSpec& e : elements_) {
    for (const MapPolylineSpec& p : e.polylines) {
      for (const MapPoint& m : p.points) {
        if (!onGrid(m)) return Fail("a point off the coordinate step's grid");
      }
    }
  }
  // The width is decided on the stored values: a span of 70000 needs 32 bits at step 1, but at
  // step 2 it is 35000 and fits 16. One flag covers both axes and the whole block.
  wide_ = (maxX - minX) / step_ > 0xFFFF || (maxY - minY) / step_ > 0xFFFF;
  out.bounds = IntRect(minX_, static_cast<int>(maxY), static_cast<int>(maxX), minY_);

  MapBlockHead head;
  head.minX = minX_;
  head.minY = minY_;
  head.maxX = static_cast<std::int32_t>(maxX);
  head.maxY = static_cast<std::int32_t>(maxY);
  head.flags = static_cast<std::uint8_t>((wide_ ? MapBlockHead::kFlagWide : 0) | (compact_ ? MapBlockHead::kFlagCompact : 0));
  head.step = step_;
  head.nodeCount = static_cast<std::uint8_t>(nodes_.size());
  head.elementCount = static_cast<std::uint8_t>(elements_.size());

  std::vector<std::uint8_t>& g = out.geometry;
  // Reserves the fixed front of the part as zeros; elements are appended behind it and their
  // offsets filled in at the end.
  g.assign(head.NodeTableOffset() + head.NodeSize() * nodes_.size(), 0);
  head.Encode(g.data());
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    std::uint8_t* p = g.data() + head.NodeTableOffset() + head.NodeSize() * n;
    p[0] = nodes_[n].kind;
    const std::uint32_t x = static_cast<std::uint32_t>((static_cast<std::int64_t>(nodes_[n].point.x) - minX_) / step_);
    const std::uint32_t y = static_cast<std::uint32_t>((static_cast<std::int64_t>(nodes_[n].point.y) - minY_) / step_);
    if (wide_) {
      WriteU32Le(p + 1, x);
      WriteU32Le(p + 5, y);
    } else {
      WriteU16Le(p + 1, static_cast<std::uint16_t>(x));
      WriteU16Le(p + 3, static_cast<std::uint16_t>(y));
    }
  }
  std::vector<std::uint32_t> offsets;
  for (const MapElementSpec& e : elements_) {
    offsets.push_back(static_cast<std::uint32_t>(g.size()));
    const std::uint8_t form = e.headerForm & 3;
    // Header form 3 has no polylines, so any given are left out here, although their points have
    // already counted for the bounds and the grid.
    const std::size_t count = form == 3 ? 0 : e.polylines.size();
    if (count > 255) return Fail("more than 255 polylines in an element");
    // Bits 0-2 kind, bit 3, bits 4-5 header form, bit 6 value present. A road of kind 2 with a
    // partner link gives 0x02 | 0x20 = 0x22.
    g.push_back(static_cast<std::uint8_t>((e.kind & 7) | (e.bit3 ? 8 : 0) | (form << 4) | (e.value ? 0x40 : 0)));
    g.push_back(static_cast<std::uint8_t>(count));
    if (form == 1) g.push_back(e.headerByte);
    if (form == 2) PutU32(g, e.headerWord);
    if (e.value) PutU32(g, *e.value);
    for (std::size_t i = 0; i < count; ++i) {
      if (!EncodePolyline(e, e.polylines[i], i + 1 == count, g)) return false;
    }
  }
  // Checked before the offsets are written, since the table holds them in 16 bits.
  if (g.size() > 0xFFFF) return Fail("a geometry part beyond 65535 bytes");
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (!compact_) {
      WriteU16Le(g.data() + MapBlockHead::kSize + 2 * i, static_cast<std::uint16_t>(offsets[i]));
    } else if (i % 8 == 0) {
      WriteU16Le(g.data() + MapBlockHead::kSize + 2 * (i / 8), static_cast<std::uint16_t>(offsets[i]));
    } else {
      // In the compact table every eighth element has a full offset and the seven after it one
      // byte each, their distance from it. Element 9 is measured from element 8.
      const std::uint32_t delta = offsets[i] - offsets[i - i % 8];
      if (delta > 255) return Fail("an element more than 255 bytes behind its group in a compact table");
      // Elements that start a group take no byte here, so i / 8 + 1 of them are skipped: element 1
      // uses byte 0, element 7 byte 6 and element 9 byte 7.
      g[MapBlockHead::kCompactBytesAt - 1 + i - i / 8] = static_cast<std::uint8_t>(delta);
    }
  }
  return true;
}

// Writes the fixed front, the neighbour list, one entry per element, the word table and the node
// records, in that order. The words can follow only after the last entry, because the entries are
// what collects them.
bool MapBlockWriter::BuildAttributes(MapBlockParts& out) {
  const std::uint32_t h = static_cast<std::uint32_t>(nodes_.size());
  if (neighbours_.size() > 255) return Fail("more than 255 neighbours");
  std::vector<std::uint8_t>& a = out.attributes;
  const std::uint32_t neighboursAt = MapAttributePart::NeighbourListOffset(h);
  a.assign(neighboursAt + 1, 0);
  a[neighboursAt] = static_cast<std::uint8_t>(neighbours_.size());
  for (std::uint32_t id : neighbours_) {
    a.push_back(static_cast<std::uint8_t>(id));
    a.push_back(static_cast<std::uint8_t>(id >> 8));
    a.push_back(static_cast<std::uint8_t>(id >> 16));
  }
  const std::uint32_t entriesAt = static_cast<std::uint32_t>(a.size());
  if (entriesAt > 0xFFFF) return Fail("an entry table beyond 65535 bytes");
  WriteU16Le(a.data(), static_cast<std::uint16_t>(entriesAt));
  a[MapAttributePart::kEntryCountAt] = static_cast<std::uint8_t>(elements_.size());
  a[MapAttributePart::kNodeCountAt] = static_cast<std::uint8_t>(h);
  a[MapAttributePart::kPartByteAt] = partByte_;

  // Nodes of other blocks go into the word table, each once.
  std::vector<std::uint32_t> words;
  auto wordIndex = [&words](std::uint32_t id) {
    const auto it = std::find(words.begin(), words.end(), id);
    if (it != words.end()) return static_cast<std::uint32_t>(it - words.begin());
    words.push_back(id);
    return static_cast<std::uint32_t>(words.size() - 1);
  };
  for (const MapElementSpec& e : elements_) {
    MapAttributeEntry entry = e.entry;
    // Works on a copy and drops both external flags first, so that they follow from the node
    // indexes alone, whatever the element's own entry says.
    entry.flags &= static_cast<std::uint8_t>(~(MapAttributeEntry::kFlagFirstNodeExternal | MapAttributeEntry::kFlagLastNodeExternal));
    if (e.firstNode >= 0) {
      entry.firstNode = static_cast<std::uint8_t>(e.firstNode);
    } else {
      entry.firstNode = static_cast<std::uint8_t>(wordIndex(e.firstExternalId));
      entry.flags |= MapAttributeEntry::kFlagFirstNodeExternal;
    }
    if (e.lastNode >= 0) {
      entry.lastNode = static_cast<std::uint8_t>(e.lastNode);
    } else {
      entry.lastNode = static_cast<std::uint8_t>(wordIndex(e.lastExternalId));
      entry.flags |= MapAttributeEntry::kFlagLastNodeExternal;
    }
    // The index is a single byte, so at most 256 words can be addressed. The test comes before the
    // entry is written, so an index cut by the cast does not reach the part.
    if (words.size() > 256) return Fail("more than 256 nodes of other blocks");
    const std::size_t at = a.size();
    a.resize(at + MapAttributeEntry::kSize);
    entry.Encode(a.data() + at);
  }
  for (std::uint32_t w : words) PutU32(a, w);

  // Node records: the block's links at the node (element indexes), then the links of other
  // blocks, then one mask per link.
  std::uint32_t groupStart = 0;
  for (std::uint32_t n = 0; n < h; ++n) {
    std::vector<std::uint8_t> local;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
      // An element that begins and ends at this node is listed once and takes one slot.
      if (elements_[i].firstNode == static_cast<int>(n) || elements_[i].lastNode == static_cast<int>(n)) {
        local.push_back(static_cast<std::uint8_t>(i));
      }
    }
    const Node& node = nodes_[n];
    // Each count has to fit a nibble of the record's first byte.
    if (local.size() > 15 || node.externalLinks.size() > 15) return Fail("more than 15 links of a kind at a node");
    const std::uint32_t links = static_cast<std::uint32_t>(local.size() + node.externalLinks.size());
    const std::uint32_t at = static_cast<std::uint32_t>(a.size());
    // Node records vary in length, so every fourth node gets a 16-bit offset and the three after
    // it a one-byte distance from that record.
    if (n % 4 == 0) {
      if (at > 0xFFFF) return Fail("node records beyond 65535 bytes");
      WriteU16Le(a.data() + MapAttributePart::kGroupOffsetsAt + 2 * (n / 4), static_cast<std::uint16_t>(at));
      groupStart = at;
    } else {
      if (at - groupStart > 255) return Fail("node records of a group span more than 255 bytes");
      // Skips the nodes that start a group, as in the compact element table: node 1 uses byte 0,
      // node 3 byte 2 and node 5 byte 3.
      a[MapAttributePart::kDeltasAt - 1 + n - n / 4] = static_cast<std::uint8_t>(at - groupStart);
    }
    a.push_back(static_cast<std::uint8_t>((local.size() << 4) | node.externalLinks.size()));
    a.push_back(static_cast<std::uint8_t>((node.mode & 3) << 5));
    a.insert(a.end(), local.begin(), local.end());
    for (std::uint32_t id : node.externalLinks) PutU32(a, id);
    // The default sets one bit for each link: three links give 0x07, which allows every
    // transition.
    std::vector<std::uint16_t> masks(links, static_cast<std::uint16_t>((1u << links) - 1));
    for (const auto& [slot, mask] : node.masks) {
      // A mask for a slot the node does not have is dropped without an error.
      if (slot < links) masks[slot] = mask;
    }
    for (std::uint16_t m : masks) {
      // Up to eight links fit a one-byte mask; from nine on, all masks of the node take two bytes.
      if (links >= 9) {
        PutU16(a, m);
      } else {
        a.push_back(static_cast<std::uint8_t>(m));
      }
    }
  }
  return true;
}

// Writes the flags, the pair selector, one offset slot for each optional list present, then the
// lists. The main list has neither flag nor slot and is written even when empty, as a count of 0.
void MapBlockWriter::EncodeName(const MapNameSpec& spec, std::vector<std::uint8_t>& out) const {
  const std::size_t start = out.size();
  std::uint8_t flags = 0;
  if (!spec.listA.empty() || spec.forceListA) flags |= 0x01;
  if (!spec.typed.empty() || spec.forceTyped) flags |= 0x02;
  if (!spec.labelled.empty()) flags |= 0x04;
  if (spec.listD) flags |= 0x08;
  if (spec.fieldE) flags |= 0x10;
  out.push_back(flags);
  out.push_back(spec.pairSelector);
  // A slot of 0 can mean absent, because the flag and selector bytes always lie in front of the
  // first real slot.
  std::size_t slots[4] = {0, 0, 0, 0};
  for (int bit = 0; bit < 4; ++bit) {
    if (flags & (1 << bit)) {
      slots[bit] = out.size();
      PutU16(out, 0);
    }
  }
  if (spec.fieldE) PutU16(out, *spec.fieldE);
  // Call it right before a list is written, since it stores the current end as the list's offset
  // from the start of the record. With the one main name "A", no per-name codes and typed names as
  // the only list, that offset is 2 + 2 + 1 + 2 = 7.
  auto patch = [&](int bit) {
    if (slots[bit] != 0) WriteU16Le(out.data() + slots[bit], static_cast<std::uint16_t>(out.size() - start));
  };
  auto codedList = [&](const std::vector<MapNameText>& names) {
    out.push_back(static_cast<std::uint8_t>(names.size()));
    for (const MapNameText& n : names) {
      PutText(out, n.text);
      if (perNameCodes_) out.push_back(n.code);
    }
  };
  codedList(spec.main);
  if (flags & 0x01) {
    patch(0);
    codedList(spec.listA);
  }
  if (flags & 0x02) {
    patch(1);
    out.push_back(static_cast<std::uint8_t>(spec.typed.size()));
    for (const MapTypedName& t : spec.typed) {
      // Bit 5 tells that a sub-kind is present, so that sub-kind 0 differs from none. Kind 3 with
      // sub-kind 2 gives 0x03 | 0x20 | 0x80 = 0xA3. All these bytes come before the first text.
      out.push_back(static_cast<std::uint8_t>((t.kind & 0x1F) | (t.subKind != 255 ? 0x20 | ((t.subKind & 3) << 6) : 0)));
    }
    for (const MapTypedName& t : spec.typed) PutText(out, t.text);
  }
  if (flags & 0x04) {
    patch(2);
    out.push_back(static_cast<std::uint8_t>(spec.labelled.size()));
    for (const MapLabelledName& l : spec.labelled) out.push_back(l.codeByte);
    for (const MapLabelledName& l : spec.labelled) {
      PutText(out, l.text);
      if (perNameCodes_) out.push_back(l.nameCode);
    }
  }
  if (flags & 0x08) {
    patch(3);
    // Copied as given, with neither count nor terminator.
    out.insert(out.end(), spec.listD->begin(), spec.listD->end());
  }
}

// Writes the part's settings, the pair table, the element offset table, the name records and last
// the run list. It appends to out.names, which Build has emptied.
bool MapBlockWriter::BuildNames(MapBlockParts& out) {
  std::vector<std::uint8_t>& n = out.names;
  n.push_back(category_);
  PutU16(n, 0);  // run list offset, patched below
  n.push_back(static_cast<std::uint8_t>((perNameCodes_ ? 1 : 0) | partFlags_));
  n.push_back(sharedCode_);
  // Without pairs only a zero count is written, and the default pair is left out with them.
  if (hasPairs_ && !pairs_.empty()) {
    PutU16(n, static_cast<std::uint32_t>(pairs_.size()));
    PutU32(n, defaultPair_);
    for (std::uint32_t p : pairs_) PutU32(n, p);
  } else {
    PutU16(n, 0);
  }
  const std::size_t tableAt = n.size();
  n.resize(tableAt + 2 * elements_.size());
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    // Each offset is checked before it is narrowed to 16 bits; the check after the loop covers the
    // last record and the run list offset.
    if (n.size() > 0xFFFF) return Fail("a name part beyond 65535 bytes");
    WriteU16Le(n.data() + tableAt + 2 * i, static_cast<std::uint16_t>(n.size()));
    EncodeName(elements_[i].names, n);
  }
  if (n.size() > 0xFFFF) return Fail("a name part beyond 65535 bytes");
  WriteU16Le(n.data() + 1, static_cast<std::uint16_t>(n.size()));
  if (!AddHouseNumberItems()) return false;
  for (const RunItem& item : runItems_) {
    const std::size_t body = item.shortItem ? 2 : 5;
    std::uint8_t stepNibble = 0;
    // Steps up to 13 fit the nibble itself, 14 announces an extra byte, and 15 is the value the
    // end item carries too. A long item with step 20 takes 1 + 5 + 1 = 7 bytes: nibble 14, the
    // body, then 20.
    if (item.step <= 13) {
      stepNibble = static_cast<std::uint8_t>(item.step);
    } else if (item.step <= 255) {
      stepNibble = 14;
    } else {
      stepNibble = 15;
    }
    n.push_back(static_cast<std::uint8_t>((item.shortItem ? 1 : 0) | item.flags | (stepNibble << 4)));
    // The body always has its full length: missing bytes become zeros and surplus ones are
    // dropped, so the next item starts where its form says.
    for (std::size_t i = 0; i < body; ++i) n.push_back(i < item.body.size() ? item.body[i] : 0);
    if (stepNibble == 14) n.push_back(static_cast<std::uint8_t>(item.step));
  }
  n.push_back(0xF1);  // the end item (short)
  n.push_back(0);
  n.push_back(0);
  if (n.size() > 0xFFFF) return Fail("a name part beyond 65535 bytes");
  return true;
}
