// The POI model of the file "poi\poi.pc" beside the skin: the POI types the engine draws and finds
// POIs with, and the categories and search trees the screens offer. The host of the engine reads
// it at each start, before the engine runs, and empties it at each stop. The bitmaps a reading
// registers stay in the icon registry until the program clears it.
#pragma once

#include "mapview/PoiCategoryTree.h"

class IconRegistryImpl;
class SkinManager;
class StreamReader;

class PoiLayerManager {
 public:
  static constexpr const char* kFileName = "poi\\poi.pc";
  // The reader's ring buffer.
  static constexpr unsigned kBufferBytes = 1024;

  // The registry takes the icons; the skin manager makes the bitmaps (null: no icons).
  PoiLayerManager(IconRegistryImpl* registry, SkinManager* skins) : registry_(registry), skins_(skins) {}
  PoiLayerManager(const PoiLayerManager&) = delete;
  PoiLayerManager& operator=(const PoiLayerManager&) = delete;
  virtual ~PoiLayerManager() { Clear(); }

  // Empties the model and reads the file into it; a missing file leaves it empty, a broken one,
  // or one that needs more memory than the device has, keeps what was read before the break.
  void Load();
  // Reads a file's bytes into the model (without emptying it first); true after an XML error.
  bool Parse(StreamReader* source);
  // Deletes the types, the trees and the items. Types handed out before are no longer valid.
  void Clear() { tree_.Clear(); }
  void Unload() { Clear(); }

  PoiCategoryTree& GetTree() { return tree_; }
  PoiTypeTable& GetTypeTable() { return tree_.GetTypeTable(); }
  void SetSkinManager(SkinManager* skins) { skins_ = skins; }

 private:
  IconRegistryImpl* registry_;
  SkinManager* skins_;
  PoiCategoryTree tree_;
};
