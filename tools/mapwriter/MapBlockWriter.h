// Builds the three parts of one detailed map block (geometry, attributes, names) in the layout the
// engine's readers take: elements with polylines over shared nodes, one attribute entry per element
// (the routing link record), node records with turn restriction masks, the word table of nodes in
// other blocks, the neighbour list, and the name records with the name part's run list.
//
// Tests draw with the road API (coordinates in map units):
//
//   MapBlockWriter b;
//   const int a = b.AddNode(1000, 1000), c = b.AddNode(1400, 1000);
//   b.AddRoad(a, c, {.kind = 2, .speedOwn = 50, .speedAgainst = 50, .toll = true, .name = "Main Street"});
//   MapBlockParts parts;
//   b.Build(parts);   // false with a reason when the block cannot be laid out
//
// The general API (AddElement) writes any element: header forms, values, several polylines,
// stored or node end points, attribute items and every list of a name record.
#pragma once

#include <cstdint>
#include <map>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "engine/map/MapAttributeEntry.h"
#include "tools/mapwriter/HouseNumberRuns.h"

struct MapBlockParts {
  std::vector<std::uint8_t> geometry;
  std::vector<std::uint8_t> attributes;
  std::vector<std::uint8_t> names;
  IntRect bounds;  // left = minimum x, top = maximum y, right = maximum x, bottom = minimum y
};

// A name with its own code byte (used when the name part carries per-name codes).
struct MapNameText {
  std::string text;
  std::uint8_t code = 0;
};

struct MapTypedName {
  std::uint8_t kind = 0;        // 0-31
  std::uint8_t subKind = 255;   // 0-3, 255 none
  std::string text;
};

struct MapLabelledName {
  std::uint8_t codeByte = 0;  // from the list's code bytes
  std::string text;
  std::uint8_t nameCode = 0;  // per-name code
};

// Every list of one name record.
struct MapNameSpec {
  std::vector<MapNameText> main;
  std::vector<MapNameText> listA;
  std::vector<MapTypedName> typed;
  std::vector<MapLabelledName> labelled;
  std::optional<std::vector<std::uint8_t>> listD;  // raw bytes, only its address is read
  std::optional<std::uint16_t> fieldE;
  std::uint8_t pairSelector = 255;  // 255 none, 0 default, n the n-th pair
  bool forceListA = false;          // list A present even when empty (likewise below)
  bool forceTyped = false;
};

struct MapPolylineSpec {
  std::vector<MapPoint> points;  // map units, first to last; end points that are nodes included
  bool firstIsNode = true;       // the first point is the element's first node (not stored)
  bool lastIsNode = true;
  bool swapNodes = false;        // the polyline runs from the element's last node to its first
  std::uint8_t lineAttribute = 0;  // 0-3
  std::uint8_t byte0Bits = 0;      // bits 3-5 of byte 0
  std::uint8_t byte1Bits = 0;      // bits 0, 2 and 3 of byte 1
  std::vector<std::uint8_t> items;  // attribute items (their type bytes chain with bit 7)
};

struct MapElementSpec {
  std::uint8_t kind = 1;        // 0-7
  bool bit3 = false;
  std::uint8_t headerForm = 0;  // 0: 2 bytes, 1: + header byte, 2: + header word, 3: no polylines
  std::uint8_t headerByte = 0;
  std::uint32_t headerWord = 0;
  std::optional<std::uint32_t> value;
  std::vector<MapPolylineSpec> polylines;
  MapAttributeEntry entry;  // node fields and external flags are filled by the writer
  int firstNode = -1;       // node index (AddNode) or -1 when the element's first end is external
  int lastNode = -1;
  std::uint32_t firstExternalId = 0;  // full node id when firstNode is -1
  std::uint32_t lastExternalId = 0;
  MapNameSpec names;
};

// One arrow painted on a lane at a link's end, with the arm of the junction it leads to.
struct MapLaneArrow {
  std::uint8_t lane = 0;          // bit 0-9 of the lane masks
  bool lastToFirst = false;       // a lane driven from the link's last node to its first
  std::uint8_t kind = 0;          // arrow kind, 0-15
  std::uint32_t targetLink = 0;   // link id of the arm it leads to (full id; bit 27 ignored)

  friend bool operator==(const MapLaneArrow&, const MapLaneArrow&) = default;
};

// The lanes of a link (an attribute item of type 3): one lane mask per direction of travel and
// the arrows. Lane bits count across the road from the right-hand lane of travel from the first
// node to the last; a reader numbers lanes driven from the last node to the first from the total.
struct MapLaneGroup {
  std::uint16_t firstToLast = 0;  // lanes of travel from the first node to the last (bits 0-9)
  std::uint16_t lastToFirst = 0;
  std::vector<MapLaneArrow> arrows;

  friend bool operator==(const MapLaneGroup&, const MapLaneGroup&) = default;
};

std::ostream& operator<<(std::ostream& os, const MapLaneArrow& a);
std::ostream& operator<<(std::ostream& os, const MapLaneGroup& g);

// The place a named road lies in, as its name record's code pair: the city record number (high
// half of the pair) and the index of the place's part table entry (low half).
struct MapCodePair {
  std::uint16_t cityRecord = 0;
  std::uint16_t partTableIndex = 0;

  std::uint32_t Word() const { return (static_cast<std::uint32_t>(cityRecord) << 16) | partTableIndex; }
  friend bool operator==(const MapCodePair&, const MapCodePair&) = default;
};

// What a road carries (the road API).
struct RoadSpec {
  std::uint8_t kind = 2;
  std::uint8_t speedOwn = 50;      // 0-127, 0 = not in the drawing direction
  std::uint8_t speedAgainst = 50;  // 0-127
  std::uint32_t length = 0;        // metres; 0 = the polyline's length in map units
  bool ferry = false;
  bool tunnel = false;
  bool junctionSection = false;  // an inner link of a complex junction
  bool toll = false;
  bool roadClass0 = false;
  bool nonMotor = false;
  bool tagAttribute = true;
  std::uint8_t startSector = 0;
  std::uint8_t endSector = 0;
  std::uint8_t lineAttribute = 0;
  std::string name{};                     // main name
  std::vector<MapTypedName> numbers{};    // typed names (road numbers)
  // What the guidance reads of a link (byte 1 of its polyline, its header and its items).
  bool passOver = false;     // a link inside a junction, which guidance passes over (bit 0)
  bool attribute2 = false;   // the second attribute flag (bit 2): slip roads in compiled maps
  bool roundabout = false;   // a link of a roundabout's ring (bit 3)
  std::uint32_t partnerLink = 0;         // full id of the other carriageway's link; 0 none
  std::vector<MapLaneGroup> lanes{};     // lane items, first to last along the link
  std::vector<MapLabelledName> labels{};  // labelled names (road numbers by direction of travel)
  std::optional<MapCodePair> codePair{};  // the block holds at most kMaxCodePairs distinct pairs
  std::vector<MapHouseNumberRun> houseNumbers{};  // runs of the element's sides (name part run list)
  std::vector<std::string> labelNames{};          // list A of the name record (names shown as labels)
};

// The attribute items of lane groups (type 3 each, chained); false with a reason when a group
// does not fit an item (lanes above 9, more than 16 target links, more than 255 bytes).
bool EncodeLaneItems(const std::vector<MapLaneGroup>& groups, std::vector<std::uint8_t>& out, std::string& error);

class MapBlockWriter {
 public:
  // A name record selects its pair by a byte: 0 the default pair, 255 none.
  static constexpr std::size_t kMaxCodePairs = 254;

  // Stored coordinates are (map - minimum) / step; every point must lie on the step's grid.
  explicit MapBlockWriter(std::uint8_t step = 1) : step_(step == 0 ? 1 : step) {}

  // Nodes shared by elements; answers the node index.
  int AddNode(std::int32_t x, std::int32_t y);
  // A road element from node a to node b through the given points; answers the element index
  // (-1 for unknown nodes, or lane groups that cannot be encoded: Error() says why).
  int AddRoad(int a, int b, const RoadSpec& road, const std::vector<MapPoint>& via = {});
  // A road from node a that ends at a node of another block (its full node id, its position).
  int AddRoadToExternal(int a, std::uint32_t externalNodeId, const MapPoint& end, const RoadSpec& road);
  int AddElement(const MapElementSpec& element);
  // A road whose ends may be nodes of other blocks: an end with node -1 is the node with that
  // full id in another block (its point is stored in the polyline); a node of this block otherwise.
  struct RoadEnd {
    int node = -1;
    std::uint32_t externalId = 0;
    MapPoint point;
  };
  int AddRoadBetween(const RoadEnd& first, const RoadEnd& last, const RoadSpec& road, const std::vector<MapPoint>& via = {});
  // A link of another block that meets at node n (its id without the direction bit).
  void AddExternalLink(int node, std::uint32_t linkId);
  // Turn restrictions: the mask of the link in slot k of node n (bit j allows slot j). Default:
  // every transition allowed.
  void SetTurnMask(int node, std::uint32_t slot, std::uint16_t mask);
  void SetNodeMode(int node, std::uint8_t mode);
  // Byte 0 of the node's entry in the geometry part's node table (the junction kind, 0 without).
  void SetNodeKind(int node, std::uint8_t kind);
  void AddNeighbour(std::uint32_t blockId);

  // Name part settings.
  void SetNameCategory(std::uint8_t category) { category_ = category; }
  void SetPerNameCodes(bool on) { perNameCodes_ = on; }
  void SetNamePartFlags(std::uint8_t bits12) { partFlags_ = bits12 & 0x06; }
  void SetSharedCode(std::uint8_t code) { sharedCode_ = code; }
  // The pair table as given (roads with a code pair add theirs behind these).
  void SetCodePairs(std::uint32_t defaultPair, const std::vector<std::uint32_t>& pairs);
  // A run list item: short (3 bytes) or long (6), its step (0-13 in the item, larger steps in
  // the extra byte; 257 or more ends the list) and its body bytes after byte 0.
  // flags: bits 1-3 of byte 0. Not together with roads that carry house numbers.
  void AddRunItem(bool shortItem, std::uint32_t step, const std::vector<std::uint8_t>& body = {},
                  std::uint8_t flags = 0);

  void SetCompactElementTable(bool on) { compact_ = on; }
  void SetPartByte(std::uint8_t value) { partByte_ = value; }

  bool Build(MapBlockParts& out);
  const std::string& Error() const { return error_; }

 private:
  struct Node {
    MapPoint point;
    std::vector<std::uint32_t> externalLinks;
    std::vector<std::pair<std::uint32_t, std::uint16_t>> masks;
    std::uint8_t mode = 1;
    std::uint8_t kind = 0;
  };
  struct RunItem {
    bool shortItem;
    std::uint32_t step;
    std::vector<std::uint8_t> body;
    std::uint8_t flags = 0;
  };
  bool AddHouseNumberItems();

  bool Fail(const std::string& why);
  // The road's element and its one polyline from the given points; false when its lanes cannot
  // be encoded.
  bool RoadElement(const RoadSpec& road, std::vector<MapPoint> points, MapElementSpec& e);
  bool BuildGeometry(MapBlockParts& out);
  bool BuildAttributes(MapBlockParts& out);
  bool BuildNames(MapBlockParts& out);
  bool EncodePolyline(const MapElementSpec& e, const MapPolylineSpec& p, bool last, std::vector<std::uint8_t>& out);
  void EncodeName(const MapNameSpec& spec, std::vector<std::uint8_t>& out) const;

  std::uint8_t step_;
  std::int32_t minX_ = 0, minY_ = 0;
  bool wide_ = false;
  std::vector<Node> nodes_;
  std::vector<MapElementSpec> elements_;
  std::vector<std::uint32_t> neighbours_;
  std::uint8_t category_ = 0;
  bool perNameCodes_ = false;
  std::uint8_t partFlags_ = 0;
  std::uint8_t sharedCode_ = 0;
  std::uint32_t defaultPair_ = 0;
  std::vector<std::uint32_t> pairs_;
  bool hasPairs_ = false;
  std::vector<RunItem> runItems_;
  std::vector<MapHouseNumberRun> pendingRuns_;  // of the road element being added
  std::map<int, std::vector<MapHouseNumberRun>> houseRuns_;  // by element
  bool compact_ = false;
  std::uint8_t partByte_ = 0;
  std::string error_;
};
