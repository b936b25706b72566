// A POI category tree where the map view's and the settings' code looks for it: in the map
// catalogues of the engine host behind a navigation component. The test owns the host and sets
// `host`; the tree starts empty.
#pragma once

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "mapview/PoiCategoryTree.h"

class PoiTreeCatalogues : public MapCatalogues {
 public:
  void Load() override {}
  void Clear() override {}
  void ClearIcons() override {}
  RoadIconSet* GetRoadIconSet() override { return nullptr; }
  PoiCategoryTree* GetPoiCategoryTree() override { return &tree; }
  PoiCategoryTree tree;
};

class PoiHostNavigation : public NavigationComponent {
 public:
  bool Create(AppCore&) override { return true; }
  void Destroy(AppCore&) override {}
  bool Start(AppCore&) override { return true; }
  NavEngineHost* GetEngineHost() override { return host; }
  PriorityStateTable* GetStatusTable() override { return nullptr; }
  SoundService* GetSoundManager() override { return nullptr; }
  void ClearIconRegistry() override {}
  NavEngineHost* host = nullptr;
};
