// The map view's catalogues as the host of the navigation engine sees them: the files it reads
// at each start of the engine (the road icons, then the POI categories and the traffic event
// types of their own files) and empties at each stop, and the road number shields they give.
// The program hands them in together with the icon registry they fill (app/ comes before the map
// view, which implements them).
#pragma once

class PoiCategoryTree;
class RoadIconSet;

class MapCatalogues {
 public:
  virtual ~MapCatalogues() = default;
  // Reads the files into the catalogues; what a missing or broken file lacks stays empty.
  virtual void Load() = 0;
  // Empties what the engine's stop empties (the road number shields and the POI types).
  virtual void Clear() = 0;
  // Deletes every icon of the registry (the program's end; nothing may draw them any more).
  virtual void ClearIcons() = 0;
  // The shields of the road icon file, empty until loaded; it exists as long as the catalogues.
  virtual RoadIconSet* GetRoadIconSet() = 0;
  // The POI categories the screens walk, empty until loaded; null when the catalogues have none.
  virtual PoiCategoryTree* GetPoiCategoryTree() { return nullptr; }
};
