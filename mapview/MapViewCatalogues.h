// The map view's catalogues of the navigation engine: the icon registry and the road icon file
// read from the skin (the POI categories and the traffic event types join them). They exist
// empty from creation, so the engine can be made with them, and fill at each start.
#pragma once

#include "app/MapCatalogues.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/RoadIconFile.h"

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

 private:
  SkinManager* skins_;
  // The registry outlives the definitions that name its icons.
  IconRegistryImpl icons_;
  RoadIconFile roadIcons_;
};
