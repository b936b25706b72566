// Detailed map blocks drawn with the map block writer and read back with the engine's accessors:
// elements and polylines, shared nodes, attribute entries that serve drawing and routing alike,
// node records with turn restriction masks, the word table, the neighbour list, name records and
// run lists; and damaged parts that must make items absent without reading past the part.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/map/MapAttributePart.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapNameRecord.h"
#include "tools/mapwriter/MapBlockWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A block id holds the level from bit 21 up and the block number below: 2 * 2097152 + 40 =
// 4194344. A node id is the block id shifted left by 8 with the node's index in the low byte.
constexpr std::uint32_t kBlockId = (2u << 21) | 40;        // this block: level 2
constexpr std::uint32_t kOtherNode = (((2u << 21) | 41) << 8) | 7;  // node 7 of block 41

//   y
//  1200  D
//        |              (kind 0, toll: drawn as kind 12)
//  1000  A ----------- B ---------> E (node 7 of block 41)
//        |  Main Street / B12, tunnel
//   800  C             (one-way A -> C, kind 3)
//       1000          1400         1600
struct DrawnBlock {
  // Step 2: coordinates are stored in units of 2 from the minimum corner, so a point 3 away from
  // it cannot be stored and makes Build fail.
  MapBlockWriter w{2};
  int a, b, c, d;
  int ab, ac, ad, be;
  MapBlockParts parts;

  DrawnBlock() {
    a = w.AddNode(1000, 1000);
    b = w.AddNode(1400, 1000);
    c = w.AddNode(1000, 800);
    d = w.AddNode(1000, 1200);
    ab = w.AddRoad(a, b, {.kind = 2, .speedOwn = 50, .speedAgainst = 50, .tunnel = true, .startSector = 2,
                          .endSector = 6, .lineAttribute = 1, .name = "Main Street", .numbers = {{1, 255, "B12"}}},
                   {{1100, 1010}, {1300, 990}});
    ac = w.AddRoad(a, c, {.kind = 3, .speedOwn = 30, .speedAgainst = 0, .length = 70000});
    ad = w.AddRoad(a, d, {.kind = 0, .toll = true});
    be = w.AddRoadToExternal(b, kOtherNode, {1600, 1000}, {.kind = 2, .ferry = true});
    // Shifting right and left by 8 clears node index 7 and leaves room for link number 3. Bit 27
    // is the direction bit, which the routing test expects to be gone from the stored link.
    w.AddExternalLink(b, ((kOtherNode >> 8) << 8) | 3 | (1u << 27));  // link 3 of block 41, either direction
    // Bit i of the mask allows the turn onto link i. A's links are 0 = A-B, 1 = A-C and 2 = A-D,
    // so 0b110 leaves out only the way back along A-B.
    w.SetTurnMask(a, 0, 0b110);  // from A-B no U-turn
    w.AddNeighbour((2u << 21) | 41);
    w.AddNeighbour((2u << 21) | 39);
    w.SetNameCategory(2);
    EXPECT_TRUE(w.Build(parts)) << w.Error();
  }
};

// Decodes one polyline to map coordinates. End points that are nodes come from the node table, so
// the attribute entry with the element's index has to supply the first and last node. A missing
// entry or a failed decode gives an empty list, with partly decoded points dropped.
std::vector<MapPoint> Points(const MapBlock& block, const MapAttributePart& attrs, std::uint32_t element,
                             std::uint32_t polyline = 0) {
  const MapElement e = block.GetElementView(element);
  const MapPolyline p = e.GetPolyline(polyline);
  const auto entry = attrs.GetEntry(element);
  std::vector<MapPoint> points;
  if (!entry || !block.GetPolylinePoints(p, entry->firstNode, entry->lastNode, points)) points.clear();
  return points;
}

TEST(MapBlockContentTest, RoadsDecodeBackWithTheirPointsAndAttributes) {
  DrawnBlock drawn;
  const MapBlock block(drawn.parts.geometry.data(), static_cast<std::uint32_t>(drawn.parts.geometry.size()));
  const MapAttributePart attrs(drawn.parts.attributes.data(), static_cast<std::uint32_t>(drawn.parts.attributes.size()));
  ASSERT_TRUE(block.IsValid());
  ASSERT_TRUE(attrs.IsValid());
  EXPECT_EQ(block.Head().elementCount, 4);
  EXPECT_EQ(block.Head().nodeCount, 4);
  EXPECT_EQ(block.GetStep(), 2);
  // Left, top, right, bottom with y growing upwards, so top 1200 is larger than bottom 800. The
  // right edge 1600 comes from the road to block 41, whose end point counts although its node
  // belongs to that block.
  EXPECT_EQ(block.GetBounds(), IntRect(1000, 1200, 1600, 800));
  EXPECT_EQ(drawn.parts.bounds, block.GetBounds());

  EXPECT_EQ(Points(block, attrs, drawn.ab),
            (std::vector<MapPoint>{{1000, 1000}, {1100, 1010}, {1300, 990}, {1400, 1000}}));
  EXPECT_EQ(Points(block, attrs, drawn.ac), (std::vector<MapPoint>{{1000, 1000}, {1000, 800}}));
  EXPECT_EQ(Points(block, attrs, drawn.be), (std::vector<MapPoint>{{1400, 1000}, {1600, 1000}}));

  const MapElement ab = block.GetElementView(drawn.ab);
  EXPECT_EQ(ab.Kind(), 2);
  EXPECT_EQ(ab.PolylineCount(), 1);
  EXPECT_EQ(ab.GetPolyline(0).LineAttribute(), 1);
  EXPECT_FALSE(ab.GetPolyline(1).IsValid());

  const MapAttributeEntry eab = *attrs.GetEntry(drawn.ab);
  EXPECT_EQ(eab.SpeedOwn(), 50);
  EXPECT_EQ(eab.SpeedAgainst(), 50);
  // The three stretches measure about 100.5 + 201.0 + 100.5 = 402, along the two bend points and
  // not the straight 400 from A to B.
  EXPECT_EQ(eab.Length(), 402u) << "the polyline's length";
  EXPECT_EQ(eab.StartSector(), 2);
  EXPECT_EQ(eab.EndSector(), 6);
  EXPECT_TRUE(eab.ElementFlag()) << "the tunnel bit is the element flag of the drawn feature";
  EXPECT_FALSE(eab.IsJunctionSection()) << "a tunnel is no junction section";
  EXPECT_EQ(eab.KindForKindZero(), 0);
  const MapAttributeEntry eac = *attrs.GetEntry(drawn.ac);
  EXPECT_EQ(eac.SpeedAgainst(), 0);
  // 70000 is 4375 * 16, so rounding down loses nothing here; 70010 would come back as 70000.
  EXPECT_EQ(eac.Length(), 70000u >> 4 << 4) << "long links are stored in steps of 16";
  const MapAttributeEntry ead = *attrs.GetEntry(drawn.ad);
  EXPECT_EQ(block.GetElementView(drawn.ad).Kind(), 0);
  EXPECT_EQ(ead.KindForKindZero(), 12) << "the toll bit makes a kind-0 element kind 12";
  EXPECT_FALSE(ead.ElementFlag());
  EXPECT_TRUE(attrs.GetEntry(drawn.be)->IsFerry());
  EXPECT_FALSE(attrs.GetEntry(4).has_value());
}

// A damaged head moves the block's origin next to the end of the coordinate range: its points
// and the deltas added to them are held at the range's end instead of overflowing.
TEST(MapBlockContentTest, PointsBeyondTheCoordinateRangeAreHeldAtItsEnd) {
  DrawnBlock drawn;
  std::vector<std::uint8_t> geometry = drawn.parts.geometry;
  // Only 15 units remain up to the largest 32-bit value. A sits at the minimum x and keeps its
  // place, while the next points lie 100, 300 and 400 further on and are held at the end. The
  // minimum y is untouched, so y still decodes to 1010.
  WriteI32Le(&geometry[0], 0x7FFFFFF0);  // the head's minimum x
  const MapBlock block(geometry.data(), static_cast<std::uint32_t>(geometry.size()));
  const MapAttributePart attrs(drawn.parts.attributes.data(), static_cast<std::uint32_t>(drawn.parts.attributes.size()));
  ASSERT_TRUE(block.IsValid());
  const std::vector<MapPoint> points = Points(block, attrs, drawn.ab);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points.front().x, 0x7FFFFFF0);
  for (std::size_t i = 1; i < points.size(); ++i) EXPECT_EQ(points[i].x, 0x7FFFFFFF) << i;
  EXPECT_EQ(points[1].y, 1010);
}

TEST(MapBlockContentTest, NodesLinksAndNeighboursServeRouting) {
  DrawnBlock drawn;
  const MapBlock block(drawn.parts.geometry.data(), static_cast<std::uint32_t>(drawn.parts.geometry.size()));
  const MapAttributePart attrs(drawn.parts.attributes.data(), static_cast<std::uint32_t>(drawn.parts.attributes.size()));
  std::uint32_t x = 0, y = 0;
  // GetNode gives the stored pair and ToMap undoes it: 1000 + 200 * 2 = 1400 for x and 800 + 100 *
  // 2 = 1000 for y.
  ASSERT_TRUE(block.GetNode(drawn.b, x, y));
  EXPECT_EQ(block.ToMap(x, y), MapPoint(1400, 1000));
  EXPECT_EQ(x, 200u) << "stored relative to the minimum corner, in steps";

  // The link to another block: its end node is a word of the word table.
  const MapAttributeEntry be = *attrs.GetEntry(drawn.be);
  EXPECT_TRUE(be.LastNodeExternal());
  EXPECT_FALSE(be.FirstNodeExternal());
  // The block id passed in completes local node indexes: shifted left by 8, plus the index. For
  // the external node the whole id comes from the word table, so the result names block 41
  // instead.
  EXPECT_EQ(attrs.LastNodeId(be, kBlockId), kOtherNode);
  EXPECT_EQ(attrs.FirstNodeId(be, kBlockId), (kBlockId << 8) | static_cast<std::uint32_t>(drawn.b));

  const MapNodeRecord na = attrs.GetNodeRecord(drawn.a);
  ASSERT_TRUE(na.IsValid());
  EXPECT_EQ(na.LocalCount(), 3);
  EXPECT_EQ(na.ExternalCount(), 0);
  EXPECT_EQ(na.Mode(), 1);
  EXPECT_EQ(na.LocalLink(0), drawn.ab);
  EXPECT_EQ(na.LocalLink(1), drawn.ac);
  EXPECT_EQ(na.LocalLink(2), drawn.ad);
  EXPECT_EQ(na.Mask(0), 0b110) << "no U-turn from A-B";
  // No mask was set for A-C, so it allows all three turns, the U-turn included.
  EXPECT_EQ(na.Mask(1), 0b111);
  const MapNodeRecord nb = attrs.GetNodeRecord(drawn.b);
  ASSERT_TRUE(nb.IsValid());
  // The road to block 41 counts as local, because the element is drawn in this block even though
  // it ends elsewhere. The external link is the one added with AddExternalLink.
  EXPECT_EQ(nb.LocalCount(), 2);
  EXPECT_EQ(nb.ExternalCount(), 1);
  EXPECT_EQ(nb.ExternalLink(0), ((kOtherNode >> 8) << 8) | 3) << "stored without the direction bit";
  EXPECT_EQ(attrs.GetNodeRecord(drawn.c).LocalCount(), 1);
  EXPECT_FALSE(attrs.GetNodeRecord(4).IsValid());

  // The neighbour list where route calculation looks for it: h = byte 4, o = 134 + h - h / 4.
  const Bytes& raw = drawn.parts.attributes;
  const std::uint8_t h = raw[4];
  // The sum is kept to one byte, so it would wrap from h = 162 on, where 134 + 162 - 40 is 256.
  // The list is a count byte and then block ids of three bytes each, low byte first; two ids end
  // at o + 6.
  const std::uint32_t o = static_cast<std::uint8_t>(134 + h - h / 4);
  ASSERT_LT(o + 7, raw.size());
  EXPECT_EQ(raw[o], 2);
  EXPECT_EQ(raw[o + 1] | (raw[o + 2] << 8) | (raw[o + 3] << 16), static_cast<int>((2u << 21) | 41));
  EXPECT_EQ(attrs.GetNeighbourIds(), (std::vector<std::uint32_t>{(2u << 21) | 41, (2u << 21) | 39}));
}

TEST(MapBlockContentTest, ManyNodesUseGroupsAndWideMasks) {
  // A star: node 0 in the middle with 9 roads (16-bit masks), 12 nodes in three groups.
  MapBlockWriter w;
  // The hub takes index 0 and the outer nodes 1 to 11. Road i joins the hub to node i + 1, which
  // is why node n further down expects link n - 1; nodes 10 and 11 get no road but still have a
  // valid record.
  const int hub = w.AddNode(5000, 5000);
  for (int i = 0; i < 11; ++i) {
    const int n = w.AddNode(4000 + 200 * i, 6000);
    if (i < 9) w.AddRoad(hub, n, {});
  }
  // 0x1FF has one bit for each of the nine links; taking out 0x100 leaves 0xFF and forbids turning
  // back on link 8. Nine bits do not fit a byte, hence the wide masks.
  w.SetTurnMask(hub, 8, 0x1FF & ~0x100);
  MapBlockParts parts;
  ASSERT_TRUE(w.Build(parts)) << w.Error();
  const MapAttributePart attrs(parts.attributes.data(), static_cast<std::uint32_t>(parts.attributes.size()));
  const MapNodeRecord hubRecord = attrs.GetNodeRecord(hub);
  ASSERT_TRUE(hubRecord.IsValid());
  EXPECT_TRUE(hubRecord.WideMasks());
  EXPECT_EQ(hubRecord.Mask(0), 0x1FF);
  EXPECT_EQ(hubRecord.Mask(8), 0xFF);
  for (std::uint32_t n = 1; n < 12; ++n) {
    SCOPED_TRACE(n);
    const MapNodeRecord r = attrs.GetNodeRecord(n);
    ASSERT_TRUE(r.IsValid());
    EXPECT_EQ(r.LocalCount(), n <= 9 ? 1 : 0);
    if (n <= 9) {
      EXPECT_EQ(r.LocalLink(0), n - 1);
    }
  }
}

TEST(MapBlockContentTest, CompactTablesWideBlocksAndElementForms) {
  // Nine elements in a compact table: the node table starts at 88 + 9 - 1 = 96.
  MapBlockWriter w;
  w.SetCompactElementTable(true);
  std::vector<int> nodes;
  for (int i = 0; i < 10; ++i) nodes.push_back(w.AddNode(100 * i, 0));
  for (int i = 0; i < 9; ++i) w.AddRoad(nodes[i], nodes[i + 1], {.kind = static_cast<std::uint8_t>(1 + i % 7)});
  MapBlockParts parts;
  ASSERT_TRUE(w.Build(parts)) << w.Error();
  const MapBlock block(parts.geometry.data(), static_cast<std::uint32_t>(parts.geometry.size()));
  ASSERT_TRUE(block.IsValid());
  EXPECT_EQ(block.Head().NodeTableOffset(), 96u);
  const MapAttributePart attrs(parts.attributes.data(), static_cast<std::uint32_t>(parts.attributes.size()));
  for (std::uint32_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(block.GetElementView(i).Kind(), 1 + i % 7);
    EXPECT_EQ(Points(block, attrs, i), (std::vector<MapPoint>{{100 * int(i), 0}, {100 * int(i) + 100, 0}}));
  }

  // A wide block with stored end points, every header form, a value, attribute items on a
  // polyline with a length byte and on the last one without.
  MapBlockWriter wide;
  const int n0 = wide.AddNode(0, 0);
  const int n1 = wide.AddNode(100000, 50);
  // One element of two polylines that meet at (70000, 20). The first starts at node n0 and the
  // second ends at node n1, while the meeting point is no node and has to be stored with both
  // polylines.
  MapElementSpec e;
  e.kind = 5;
  e.headerForm = 2;
  e.headerWord = 0xA1B2C3D4;
  e.value = 77;
  e.firstNode = n0;
  e.lastNode = n1;
  MapPolylineSpec first;
  first.points = {{0, 0}, {300, 10}, {70000, 20}};
  first.lastIsNode = false;
  // Bit 7 of an item's first byte says that another item follows, and the low bits give the type.
  // The 0x02 item has the bit clear and ends the list after five bytes in all.
  first.items = {0x81, 9, 0x02, 1, 2};  // type 1 (2 bytes, more follows), type 2 (3 bytes)
  MapPolylineSpec second;
  second.points = {{70000, 20}, {100000, 50}};
  second.firstIsNode = false;
  second.items = {0x03, 4, 0xEE, 0xFF};  // type 3: its byte 1 gives the length
  e.polylines = {first, second};
  wide.AddElement(e);
  MapElementSpec point;
  point.kind = 7;
  point.headerForm = 1;
  point.headerByte = 42;
  MapPolylineSpec dot;
  // Neither end is a node, so both points are stored and come back as drawn, although n0 at (0, 0)
  // is named as first and last node.
  dot.points = {{50, 50}, {60, 50}};
  dot.firstIsNode = dot.lastIsNode = false;
  point.polylines = {dot};
  point.firstNode = point.lastNode = n0;
  wide.AddElement(point);
  MapElementSpec none;
  none.headerForm = 3;
  none.firstNode = none.lastNode = n0;
  wide.AddElement(none);
  ASSERT_TRUE(wide.Build(parts)) << wide.Error();
  const MapBlock wb(parts.geometry.data(), static_cast<std::uint32_t>(parts.geometry.size()));
  const MapAttributePart wa(parts.attributes.data(), static_cast<std::uint32_t>(parts.attributes.size()));
  ASSERT_TRUE(wb.IsWide());
  const MapElement we = wb.GetElementView(0);
  EXPECT_EQ(we.HeaderWord(), 0xA1B2C3D4u);
  EXPECT_EQ(we.Value(), 77u);
  const MapPolyline p0 = we.GetPolyline(0);
  std::uint32_t itemsLength = 0;
  const std::uint8_t* items = p0.Items(itemsLength);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(Bytes(items, items + itemsLength), first.items);
  // Two steps of 127 reach only 254, so 300 takes three of 100. The y values between are 10 / 3
  // and 20 / 3 without their fractions, 3 and 6. The end point at 70000 is stored whole and needs
  // no delta.
  EXPECT_EQ(p0.DeltaCount(), 3) << "the jump of 300 is split into steps of at most 127";
  EXPECT_EQ(Points(wb, wa, 0, 0), (std::vector<MapPoint>{{0, 0}, {100, 3}, {200, 6}, {300, 10}, {70000, 20}}));
  EXPECT_EQ(Points(wb, wa, 0, 1), (std::vector<MapPoint>{{70000, 20}, {100000, 50}}));
  const MapPolyline p1 = we.GetPolyline(1);
  // Without a length byte the end has to be found from the item itself: byte 1 of the 0x03 item
  // says 4, which counts the whole item.
  EXPECT_EQ(p1.GetSize(true), p1.GetHeaderSize(true) + 4) << "the last polyline's items are walked";
  EXPECT_EQ(wb.GetElementView(1).HeaderByte(), 42);
  EXPECT_EQ(Points(wb, wa, 1), (std::vector<MapPoint>{{50, 50}, {60, 50}}));
  EXPECT_EQ(wb.GetElementView(2).HeaderForm(), 3);
  EXPECT_FALSE(wb.GetElementView(2).GetPayload(nullptr).IsValid()) << "header form 3 has no polylines";
}

TEST(MapBlockContentTest, WriterRefusesWhatTheLayoutCannotHold) {
  struct Case {
    const char* what;
    std::function<void(MapBlockWriter&)> draw;
  };
  // Each drawing breaks one rule and keeps the others: the sixteen roads end on even coordinates,
  // as step 2 demands. Where two AddNode calls are arguments of one AddRoad, C++ leaves open which
  // node gets the lower index; no case depends on it.
  const Case cases[] = {
      {"point off the step grid", [](MapBlockWriter& w) { w.AddRoad(w.AddNode(0, 0), w.AddNode(3, 0), {}); }},
      {"sixteen links at a node",
       [](MapBlockWriter& w) {
         const int hub = w.AddNode(0, 0);
         for (int i = 0; i < 16; ++i) w.AddRoad(hub, w.AddNode(2 * i + 2, 2), {});
       }},
      {"node point that is not the element's node",
       [](MapBlockWriter& w) {
         MapElementSpec e;
         e.firstNode = e.lastNode = w.AddNode(0, 0);
         MapPolylineSpec p;
         p.points = {{2, 2}, {4, 4}};
         e.polylines = {p};
         w.AddElement(e);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapBlockWriter w(2);
    c.draw(w);
    MapBlockParts parts;
    EXPECT_FALSE(w.Build(parts));
    EXPECT_FALSE(w.Error().empty());
  }
}

// ---- Names

struct NamedBlock {
  MapBlockWriter w;
  MapBlockParts parts;
  // Element i carries names[i]; nodes and line are the same for all elements. An empty list gives
  // a block without elements, as the run list test uses.
  explicit NamedBlock(std::uint8_t category, const std::vector<MapNameSpec>& names, bool perNameCodes = false) {
    w.SetNameCategory(category);
    w.SetPerNameCodes(perNameCodes);
    w.SetSharedCode(9);
    // A record's pairSelector picks from these pairs: 2 gives 0x00050006, which GetCodePair
    // returns as high half 5 and low half 6. The record without names returns 0 and no pair.
    w.SetCodePairs(0x00010002, {0x00030004, 0x00050006});
    const int a = w.AddNode(0, 0);
    const int b = w.AddNode(10, 0);
    for (const MapNameSpec& n : names) {
      MapElementSpec e;
      e.firstNode = a;
      e.lastNode = b;
      MapPolylineSpec p;
      p.points = {{0, 0}, {10, 0}};
      e.polylines = {p};
      e.names = n;
      w.AddElement(e);
    }
    EXPECT_TRUE(w.Build(parts)) << w.Error();
  }
  MapNameRecord Record(std::uint32_t element) const {
    MapNameRecord r;
    EXPECT_EQ(r.InitFromElement(parts.names.data(), static_cast<std::uint32_t>(parts.names.size()), element), 1);
    return r;
  }
};

TEST(MapNameRecordTest, EveryListOfARecordDecodesBack) {
  MapNameSpec full;
  full.main = {{"Hauptstrasse", 3}, {"Main Street", 4}};
  full.listA = {{"Alias", 5}};
  full.typed = {{3, 255, "L 100"}, {2, 1, "B 27"}, {7, 255, "X"}};
  full.labelled = {{0x21, "Label", 6}};
  full.listD = Bytes{1, 2, 3};
  full.fieldE = 0x1234;
  full.pairSelector = 2;
  NamedBlock block(2, {MapNameSpec{}, full}, true);

  const MapNameRecord empty = block.Record(0);
  EXPECT_EQ(empty.GetMainNameCount(), 0u);
  EXPECT_EQ(empty.GetPrimaryName(nullptr), nullptr);
  EXPECT_EQ(empty.RecordAddress()[0], 0);
  std::uint16_t hi = 0, lo = 0;
  EXPECT_EQ(empty.GetCodePair(&hi, &lo), 0);

  const MapNameRecord r = block.Record(1);
  EXPECT_EQ(r.RecordAddress()[0], 0x1F);
  EXPECT_EQ(r.GetCategory(), 2);
  std::uint8_t code = 0;
  EXPECT_STREQ(r.GetName(1, &code), "Main Street");
  EXPECT_EQ(code, 4);
  EXPECT_STREQ(r.GetPrimaryName(&code), "Hauptstrasse");
  EXPECT_EQ(code, 3);
  EXPECT_EQ(r.GetName(2, &code), nullptr);
  EXPECT_EQ(r.GetPart0Count(), 1u);
  EXPECT_EQ(r.GetTypedNameCount(), 3u);
  std::uint8_t kind = 0;
  EXPECT_STREQ(r.GetTypedName(1, &kind), "B 27");
  EXPECT_EQ(kind, 2);
  // Sub-kind 255 stands for none. Only "B 27" has one, and GetPreferredNameText shortens it for
  // that reason.
  EXPECT_EQ(r.GetNameSubKind(1), 1);
  EXPECT_EQ(r.GetNameSubKind(0), 255);
  EXPECT_EQ(r.GetPart2Count(), 1u);
  ASSERT_NE(r.Part2Address(), nullptr);
  EXPECT_EQ(r.Part2Address()[0], 1);
  EXPECT_TRUE(r.HasPart3Field());
  ASSERT_EQ(r.GetCodePair(&hi, &lo), 1);
  EXPECT_EQ(hi, 5);
  EXPECT_EQ(lo, 6);

  // Reads the same record from the same bytes, but gives the names of listA and of the labelled
  // list.
  MapLabelRecord label;
  ASSERT_EQ(label.InitFromElement(block.parts.names.data(), static_cast<std::uint32_t>(block.parts.names.size()), 1), 1);
  EXPECT_STREQ(label.GetName(0, &code), "Alias");
  EXPECT_EQ(code, 5);
  std::uint8_t codeByte = 0;
  EXPECT_STREQ(label.GetNameAndKind(0, &codeByte, &code), "Label");
  EXPECT_EQ(codeByte, 0x21);
  EXPECT_EQ(code, 6);

  // Category 2 prefers kind 1, then 2: "B 27" (kind 2) beats "L 100" (kind 3); kind 7 is never shown.
  std::uint8_t subKind = 0;
  EXPECT_STREQ(r.GetPreferredName(&kind, &subKind), "B 27");
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(subKind, 1);
  EXPECT_STREQ(r.GetLowestKindName(), "B 27");
  char buffer[64];
  ASSERT_EQ(r.BuildDisplayName(buffer, sizeof buffer, &kind, &code), 1);
  EXPECT_STREQ(buffer, "B 27\\Hauptstrasse");
  // A buffer of 1 holds just the terminator: the display name is cut to fit and the call still
  // returns 1. GetPreferredNameText refuses instead, and measures the whole name: "B 27" needs
  // five bytes, though the shortened "B " would fit in 4.
  EXPECT_EQ(r.BuildDisplayName(buffer, 1, &kind, &code), 1);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(r.GetPreferredNameText(&kind, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "B ") << "a name with a sub-kind loses its last two characters";
  EXPECT_EQ(r.GetPreferredNameText(&kind, buffer, 4), 0) << "too long for the buffer";
}

TEST(MapNameRecordTest, CategoriesChooseThePreferredName) {
  struct Case {
    std::uint8_t category;
    std::vector<MapTypedName> typed;
    const char* preferred;  // null: none
    const char* text;       // GetPreferredNameText
  };
  // The choice follows the category, not the list order or the lowest kind: 49 takes kind 2 before
  // kind 1, while 51 takes kind 1 although it comes second. The text differs too: 49 drops the
  // letter of B2, 100 keeps what follows the dash of D-401, and 43 turns E45 into 45 but K12 into
  // an empty text.
  const Case cases[] = {
      {49, {{1, 255, "A1"}, {3, 255, "C3"}, {2, 255, "B2"}}, "B2", "2"},
      {51, {{2, 255, "two"}, {1, 255, "one"}, {6, 255, "six"}}, "one", "one"},
      {43, {{4, 255, "E45"}}, "E45", "45"},
      {43, {{2, 255, "K12"}}, "K12", ""},
      {100, {{1, 255, "D-401"}}, "D-401", "401"},
      {200, {{1, 255, "D401"}}, "D401", ""},
      {3, {{1, 255, "none"}}, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.category));
    MapNameSpec spec;
    spec.main = {{"Road", 0}};
    spec.typed = c.typed;
    NamedBlock block(c.category, {spec});
    const MapNameRecord r = block.Record(0);
    std::uint8_t kind = 0, subKind = 0;
    const char* preferred = r.GetPreferredName(&kind, &subKind);
    if (c.preferred == nullptr) {
      EXPECT_EQ(preferred, nullptr);
      EXPECT_EQ(kind, 255);
    } else {
      EXPECT_STREQ(preferred, c.preferred);
    }
    char buffer[32];
    // An empty text is still a success with result 1, so a caller has to look at the buffer to see
    // that there is nothing to show.
    ASSERT_EQ(r.GetPreferredNameText(&kind, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, c.text);
  }
  // Category 49 hides a typed name of kind 0.
  MapNameSpec spec;
  spec.typed = {{0, 255, "hidden"}};
  NamedBlock block(49, {spec});
  std::uint8_t kind = 9;
  // GetTypedName hides the name, yet BuildDisplayName below still falls back on it.
  EXPECT_EQ(block.Record(0).GetTypedName(0, &kind), nullptr);
  char buffer[32];
  ASSERT_EQ(block.Record(0).BuildDisplayName(buffer, sizeof buffer, &kind, nullptr), 1);
  EXPECT_STREQ(buffer, "hidden") << "without other names the first typed name is the display name";
  NamedBlock nameless(2, {MapNameSpec{}});
  EXPECT_EQ(nameless.Record(0).BuildDisplayName(buffer, sizeof buffer, &kind, nullptr), 0) << "nothing to show";
}

TEST(MapNameRecordTest, RunListsFillTheRunTable) {
  // Steps 2, 0 (unreachable), 3, 20 (in the extra byte), then the end item.
  NamedBlock block(2, {});
  // The constructor has already built the block once without runs; the second Build replaces those
  // parts with ones that hold the added items.
  MapBlockWriter& w = block.w;
  // Steps add up to table indexes: 2, then 2 + 3 = 5, then 5 + 20 = 25. The step-0 item would land
  // on 2 again, which the 0xA1 item holds and must keep.
  w.AddRunItem(true, 2, {0xA1});
  w.AddRunItem(false, 0, {0xA2});
  w.AddRunItem(true, 3, {0xA3});
  w.AddRunItem(false, 20, {0xA4});
  ASSERT_TRUE(w.Build(block.parts));
  RunTable table;
  BuildRunTable(block.parts.names.data(), static_cast<std::uint32_t>(block.parts.names.size()), table);
  // Byte 1 of an entry is the body byte given to AddRunItem. Unfilled entries read as 0, a value
  // that none of the bodies uses.
  auto body = [&](std::uint32_t i) { return table[i] != nullptr ? table[i][1] : 0; };
  EXPECT_EQ(body(2), 0xA1);
  EXPECT_EQ(body(5), 0xA3);
  EXPECT_EQ(body(25), 0xA4);
  int filled = 0;
  for (const std::uint8_t* p : table) filled += p != nullptr;
  EXPECT_EQ(filled, 3) << "the step-0 item after the first is unreachable";

  // A list whose first item has step 0 points entry 0 at it.
  NamedBlock zero(2, {});
  zero.w.AddRunItem(true, 0, {0xB1});
  ASSERT_TRUE(zero.w.Build(zero.parts));
  BuildRunTable(zero.parts.names.data(), static_cast<std::uint32_t>(zero.parts.names.size()), table);
  ASSERT_NE(table[0], nullptr);
  EXPECT_EQ(table[0][1], 0xB1);
}

// ---- Damage

// Offset of element 0's name record (behind the pair table).
std::uint16_t FirstRecord(const Bytes& b) { return ReadU16Le(&b[5 + RecordHeaderSize(&b[5])]); }

// Runs the accessors over parts with one kind of damage each. The loop compares no values, since
// the point is that the calls return without reading outside their part.
TEST(MapBlockDamageTest, CorruptedPartsMakeItemsAbsent) {
  DrawnBlock drawn;
  MapNameSpec name;
  name.main = {{"Street", 0}};
  name.typed = {{1, 255, "A1"}};
  NamedBlock named(2, {name});
  struct Case {
    const char* what;
    int part;  // 0 geometry, 1 attributes, 2 names
    std::function<void(Bytes&)> damage;
  };
  // Geometry has the node count at 22, the element count at 23 and the first element's offset at
  // 24; polyline and delta counts lie 1 and 4 bytes into that element. Attributes begin with the
  // entry table's offset and have the entry count at 2; entries take 8 bytes each, with the word
  // table behind them. Names have the run list's offset at 1. The planted 0xFFF0 is 65520, far
  // past the end of these small parts.
  const Case cases[] = {
      {"geometry cut inside the head", 0, [](Bytes& b) { b.resize(20); }},
      {"element count beyond the part", 0, [](Bytes& b) { b[23] = 255; }},
      {"node count beyond the part", 0, [](Bytes& b) { b[22] = 250; }},
      {"element offset beyond the part", 0, [](Bytes& b) { WriteU16Le(&b[24], 0xFFF0); }},
      {"polyline count beyond the element", 0, [](Bytes& b) { b[ReadU16Le(&b[24]) + 1] = 200; }},
      {"delta count beyond the part", 0, [](Bytes& b) { b[ReadU16Le(&b[24]) + 4] = 250; }},
      {"geometry cut inside the first element", 0, [](Bytes& b) { b.resize(ReadU16Le(&b[24]) + 5); }},
      {"entry table offset beyond the part", 1, [](Bytes& b) { WriteU16Le(&b[0], 0xFFF0); }},
      {"entry count beyond the part", 1, [](Bytes& b) { b[2] = 255; }},
      {"node group offset beyond the part", 1, [](Bytes& b) { WriteU16Le(&b[6], 0xFFF0); }},
      {"node delta beyond the part", 1, [](Bytes& b) { b[134] = 255; }},
      {"node record counts beyond the part", 1, [](Bytes& b) { b[ReadU16Le(&b[6])] = 0xFF; }},
      {"neighbour count beyond the part", 1, [](Bytes& b) { b[134 + b[4] - b[4] / 4] = 255; }},
      {"attribute part cut short", 1, [](Bytes& b) { b.resize(100); }},
      {"word table cut off", 1, [](Bytes& b) { b.resize(ReadU16Le(&b[0]) + 8 * b[2] + 2); }},
      {"name record offset beyond the part", 2, [](Bytes& b) { WriteU16Le(&b[5 + RecordHeaderSize(&b[5])], 0xFFF0); }},
      {"name without terminator", 2, [](Bytes& b) { std::fill(b.begin() + FirstRecord(b) + 4, b.end(), 'x'); }},
      {"list offset beyond the part", 2, [](Bytes& b) { WriteU16Le(&b[FirstRecord(b) + 2], 0xFFF0); }},
      {"typed count beyond the part", 2, [](Bytes& b) { b[FirstRecord(b) + ReadU16Le(&b[FirstRecord(b) + 2])] = 250; }},
      {"pair table beyond the part", 2, [](Bytes& b) { WriteU16Le(&b[5], 0x7000); }},
      {"run list offset beyond the part", 2, [](Bytes& b) { WriteU16Le(&b[1], 0xFFF0); }},
      {"run list without end item", 2, [](Bytes& b) { b.resize(ReadU16Le(&b[1]) + 1); b.back() = 0x21; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each part is copied into a buffer of exactly its size so that the sanitizers see any read past it.
    Bytes geometry = drawn.parts.geometry, attributes = drawn.parts.attributes, names = named.parts.names;
    // One part is damaged per case and the other two stay whole, so broken geometry meets good
    // attributes and the other way round.
    Bytes& target = c.part == 0 ? geometry : c.part == 1 ? attributes : names;
    c.damage(target);
    const MapBlock block(geometry.data(), static_cast<std::uint32_t>(geometry.size()));
    const MapAttributePart attrs(attributes.data(), static_cast<std::uint32_t>(attributes.size()));
    int present = 0;
    // The damaged counts are single bytes, so 256 indexes cover whatever they can claim and go far
    // past the four elements and nodes drawn.
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::vector<MapPoint> points;
      const MapElement e = block.GetElementView(i);
      // A damaged polyline count of 200 claims lines that are not there; the first invalid view
      // ends the loop.
      for (std::uint32_t k = 0; e.IsValid() && k < e.PolylineCount(); ++k) {
        const MapPolyline p = e.GetPolyline(k);
        if (!p.IsValid()) break;
        p.GetSize(false);
        p.GetSize(true);
        std::uint32_t length = 0;
        p.Items(length);
        const auto entry = attrs.GetEntry(i);
        if (entry && block.GetPolylinePoints(p, entry->firstNode, entry->lastNode, points)) ++present;
        if (entry) {
          attrs.FirstNodeId(*entry, kBlockId);
          attrs.LastNodeId(*entry, kBlockId);
        }
      }
      std::uint32_t x = 0, y = 0;
      block.GetNode(i, x, y);
      block.GetShortEntry(i, false);
      block.GetLongEntry(i, false);
      const MapNodeRecord r = attrs.GetNodeRecord(i);
      if (r.IsValid()) {
        for (std::uint32_t k = 0; k < r.LinkCount(); ++k) present += r.Mask(k) != 0 || r.ExternalLink(k) != 0;
      }
      attrs.ReadItemWord(i);
    }
    attrs.GetNeighbourIds();
    MapNameRecord r;
    // Without a record the name calls are skipped. The run table is built either way, as its list
    // is found through its own offset.
    if (r.InitFromElement(names.data(), static_cast<std::uint32_t>(names.size()), 0) == 1) {
      char buffer[64];
      std::uint8_t kind = 0, code = 0;
      r.BuildDisplayName(buffer, sizeof buffer, &kind, &code);
      r.GetPreferredNameText(&kind, buffer, sizeof buffer);
      r.GetLowestKindName();
      std::uint16_t hi = 0, lo = 0;
      r.GetCodePair(&hi, &lo);
      r.Part2Address();
    }
    RunTable table;
    BuildRunTable(names.data(), static_cast<std::uint32_t>(names.size()), table);
    SUCCEED() << present;
  }
  // A name part too short for its record table has no records.
  MapNameRecord r;
  // Six bytes end inside the header at byte 5, before the record offsets. The buffer itself is
  // whole, so the size argument alone has to set the limit. Element 5 is past the block's single
  // element.
  EXPECT_EQ(r.InitFromElement(named.parts.names.data(), 6, 0), 0);
  EXPECT_EQ(r.InitFromElement(named.parts.names.data(), static_cast<std::uint32_t>(named.parts.names.size()), 5), 0);
}

}  // namespace
