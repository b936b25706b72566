// The map compiler's model of one extract after reading: the road network (roads over shared
// nodes, in map units), the points of interest, the overview areas and the countries. The reader
// fills it; the later stages split it into links, tile it into blocks and write it. Nothing here
// knows the file format.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "tools/mapc/NetworkPoint.h"
#include "tools/mapc/PooledText.h"
#include "tools/mapc/PooledTextList.h"
#include "tools/mapc/RoadNodeLists.h"

// How a road was classified from its highway tag (OsmTagMapping decides).
enum class RoadClass : std::uint8_t {
  kMotorway,
  kTrunk,
  kPrimary,
  kSecondary,
  kTertiary,
  kUnclassified,
  kResidential,
  kLivingStreet,
  kService,
  kTrack,
  kPedestrian,  // pedestrian zones, footways, paths, cycleways, steps, bridleways
  kCount
};

std::ostream& operator<<(std::ostream& os, RoadClass c);

struct RoadAttributes {
  RoadClass roadClass = RoadClass::kResidential;
  bool ramp = false;            // a *_link road
  std::uint8_t level = 0;       // road level of its blocks (0 = the coarsest network)
  std::uint8_t speed = 50;      // km/h, 1-152 (the links hold it as LinkSpeedOf)
  bool oneWay = false;          // only in the drawing direction (reversed ways are turned round)
  bool tunnel = false;
  bool junctionSection = false; // a way inside a junction area (junction=* other than a roundabout)
  bool toll = false;
  bool nonMotor = false;        // closed to motor vehicles
  bool destinationOnly = false; // cars only to start or end there (private, destination, delivery, customers)
  bool motorOnly = false;       // closed to pedestrians and bicycles (motorways, motorroad=yes)
  bool motorway = false;        // the avoidable "road class 0"
  bool roundabout = false;      // a way of a roundabout's ring (junction=roundabout)

  friend bool operator==(const RoadAttributes&, const RoadAttributes&) = default;
};

std::ostream& operator<<(std::ostream& os, const RoadAttributes& a);

struct NetworkRoad {
  std::int64_t osmId = 0;
  std::uint8_t input = 0;  // index of the input it came from
  RoadAttributes attributes;
  PooledText name;                // display name in the map's 8-bit text (upper case)
  PooledTextList refs;  // road numbers as typed (8-bit text)
  std::span<const std::uint32_t> nodes;  // indexes into RoadNetwork::nodes, in drawing order (in roadNodes)
};

// The turn:lanes values of a road's directions of travel (drawing order after a one-way road was
// turned round): lanes left to right separated by "|", a lane's arrows by ";".
struct RoadLanes {
  PooledText forward;
  PooledText backward;
};

// A point of interest.
struct NetworkPoi {
  std::int64_t osmId = 0;
  std::uint8_t input = 0;
  bool fromWay = false;  // the centre of a tagged way
  std::uint16_t category = 0;
  NetworkPoint point;
  PooledText name;
  PooledText houseNumber;
  PooledText phone;  // only the characters the phone packing holds
  PooledText street;
  PooledText city;
  PooledText postcode;
  std::uint8_t country = 0;
};

// Styles of overview areas.
enum class AreaStyle : std::uint8_t { kWater = 0, kForest = 1, kBuiltUp = 2 };

struct NetworkArea {
  AreaStyle style = AreaStyle::kWater;
  std::vector<NetworkPoint> ring;  // closed outer ring, first point not repeated at the end
};

// A country of the extract: its number and, when the extract has its admin_level 2 boundary, the
// boundary's outer rings.
struct NetworkCountry {
  std::uint8_t number = 0;
  std::vector<std::vector<NetworkPoint>> rings;
};

// An administrative area (admin_level 4-10) or a postcode area (boundary=postal_code) with its
// outer rings as assembled from the ways the extract holds (see BoundaryRings.h); an area whose
// ways are all missing keeps its tags and no ring.
struct NetworkBoundary {
  std::int64_t osmId = 0;
  std::uint8_t input = 0;
  std::uint8_t adminLevel = 0;  // 4-10; 0 for a postcode area
  std::string name;             // map text, upper case
  std::string postcode;         // postcode areas: postal_code (else ref or name)
  std::string municipalityKey;  // de:amtlicher_gemeindeschluessel
  std::string regionKey;        // de:regionalschluessel
  std::vector<std::vector<NetworkPoint>> rings;
};

// A named place node (place=city, town, village, hamlet, suburb, ...).
struct NetworkPlaceNode {
  std::int64_t osmId = 0;
  std::uint8_t input = 0;
  std::string kind;  // the place value
  std::string name;  // map text, upper case
  MapPoint point;
};

// An object with a postal address (addr:street with a house number or postcode): a building, an
// entrance, a POI.
// A country holds hundreds of thousands of them: the point is kept without its cosine.
struct NetworkAddress {
  PooledText street;    // map text, upper case
  PooledText postcode;  // as tagged (map text)
  PooledText city;      // map text, upper case
  NetworkPoint point;
  std::uint8_t input = 0;
  bool interpolated = false;  // made between the numbered ends of an interpolation line
  bool outline = false;       // the centre of a way (a building outline), not a node
  PooledText houseNumber{};   // as tagged (map text); empty when it has none
};

// A turn restriction for cars at a node: from a way into another (or back into the same way).
struct NetworkRestriction {
  std::int64_t fromWay = 0;
  std::int64_t toWay = 0;
  std::uint32_t viaNode = 0;  // index into RoadNetwork::nodes
  bool only = false;          // only_*: every other way out of the node is forbidden
};

// What became of the restriction relations read.
struct RestrictionCounts {
  std::uint64_t read = 0;         // restriction relations for cars
  std::uint64_t applied = 0;      // written as masks at their via node
  std::uint64_t viaWay = 0;       // via a way: left out
  std::uint64_t conditional = 0;  // only conditional: left out
  std::uint64_t unusable = 0;     // members missing or not meeting at the via node: ignored
};

struct RoadNetwork {
  std::vector<NetworkPoint> nodes;      // road nodes only
  std::vector<std::uint16_t> nodeUses;  // how many road ends or inner points use each node
  RoadNodeLists roadNodes;              // what the roads' node lists view
  std::vector<NetworkRoad> roads;
  // The lanes of the few roads that have them, by road: a place for them in each of a country's
  // millions of roads cost 50 MB.
  std::unordered_map<std::uint32_t, RoadLanes> roadLanes;
  std::vector<NetworkPoi> pois;
  std::vector<NetworkArea> areas;
  std::vector<NetworkRestriction> restrictions;
  RestrictionCounts restrictionCounts;
  std::vector<NetworkBoundary> boundaries;
  std::vector<NetworkPlaceNode> placeNodes;
  std::vector<NetworkAddress> addresses;
  std::vector<NetworkCountry> countries;  // the first is the default country
  std::vector<std::uint8_t> inputCountries;  // per input: its own default country, 0 = none
  IntRect bounds;                         // every node, POI and area point
  std::uint64_t osmNodes = 0;             // what the input held
  std::uint64_t osmWays = 0;
  std::uint64_t osmRelations = 0;

  // Grows bounds to hold p.
  void Include(const MapPoint& p);
  // The country number for a point of an input: the first country whose boundary holds it, else
  // the input's own default country, else the first country of the list; 0 without countries.
  std::uint8_t CountryAt(const MapPoint& p, std::uint8_t input = 0) const;
};

// Ray-casting point-in-polygon over a closed ring (edges included loosely).
bool RingContains(const std::vector<NetworkPoint>& ring, const MapPoint& p);
