// The map view's catalogues of the navigation engine: the icon registry, the road icon file, the
// traffic event types and the POI categories read from the skin. They exist empty from creation,
// so the engine can be made with them, and fill at each start.
#pragma once

#include "app/MapCatalogues.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/PoiLayerManager.h"
#include "mapview/RoadIconFile.h"
#include "mapview/TtiLayerManager.h"

class SkinManager;

class MapViewCatalogues : public MapCatalogues {
 public:
  // The skin the bitmaps come from; null: the application's skin manager at each load.
  explicit MapViewCatalogues(SkinManager* skins = nullptr);
  MapViewCatalogues(const MapViewCatalogues&) = delete;
  MapViewCatalogues& operator=(const MapViewCatalogues&) = delete;

  void Load() override;
  void Clear() override;
  void ClearIcons() override { icons_.Clear(); }
  RoadIconSet* GetRoadIconSet() override { return roadIcons_.GetRoadIconSet(); }

  IconRegistryImpl* GetIconRegistry() { return &icons_; }
  RoadIconFile& GetRoadIconFile() { return roadIcons_; }
  // The traffic event types; an engine stop keeps them, the next start reads them afresh.
  TtiLayerManager* GetTtiLayerManager() { return &ttiEvents_; }
  // The POI types and categories; an engine stop empties them.
  PoiLayerManager* GetPoiLayerManager() { return &poiCategories_; }
  PoiCategoryTree* GetPoiCategoryTree() override { return &poiCategories_.GetTree(); }

 private:
  SkinManager* skins_;
  // The registry outlives the definitions that name its icons.
  IconRegistryImpl icons_;
  RoadIconFile roadIcons_;
  TtiLayerManager ttiEvents_;
  PoiLayerManager poiCategories_;
};
