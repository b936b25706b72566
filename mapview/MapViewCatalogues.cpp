/*
 * Loads road icons, traffic event types and POI categories in that order from the given skin
 * manager, or the current one, while Clear empties the icons and categories but leaves the event
 * types.
 */
#include "mapview/MapViewCatalogues.h"

#include "foundation/SkinManager.h"

MapViewCatalogues::MapViewCatalogues(SkinManager* skins) : skins_(skins), roadIcons_(&icons_, skins), ttiEvents_(&icons_, skins), poiCategories_(&icons_, skins) {}

void MapViewCatalogues::Load() {
  SkinManager* skins = skins_ != nullptr ? skins_ : SkinManager::Instance();
  roadIcons_.SetSkinManager(skins);
  roadIcons_.Load();
  // The event types' icons take their ids after the shields'.
  ttiEvents_.SetSkinManager(skins);
  ttiEvents_.Load();
  poiCategories_.SetSkinManager(skins);
  poiCategories_.Load();
}

void MapViewCatalogues::Clear() {
  roadIcons_.Clear();
  poiCategories_.Unload();
}
