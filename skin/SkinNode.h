// The description of one element (or, as SkinFormNode, of a whole form) as the skin file loader
// builds it: every property of the element's block as texts, in file order, plus the common
// properties already parsed into fields. The texts are borrowed from the loader's text storage and
// live as long as the loader; the node never frees them.
#pragma once

#include <vector>

#include "foundation/Colour.h"
#include "skin/SkinRect.h"

class BitmapList;

struct SkinProperty {
  const char* name;
  const char* value;
};

class SkinNode {
 public:
  explicit SkinNode(BitmapList* bitmapList) : bitmaps(bitmapList) {}
  SkinNode(const SkinNode&) = delete;
  SkinNode& operator=(const SkinNode&) = delete;
  virtual ~SkinNode() = default;

  virtual bool IsFormNode() const { return false; }

  // Appends a property; a name may occur more than once.
  void AddProperty(const char* propertyName, const char* value);
  // The value of the first property of that name (compared ignoring case); the empty text, never
  // null, when there is none. Callers treat the empty text as absent.
  const char* GetProperty(const char* propertyName) const;
  // Replaces the value of the first property of that name; false (nothing added) when there is none.
  bool ReplaceProperty(const char* propertyName, const char* value);

  void SetName(const char* text) { name = text; }
  void SetText(const char* value) { text = value; }

  const std::vector<SkinProperty>& GetProperties() const { return properties_; }

  // Common properties; the loader fills them as it adds each entry.
  const char* name = nullptr;
  int id = -1;
  int identification = 0;  // "identification": 1 "rect", 2 "touchcolor"
  bool enabled = true;
  bool visible = true;
  bool hasRect = false;
  SkinRect rect;  // "coordinates"
  bool hasTouchRect = false;
  SkinRect touchRect;  // "touchcoordinates"
  const char* text = nullptr;
  bool hasTextRect = false;
  SkinRect textRect;  // "textcoordinates"
  int groupId = -1;
  int hAlign = 1;  // 1 left, 2 center, 4 right
  int vAlign = 8;  // 8 top, 16 center, 32 bottom
  int bgMode = 2;  // 1 opaque, 2 transparent, 3 selected
  int font = -1;
  BitmapList* bitmaps;  // the frame's bitmap list, for bitmap references
  Colour colRef;
  Colour textColour;
  Colour backgroundColour;

 private:
  std::vector<SkinProperty> properties_;
};
