// The road icon file "roadicon\roadicons.ri" beside the skin: which skin bitmaps serve as the
// background of road numbers per road number key and number length, where the number goes, and
// its colours and font. Loading reads the file into the road icon set and registers each
// bitmap, made from the skin as a NamedSkinBitmap, in the icon registry.
//
// The file is 8-bit XML. Looked at are "roadicon" (id: the key) holding "bitmap" (id: a bitmap
// reference text of the skin) with "bitmaprect", "textrect" (left, top, right, bottom;
// numberOfCharacters) and "transparentcolor", and "textcolor", "textbgcolor" (r, g, b, a) and
// "font" (id) inside or outside its bitmaps. Everything else is ignored; elements in the wrong
// place are dropped, and what was read before a malformed part stays.
#pragma once

#include "mapview/RoadIconDefinitions.h"

class IconRegistryImpl;
class SkinManager;
class StreamReader;

class RoadIconFile {
 public:
  // The file's name, found among the skin's folders.
  static constexpr const char* kFileName = "roadicon\\roadicons.ri";
  // The reader's ring buffer.
  static constexpr unsigned kBufferBytes = 1024;

  // The registry takes the icons; the skin manager makes the bitmaps (null: none, so every
  // variant is without icon).
  RoadIconFile(IconRegistryImpl* registry, SkinManager* skins) : registry_(registry), skins_(skins) {}
  RoadIconFile(const RoadIconFile&) = delete;
  RoadIconFile& operator=(const RoadIconFile&) = delete;

  // Empties the set and reads the file into it; false when the file does not open (the set stays
  // empty). Icons of an earlier load stay registered.
  bool Load();
  // Reads a file's bytes into the set (without emptying it first); true when the XML failed.
  bool Parse(StreamReader* source);
  // Deletes every definition.
  void Clear() { set_.Clear(); }
  RoadIconSetImpl* GetRoadIconSet() { return &set_; }
  void SetSkinManager(SkinManager* skins) { skins_ = skins; }

 private:
  class ContentHandler;

  RoadIconSetImpl set_;
  IconRegistryImpl* registry_;
  SkinManager* skins_;
};
