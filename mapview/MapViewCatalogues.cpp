#include "mapview/MapViewCatalogues.h"

#include "foundation/SkinManager.h"

MapViewCatalogues::MapViewCatalogues(SkinManager* skins) : skins_(skins), roadIcons_(&icons_, skins) {}

void MapViewCatalogues::Load() {
  roadIcons_.SetSkinManager(skins_ != nullptr ? skins_ : SkinManager::Instance());
  roadIcons_.Load();
}

void MapViewCatalogues::Clear() { roadIcons_.Clear(); }
