// The skin bitmaps of a guidance element that draws from pictures: lists indexed by leg or
// direction, single pictures by property name and drawing offsets by leg. All are read once,
// when the element is built, from its skin properties over the frame's bitmaps.
//
// A list property P is either a strip, P itself, cut into NumberOfLegs tiles of the text's
// height (tile i at y = i x h, whatever y the text gives), or a numbered list P1, P2, ... that
// ends at the first number that is absent or names no bitmap. A strip without NumberOfLegs loads
// no tile.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Colour.h"
#include "foundation/HashMap.h"
#include "skin/SkinPen.h"

class BitmapReference;
class SkinElement;

class ElementBitmaps {
 public:
  using List = std::vector<std::unique_ptr<BitmapReference>>;

  // Reads NumberOfLegs of the element.
  explicit ElementBitmaps(SkinElement& element);
  ~ElementBitmaps();
  ElementBitmaps(const ElementBitmaps&) = delete;
  ElementBitmaps& operator=(const ElementBitmaps&) = delete;

  // -1 when the element has none.
  int GetNumberOfLegs() const { return legs_; }

  List LoadList(const char* property) const;
  // Keeps the picture of the property when it is present and its bitmap found. The name is kept
  // as given: a text that lives as long as this object, as the property names' literals do.
  void LoadNamed(const char* property);
  // Null when the picture was not loaded.
  BitmapReference* Named(const char* property) const;
  // One offset "x,y" for every leg, or numbered offsets P1, P2, ... that end at the first one
  // absent or without two numbers.
  std::vector<SkinPoint> LoadOffsets(const char* property) const;

  // The colour of a property "r,g,b[,a]"; an absent text or one that does not parse leaves it.
  static void ReadColour(SkinElement& element, const char* property, Colour& colour);

 private:
  std::unique_ptr<BitmapReference> Reference(const char* text) const;

  SkinElement& element_;
  int legs_ = -1;
  StringMap named_{0, 10};  // property name to its BitmapReference, owned
};
