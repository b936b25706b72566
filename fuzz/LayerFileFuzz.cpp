// The map layer files of a skin as the engine's host reads them at each start: the POI category
// file (poi\poi.pc) and the traffic event type file (tti\tti.te), each parsed from the input in
// pieces as the file reader hands them out, without a skin (no icons), then used as the program
// uses them: every type looked up by its codes; each search tree's nodes listed as the screens
// list them, and the nodes a user may take (the tree's top, and the first and last of each list)
// with their path found back and their types collected; every event type by position, as the
// engine's workers ask them, and by the walk. A table whose look-ups may compare more keys than
// its defence allows is a fault of its own.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/PiecewiseReader.h"
#include "mapview/ByteBlob.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/PoiLayerManager.h"
#include "mapview/TtiLayerManager.h"

namespace {

volatile std::size_t g_touched = 0;

// The most keys one look-up of a type, a code or an event code compares, whatever the file chose:
// a chain of a growing map holds at most 32 keys, and an indexed map's tree of 32-bit keys is at
// most 64 deep.
constexpr int kMostComparisons = 64;

void Touch(const char* text) {
  if (text != nullptr) g_touched = g_touched + std::strlen(text);
}

// A node the user takes: its path is kept and found back, and its types are what the search asks.
void Take(PoiCategoryTree& tree, const PoiCategoryNode* node) {
  if (node == nullptr) return;
  ByteBlob path;
  node->BuildPath(path);
  tree.FindByPath(path);
  PoiTypeRangeList ranges;
  node->CollectTypeRanges(ranges);
}

// A node's children listed as a screen lists them, the first and the last taken, and their own
// lists in turn, to a bounded depth (the file may nest deeply). Taking every node would cost the
// square of a list's length (each path is found back among its siblings), which the program never
// does.
void WalkNode(PoiCategoryTree& tree, const PoiCategoryNode* node, int depth) {
  if (node == nullptr || depth > 64) return;
  if (const PoiCategoryItem* item = node->GetCategoryItem()) Touch(item->GetText());
  const std::int32_t count = node->GetChildCount();
  if (count > 0) {
    Take(tree, node->GetChild(0));
    if (count > 1) Take(tree, node->GetChild(count - 1));
  }
  for (std::int32_t i = 0; i < count; ++i) WalkNode(tree, node->GetChild(i), depth + 1);
}

}  // namespace

int FuzzPoiCategoryFile(const std::uint8_t* data, std::size_t size) {
  IconRegistryImpl registry;
  PoiLayerManager manager(&registry, nullptr);
  ScriptedReader input = PiecewiseReader(data, size);
  manager.Parse(&input);
  PoiTypeTable& types = manager.GetTypeTable();
  if (types.GetWorstLookup() > kMostComparisons) std::abort();
  for (std::int32_t i = 0; i < types.GetCount(); ++i) {
    const PoiType* type = types.GetTypeAt(i);
    if (type == nullptr) continue;
    Touch(type->GetName());
    for (const PoiKey& key : type->GetCodes()) types.FindByCode(key.code, 0);
    if (type->GetId().has_value()) types.FindById(*type->GetId());
  }
  PoiCategoryTree& tree = manager.GetTree();
  std::vector<std::int32_t> searchTypes;
  tree.FillList(searchTypes);
  for (std::int32_t searchType : searchTypes) {
    const PoiCategoryNode* top = tree.FindCategory(searchType);
    Take(tree, top);
    WalkNode(tree, top, 0);
  }
  manager.Clear();
  return 0;
}

int FuzzTrafficEventTypeFile(const std::uint8_t* data, std::size_t size) {
  IconRegistryImpl registry;
  TtiLayerManager manager(&registry, nullptr);
  ScriptedReader input = PiecewiseReader(data, size);
  manager.Parse(&input);
  if (manager.GetWorstLookup() > kMostComparisons) std::abort();
  for (std::int32_t i = 0; i < manager.GetCount(); ++i) {
    const TtiEventType* type = manager.GetEventTypeAt(i);
    if (type == nullptr) continue;
    Touch(type->GetAudio());
    g_touched = g_touched + type->GetLevelValues().size() + static_cast<std::size_t>(type->GetPriority());
  }
  std::int32_t code = 0;
  const TtiEventTypeInfo* info = nullptr;
  for (bool more = manager.StartIteration(); more;) {
    info = nullptr;
    more = manager.Next(code, info);
    if (info != nullptr) {
      Touch(info->GetAudio());
      manager.FindEventType(code);
    }
  }
  manager.Clear();
  return 0;
}
