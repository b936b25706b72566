// The search data of a map region file, reached as a user reaches them: an address typed through
// the address input on a real route point resolver over the file. Each level takes the first
// character the input offers next, three times over, lists its first items and chooses the first
// for the level below; then a house number is set and its items listed: name indexes, city and
// street records and house-number runs are read as the map holds them.
//
// Input: the first byte chooses the map. 0: the place map (country, city and street levels), 1:
// the street map (street level of its places, then house numbers), each damaged by the patches
// that follow (fuzz/MapPatches.h); 2: the rest of the input is the map file itself.
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/MapPatches.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/AddressInput.h"
#include "support/InputOnResolver.h"
#include "support/MapServerFixture.h"
#include "support/NameIndexMaps.h"
#include "support/StreetPlaceMap.h"

namespace {

const std::map<int, std::string> kCountries = {{33, "FRANCE"}, {41, "SCHWEIZ"}, {43, "\xD6STERREICH"},
                                               {49, "DEUTSCHLAND"}, {75, "LIECHTENSTEIN"}};

// Types up to three offered characters on the current level and chooses its first item; false
// when the input stops answering or nothing is left.
bool TypeAndChoose(InputOnResolver& env, DestinationList& chosen) {
  for (int i = 0; i < 3; ++i) {
    std::vector<std::uint8_t> next;
    if (env.input->GetNextChars(next) != 0 || next.empty()) break;
    if (!env.Edit(env.input->TypeChar(next.front()))) return false;
  }
  DestinationList items;
  if (!env.Fetch(items, 0, 3) || items.GetCount() == 0) return false;
  chosen.RemoveAll();
  chosen.AddCopy(*items.GetAt(0));
  return true;
}

bool Level(InputOnResolver& env, int level, DestinationList& chosen) {
  DestinationList context;
  context.AssignFrom(chosen);
  if (env.input->SelectLevel(level, level == 0 ? nullptr : &context) != 0) return false;
  if (!env.Edit(env.input->SetLevelText(""))) return false;
  return TypeAndChoose(env, chosen);
}

}  // namespace

int FuzzMapSearch(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::uint8_t> map;
  if (data[0] % 3 == 2) {
    map.assign(data + 1, data + size);
  } else {
    // Written once: an input costs a copy of the map.
    static const std::vector<std::uint8_t> placeMap = BuildPlaceMap(49);
    static const std::vector<std::uint8_t> streetMap = StreetPlaceMap::Build();
    map = data[0] % 3 == 0 ? placeMap : streetMap;
    ApplyMapPatches(map, data + 1, size - 1);
  }
  ServerHarness harness({map});
  InputOnResolver env(harness);
  if (!env.IsReady()) return 0;
  env.input->SetLevelOption(0, kCountries);
  DestinationList chosen;
  if (data[0] % 3 == 1) {
    // The street map's places as the city level gives them.
    chosen.AddCopy(StreetPlaceMap::Place(20, 0, {0, 1, 2}));
    chosen.AddCopy(StreetPlaceMap::Place(22, 0, {0}));
  } else if (!Level(env, 0, chosen) || !Level(env, 3, chosen)) {
    return 0;
  }
  if (!Level(env, 4, chosen)) return 0;
  DestinationList context;
  context.AssignFrom(chosen);
  DestinationList numbers;
  if (env.input->SelectLevel(7, &context) == 0 && env.Edit(env.input->SetLevelText("3"))) env.Fetch(numbers, 0, 20);
  return 0;
}
