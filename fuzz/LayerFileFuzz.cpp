// The map layer files of a skin as the engine's host reads them at each start: the POI category
// file (poi\poi.pc) and the traffic event type file (tti\tti.te), each parsed from the input in
// pieces as the file reader hands them out, without a skin (no icons), then walked as the screens
// and the engine walk them: every type, every search tree with its paths, look-ups by code. A
// table whose look-ups may compare more keys than its defence allows is a fault of its own.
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

// A node, its path found back, and its children, to a bounded depth (the file may nest deeply).
void WalkNode(PoiCategoryTree& tree, const PoiCategoryNode* node, int depth) {
  if (node == nullptr || depth > 64) return;
  ByteBlob path;
  node->BuildPath(path);
  tree.FindByPath(path);
  PoiTypeRangeList ranges;
  node->CollectTypeRanges(ranges);
  if (const PoiCategoryItem* item = node->GetCategoryItem()) Touch(item->GetText());
  for (std::int32_t i = 0; i < node->GetChildCount(); ++i) WalkNode(tree, node->GetChild(i), depth + 1);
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
  for (std::int32_t searchType : searchTypes) WalkNode(tree, tree.FindCategory(searchType), 0);
  manager.Clear();
  return 0;
}

int FuzzTrafficEventTypeFile(const std::uint8_t* data, std::size_t size) {
  IconRegistryImpl registry;
  TtiLayerManager manager(&registry, nullptr);
  ScriptedReader input = PiecewiseReader(data, size);
  manager.Parse(&input);
  if (manager.GetWorstLookup() > kMostComparisons) std::abort();
  // By position the map walks from its start each time: the first few are enough.
  for (std::int32_t i = 0; i < manager.GetCount() && i < 16; ++i) {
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
