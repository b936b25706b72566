/*
 * Turns the tags of one object into the values the map stores, mostly by comparing strings against
 * fixed tables. ClassifyRoad is the centre for roads: it looks up the highway value, takes level
 * and default speed from the class, then lets maxspeed, access and oneway tags override or refine
 * them. The other functions stand alone and keep no state between calls. Unknown or missing values
 * lead to a neutral result such as 0, false, kNone or an empty string, which callers have to tell
 * from a real one.
 */
#include "tools/mapc/OsmTagMapping.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

// A linear search, so the first of two equal keys wins. An absent key and a key with an empty
// value both give an empty view; only Has tells them apart.
std::string_view OsmTags::Get(std::string_view key) const {
  for (const auto& [k, v] : tags_) {
    if (k == key) return v;
  }
  return {};
}

bool OsmTags::Has(std::string_view key) const {
  for (const auto& [k, v] : tags_) {
    if (k == key) return true;
  }
  return false;
}

namespace {

struct HighwayValue {
  std::string_view value;
  RoadClass roadClass;
  bool ramp;
};

// A highway value that is not listed here makes ClassifyRoad return false, so the way is no road.
// The _link values share the class of their main road and differ only in the ramp flag.
constexpr HighwayValue kHighways[] = {
    {"motorway", RoadClass::kMotorway, false},     {"motorway_link", RoadClass::kMotorway, true},
    {"trunk", RoadClass::kTrunk, false},           {"trunk_link", RoadClass::kTrunk, true},
    {"primary", RoadClass::kPrimary, false},       {"primary_link", RoadClass::kPrimary, true},
    {"secondary", RoadClass::kSecondary, false},   {"secondary_link", RoadClass::kSecondary, true},
    {"tertiary", RoadClass::kTertiary, false},     {"tertiary_link", RoadClass::kTertiary, true},
    {"unclassified", RoadClass::kUnclassified, false}, {"road", RoadClass::kUnclassified, false},
    {"residential", RoadClass::kResidential, false}, {"living_street", RoadClass::kLivingStreet, false},
    {"service", RoadClass::kService, false},       {"track", RoadClass::kTrack, false},
    {"pedestrian", RoadClass::kPedestrian, false}, {"footway", RoadClass::kPedestrian, false},
    {"path", RoadClass::kPedestrian, false},       {"cycleway", RoadClass::kPedestrian, false},
    {"steps", RoadClass::kPedestrian, false},      {"bridleway", RoadClass::kPedestrian, false},
};

bool IsYes(std::string_view v) { return v == "yes" || v == "true" || v == "1"; }

// The values of a "a;b" list, trimmed.
std::vector<std::string_view> ListValues(std::string_view list) {
  // The results are views into the given text, which must outlive them. An empty list gives no
  // values, and a trailing semicolon adds none: "a; b;" gives "a" and "b".
  std::vector<std::string_view> out;
  while (!list.empty()) {
    const std::size_t semicolon = list.find(';');
    std::string_view one = list.substr(0, semicolon);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    out.push_back(one);
    if (semicolon == std::string_view::npos) break;
    list.remove_prefix(semicolon + 1);
  }
  return out;
}

}  // namespace

std::uint8_t DefaultSpeed(RoadClass c, bool ramp) {
  // Indexed by the numeric value of RoadClass, so the entries must stay in the order of that enum.
  // The assertion catches a missing entry but not two that are swapped.
  static constexpr std::uint8_t kSpeeds[] = {120, 100, 80, 70, 60, 50, 30, 10, 20, 15, 5};
  static_assert(std::size(kSpeeds) == static_cast<std::size_t>(RoadClass::kCount));
  const std::uint8_t speed = kSpeeds[static_cast<std::size_t>(c)];
  if (!ramp) return speed;
  // A ramp's speed does not derive from its road's: a motorway goes from 120 to 60, while a
  // tertiary ramp gets 40.
  return c == RoadClass::kMotorway || c == RoadClass::kTrunk ? 60 : 40;
}

std::uint8_t RoadLevel(RoadClass c) {
  static constexpr std::uint8_t kLevels[] = {0, 0, 0, 1, 2, 3, 3, 3, 4, 4, 5};
  static_assert(std::size(kLevels) == static_cast<std::size_t>(RoadClass::kCount));
  return kLevels[static_cast<std::size_t>(c)];
}

std::uint8_t ElementKind(RoadClass c) {
  // The first class has kind 1 to itself; for the others the kind is the road level plus 2, so a
  // change to one table usually calls for the same change in the other.
  static constexpr std::uint8_t kKinds[] = {1, 2, 2, 3, 4, 5, 5, 5, 6, 6, 7};
  static_assert(std::size(kKinds) == static_cast<std::size_t>(RoadClass::kCount));
  return kKinds[static_cast<std::size_t>(c)];
}

std::uint8_t ParseMaxSpeed(std::string_view v) {
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  // The words and zone names have to be handled before the number parser, which fails on any text
  // that does not begin with a digit.
  if (v == "none" || v == "signals") return kTopSpeedKmh;
  if (v == "walk") return 7;
  // Only the ending counts, so "DE:urban" gives 50 and "DE:zone30" gives 30 whatever the country
  // prefix is.
  if (v.ends_with(":urban") || v.ends_with(":zone30") || v.ends_with(":zone")) return v.ends_with(":urban") ? 50 : 30;
  if (v.ends_with(":rural")) return 100;
  if (v.ends_with(":motorway")) return kTopSpeedKmh;
  if (v.ends_with(":living_street")) return 7;
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // Text without a leading number, a number too large for unsigned and a plain 0 all count as
  // unknown, and ClassifyRoad then keeps the default speed.
  if (ec != std::errc() || n == 0) return 0;
  std::string_view rest(end, static_cast<std::size_t>(v.data() + v.size() - end));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // Adding 500 before the division rounds to the nearest km/h: "30 mph" gives (48270 + 500) / 1000
  // = 48. Any other unit text after the number is ignored.
  if (rest.starts_with("mph")) n = (n * 1609 + 500) / 1000;
  // The cap comes before the cast, since a larger number such as 300 would wrap in 8 bits.
  return static_cast<std::uint8_t>(std::min<unsigned>(n, kTopSpeedKmh));
}

CarAccess CarAccessOf(const OsmTags& tags) {
  // The most specific key that is tagged decides.
  for (const char* key : {"motorcar", "motor_vehicle", "vehicle", "access"}) {
    const std::string_view v = tags.Get(key);
    // An empty value counts as not tagged, so the next, more general key is asked. With
    // motorcar=yes and access=no the loop ends at motorcar and the way is open.
    if (v.empty()) continue;
    // A list ("agricultural;forestry") grants the widest of its values.
    CarAccess widest = CarAccess::kClosed;
    for (const std::string_view one : ListValues(v)) {
      if (one == "private" || one == "destination" || one == "delivery" || one == "customers" || one == "permit") {
        // Raises only from kClosed, so a value that opened the way earlier in the list is not
        // narrowed again: "agricultural;destination" gives kDestination, "yes;destination" stays
        // kOpen.
        if (widest == CarAccess::kClosed) widest = CarAccess::kDestination;
      } else if (one != "no" && one != "agricultural" && one != "forestry" && one != "discouraged") {
        // Values not named in either test, such as "yes" or "permissive", open the way.
        widest = CarAccess::kOpen;
      }
    }
    return widest;
  }
  return CarAccess::kOpen;
}

RestrictionKind RestrictionKindOf(const OsmTags& tags) {
  if (tags.Get("type") != "restriction") return RestrictionKind::kNone;
  // except=bicycle;motorcar: the restriction is not for cars.
  for (const std::string_view one : ListValues(tags.Get("except"))) {
    if (one == "motorcar" || one == "motor_vehicle" || one == "vehicle") return RestrictionKind::kNone;
  }
  // The value for cars goes before the general one. Conditional tags are looked at only when both
  // are empty, so a plain restriction hides a conditional one on the same relation.
  std::string_view value = tags.Get("restriction:motorcar");
  if (value.empty()) value = tags.Get("restriction");
  if (value.empty()) {
    if (tags.Has("restriction:conditional") || tags.Has("restriction:motorcar:conditional"))
      return RestrictionKind::kConditional;
    return RestrictionKind::kNone;  // restriction:hgv and the like
  }
  if (value.starts_with("no_")) return RestrictionKind::kNo;
  if (value.starts_with("only_")) return RestrictionKind::kOnly;
  return RestrictionKind::kNone;
}

// out is written only on success, through the local copy a, so a caller's attributes stay as they
// were when the way is no road. reversed is reset in either case.
bool ClassifyRoad(const OsmTags& tags, RoadAttributes& out, bool& reversed) {
  reversed = false;
  const std::string_view highway = tags.Get("highway");
  if (highway.empty()) return false;
  const auto it = std::find_if(std::begin(kHighways), std::end(kHighways),
                               [&](const HighwayValue& h) { return h.value == highway; });
  if (it == std::end(kHighways)) return false;
  RoadAttributes a;
  a.roadClass = it->roadClass;
  a.ramp = it->ramp;
  a.level = RoadLevel(a.roadClass);
  a.speed = DefaultSpeed(a.roadClass, a.ramp);
  // A known limit replaces the default of ramps as well; 0 means that the tag is missing or not
  // understood.
  if (const std::uint8_t limit = ParseMaxSpeed(tags.Get("maxspeed")); limit != 0) a.speed = limit;
  a.motorway = a.roadClass == RoadClass::kMotorway;
  a.tunnel = IsYes(tags.Get("tunnel")) || tags.Get("tunnel") == "building_passage";
  a.toll = IsYes(tags.Get("toll"));
  // Ways inside a junction area; roundabouts have their own treatment.
  const std::string_view junction = tags.Get("junction");
  // junction=circular is left out here but does not set roundabout either, so such a way gets
  // neither flag and no implied direction.
  a.junctionSection = !junction.empty() && junction != "no" && junction != "roundabout" && junction != "circular";
  a.roundabout = junction == "roundabout";

  switch (CarAccessOf(tags)) {
    case CarAccess::kClosed:
      a.nonMotor = true;
      break;
    case CarAccess::kDestination:
      a.destinationOnly = true;
      break;
    default:
      break;
  }
  // Comes after the access switch so that it overrides it: a footway with
  // motor_vehicle=destination still ends up closed to cars and without destinationOnly.
  if (a.roadClass == RoadClass::kPedestrian) {
    a.nonMotor = true;
    a.destinationOnly = false;
  }
  a.motorOnly = a.roadClass == RoadClass::kMotorway || IsYes(tags.Get("motorroad"));

  // One-way: explicit tags first; motorways, their ramps and roundabouts are one-way unless tagged
  // otherwise.
  const std::string_view oneway = tags.Get("oneway");
  // Direction is implied only when oneway is empty. A motorway tagged oneway=no therefore stays
  // open both ways, and motorway_link is covered because it has the motorway class.
  OneWay dir = OneWay::kNo;
  if (IsYes(oneway)) {
    dir = OneWay::kForward;
  } else if (oneway == "-1" || oneway == "reverse") {
    dir = OneWay::kBackward;
  } else if (oneway.empty() &&
             (a.roadClass == RoadClass::kMotorway || tags.Get("junction") == "roundabout")) {
    dir = OneWay::kForward;
  }
  a.oneWay = dir != OneWay::kNo;
  // A backward one-way road still has oneWay set; reversed alone tells the caller that the points
  // run against the traffic.
  reversed = dir == OneWay::kBackward;
  out = a;
  return true;
}

namespace {

struct PoiTag {
  std::string_view key;
  std::string_view value;  // empty: any value of the key
  std::uint16_t code;
};

// Looked up in order: the first entry that matches decides.
constexpr PoiTag kPoiTags[] = {
    {"amenity", "fuel", 1},          {"amenity", "parking", 2},        {"amenity", "restaurant", 3},
    {"amenity", "fast_food", 4},     {"amenity", "cafe", 5},           {"amenity", "pub", 6},
    {"amenity", "bar", 6},           {"amenity", "biergarten", 6},     {"amenity", "nightclub", 6},
    {"amenity", "hospital", 9},      {"amenity", "clinic", 9},         {"amenity", "doctors", 10},
    {"amenity", "dentist", 10},      {"amenity", "pharmacy", 11},      {"amenity", "police", 12},
    {"amenity", "fire_station", 13}, {"amenity", "post_office", 14},   {"amenity", "bank", 15},
    {"amenity", "atm", 15},          {"amenity", "bureau_de_change", 15}, {"amenity", "school", 16},
    {"amenity", "kindergarten", 16}, {"amenity", "college", 17},       {"amenity", "university", 17},
    {"amenity", "place_of_worship", 18}, {"amenity", "theatre", 19},   {"amenity", "cinema", 19},
    {"amenity", "arts_centre", 19},  {"amenity", "library", 19},       {"amenity", "townhall", 20},
    {"amenity", "courthouse", 20},   {"amenity", "community_centre", 20}, {"amenity", "car_wash", 23},
    {"amenity", "car_rental", 23},   {"amenity", "car_sharing", 23},   {"amenity", "charging_station", 23},
    {"amenity", "bus_station", 28},  {"amenity", "toilets", 29},       {"amenity", "taxi", 30},
    {"shop", "supermarket", 24},     {"shop", "convenience", 24},      {"shop", "bakery", 25},
    {"shop", "car", 23},             {"shop", "car_repair", 23},       {"shop", "tyres", 23},
    {"shop", "", 26},                {"tourism", "hotel", 7},          {"tourism", "motel", 7},
    {"tourism", "guest_house", 7},   {"tourism", "hostel", 7},         {"tourism", "apartment", 7},
    {"tourism", "chalet", 7},        {"tourism", "camp_site", 8},      {"tourism", "caravan_site", 8},
    {"tourism", "museum", 19},       {"tourism", "gallery", 19},       {"tourism", "attraction", 21},
    {"tourism", "viewpoint", 21},    {"tourism", "artwork", 21},       {"tourism", "information", 22},
    {"railway", "station", 27},      {"railway", "halt", 27},
};

}  // namespace

// Built on the first call and shared by later ones. It has a name for each code that kPoiTags
// uses, so a new code there wants an entry here too.
const std::vector<PoiCategory>& PoiCategories() {
  static const std::vector<PoiCategory> kCategories = {
      {1, "fuel station"},       {2, "parking"},          {3, "restaurant"},       {4, "fast food"},
      {5, "cafe"},               {6, "bar or pub"},       {7, "accommodation"},    {8, "camping"},
      {9, "hospital"},           {10, "doctor"},          {11, "pharmacy"},        {12, "police"},
      {13, "fire station"},      {14, "post office"},     {15, "bank or cash"},    {16, "school"},
      {17, "college"},           {18, "place of worship"}, {19, "culture"},        {20, "public building"},
      {21, "sight"},             {22, "tourist information"}, {23, "car services"}, {24, "supermarket"},
      {25, "bakery"},            {26, "shop"},            {27, "railway station"}, {28, "bus station"},
      {29, "toilets"},           {30, "taxi"},            {kPoiCategoryPostcode, "postcode (reserved)"},
  };
  return kCategories;
}

std::uint16_t PoiCategoryOf(const OsmTags& tags) {
  // The table order ranks the tags, not the order on the object: a hotel that is also tagged
  // amenity=restaurant becomes 3, as the amenity entries come before tourism. The catch-all shop
  // entry has to follow the specific shops, or a bakery would get 26 instead of 25.
  for (const PoiTag& t : kPoiTags) {
    const std::string_view v = tags.Get(t.key);
    // Without this check the catch-all entry would match objects that have no shop tag at all,
    // because an empty value is neither "no" nor "vacant".
    if (v.empty()) continue;
    if (t.value.empty() ? (v != "no" && v != "vacant") : v == t.value) return t.code;
  }
  return 0;
}

// Water is tested before forest and forest before built-up land, so an object with natural=water
// and landuse=residential is water. style is left untouched when the result is false.
bool AreaStyleOf(const OsmTags& tags, AreaStyle& style) {
  const std::string_view natural = tags.Get("natural"), landuse = tags.Get("landuse");
  if (natural == "water" || tags.Get("waterway") == "riverbank" || landuse == "reservoir" || landuse == "basin") {
    style = AreaStyle::kWater;
    return true;
  }
  if (landuse == "forest" || natural == "wood") {
    style = AreaStyle::kForest;
    return true;
  }
  if (landuse == "residential" || landuse == "commercial" || landuse == "industrial" || landuse == "retail") {
    style = AreaStyle::kBuiltUp;
    return true;
  }
  return false;
}

std::uint8_t CountryNumberOfIso(std::string_view iso2) {
  struct Iso {
    // Two letters and the terminating zero of the literal.
    char code[3];
    std::uint8_t number;
  };
  // Several codes may share a number, as RS, ME and CS share 81, so a number cannot be turned back
  // into one code. Numbers must fit in 8 bits.
  static constexpr Iso kCountries[] = {
      {"DE", 49}, {"BE", 32}, {"DK", 45}, {"FR", 33}, {"GB", 44}, {"IT", 39}, {"LU", 52}, {"NL", 31},
      {"AT", 43}, {"CH", 41}, {"AD", 62}, {"MC", 93}, {"SM", 7},  {"VA", 96}, {"LI", 75}, {"PT", 51},
      {"ES", 34}, {"FI", 58}, {"SE", 46}, {"NO", 47}, {"CZ", 1},  {"SK", 2},  {"ZA", 27}, {"GR", 30},
      {"IE", 53}, {"HU", 36}, {"PL", 48}, {"LT", 14}, {"LV", 13}, {"HR", 85}, {"BA", 87}, {"SI", 86},
      {"BG", 59}, {"EE", 11}, {"RO", 40}, {"GI", 50}, {"AL", 55}, {"RS", 81}, {"ME", 81}, {"CS", 81},
      {"MK", 89}, {"TR", 90}, {"US", 100}, {"CA", 200}, {"PR", 10}, {"VI", 102}, {"RU", 16}, {"AU", 210},
      {"HK", 211}, {"TW", 212}, {"MX", 201}, {"SG", 65}, {"QA", 213}, {"MY", 60}, {"SA", 214}, {"BH", 215},
      {"OM", 216}, {"AE", 217}, {"KW", 218}, {"BR", 202},
  };
  if (iso2.size() != 2) return 0;
  // toupper is undefined for negative values, which a char above 127 may have; hence the cast to
  // unsigned char.
  const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(iso2[0])));
  const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(iso2[1])));
  for (const Iso& c : kCountries) {
    if (c.code[0] == a && c.code[1] == b) return c.number;
  }
  return 0;
}

std::uint8_t RoadNumberClass(std::uint8_t country, std::string_view number) {
  constexpr std::uint8_t kOther = 2;
  // Only the first character is compared, and only in upper case: "B96" in country 49 gives 3,
  // while "b96" or a B96 elsewhere gives 2.
  if (country != 49 || number.empty()) return kOther;
  switch (number.front()) {
    case 'A':
      return 2;
    case 'B':
      return 3;
    case 'L':
      return 4;
    case 'K':
      return 5;
    default:
      return kOther;
  }
}

// For example "+49 (0)30/123.45; 99" becomes "+49 (0)30 123 45": the part from the semicolon on is
// cut, and the slash and the dot become blanks.
std::string PhoneForMap(std::string_view value) {
  const std::size_t semicolon = value.find(';');
  if (semicolon != std::string_view::npos) value = value.substr(0, semicolon);
  std::string out;
  bool digit = false;
  for (char c : value) {
    if (c >= '0' && c <= '9') {
      digit = true;
      out.push_back(c);
    } else if (c == '(' || c == ')' || c == '+' || c == '-') {
      out.push_back(c);
    } else if (c == ' ' || c == '/' || c == '.') {
      // Adds no blank at the start or after another one, so "Tel. 12" yields "12": the letters are
      // dropped and the separators before the first digit leave nothing behind.
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // Guards against values such as "-" or "()", whose characters are all allowed but hold no
  // number.
  return digit ? out : std::string();
}
