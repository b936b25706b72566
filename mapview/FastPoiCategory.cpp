/*
 * Keeps the quick search's category in the settings as a path of bytes and turns that path back
 * into a tree node. Saving builds the path from a node; reading passes the stored bytes to
 * FindByPath.
 */
#include "mapview/FastPoiCategory.h"

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "foundation/SettingsStore.h"
#include "mapview/PoiCategoryTree.h"

namespace {

// Built at the first call, so it does not depend on the order in which global objects are
// initialised.
const String& Section() {
  static const String section(u"CommonSettings");
  return section;
}

const String& Value() {
  static const String value(u"FastPoiAmbitSearchCategory");
  return value;
}

}  // namespace

PoiCategoryNode* GetFastPoiAmbitSearchCategory(NavigationComponent* navigation, SettingsStore* settings) {
  NavEngineHost* host = navigation != nullptr ? navigation->GetEngineHost() : nullptr;
  MapCatalogues* catalogues = host != nullptr ? host->GetMapCatalogues() : nullptr;
  PoiCategoryTree* tree = catalogues != nullptr ? catalogues->GetPoiCategoryTree() : nullptr;
  if (tree == nullptr) return nullptr;
  std::uint8_t bytes[kFastPoiCategoryPathBytes];
  std::uint16_t size = 0;
  // A stored path decides the result alone: if it names no node, the caller gets null, not the
  // default group. A failed read or a size of 0 goes on to the default.
  if (settings != nullptr && settings->ReadBinary(Section(), Value(), bytes, sizeof bytes, size) && size > 0) {
    ByteBlob path;
    path.Assign(bytes, size);
    return tree->FindByPath(path);
  }
  PoiCategoryNode* proximity = tree->FindCategory(PoiCategoryTree::kProximitySearch);
  if (proximity == nullptr || !proximity->HasChildren()) return nullptr;
  for (std::int32_t i = 0; i < proximity->GetChildCount(); ++i) {
    if (proximity->GetChild(i)->GetId() == kDefaultFastPoiCategoryId) return proximity->GetChild(i);
  }
  // With group ids 12 and 70 the loop finds no 55 and the group with id 70 is returned;
  // HasChildren was checked above, so the index is not -1.
  return proximity->GetChild(proximity->GetChildCount() - 1);
}

bool SaveFastPoiAmbitSearchCategory(const PoiCategoryNode* node, SettingsStore* settings) {
  if (node == nullptr || settings == nullptr) return false;
  ByteBlob path;
  node->BuildPath(path);
  settings->WriteBinary(Section(), Value(), path.Data(), static_cast<std::uint32_t>(path.Length()));
  return true;
}
