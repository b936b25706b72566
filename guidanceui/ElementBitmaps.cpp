/*
 * Builds bitmap references and offsets from an element's skin properties. Every picture goes
 * through Reference, which turns a missing text, factory, node or bitmap into null, so the loaders
 * need only one test. The leg count read in the constructor bounds the lists and offsets, with -1
 * for no bound. Lists belong to the caller, while named pictures stay owned by this object.
 */
#include "guidanceui/ElementBitmaps.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "skin/BitmapReference.h"
#include "skin/PropertyValues.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinElement.h"
#include "skin/SkinNode.h"

namespace {

// The two numbers of "x,y[,...]"; false with fewer than two fields.
bool ParseOffset(const char* text, SkinPoint& point) {
  const char* comma = std::strchr(text, ',');
  if (comma == nullptr) return false;
  // Reading stops at the first character that is no digit, so "12,-4,9" gives 12 and -4; a field
  // without a number reads as 0.
  point = {std::atoi(text), std::atoi(comma + 1)};
  return true;
}

}  // namespace

ElementBitmaps::ElementBitmaps(SkinElement& element) : element_(element) {
  if (const char* legs = element.GetProperty("NumberOfLegs")) legs_ = std::atoi(legs);
}

ElementBitmaps::~ElementBitmaps() {
  const char* key = nullptr;
  void* value = nullptr;
  // The map holds untyped pointers and cannot delete the pictures itself. GetNext fills in the
  // pair and tells whether more follow, so the last pair is deleted before the loop ends.
  if (named_.BeginIteration()) {
    bool more = true;
    while (more) {
      more = named_.GetNext(key, value);
      delete static_cast<BitmapReference*>(value);
    }
  }
  named_.RemoveAll();
}

std::unique_ptr<BitmapReference> ElementBitmaps::Reference(const char* text) const {
  SkinDrawingFactory* factory = SkinDrawingFactory::Get();
  SkinNode* node = element_.GetNode();
  if (text == nullptr || factory == nullptr || node == nullptr) return nullptr;
  bool hasColour = false;
  std::unique_ptr<BitmapReference> reference(factory->CreateBitmapReference(text, node->bitmaps, hasColour));
  if (reference == nullptr || reference->GetBitmapId() <= 0) return nullptr;
  return reference;
}

ElementBitmaps::List ElementBitmaps::LoadList(const char* property) const {
  List list;
  if (const char* strip = element_.GetProperty(property)) {
    // Without NumberOfLegs there is no count of tiles: nothing is cut.
    for (int i = 0; i < legs_; ++i) {
      // Every tile needs its own reference, because the source position is set on the reference.
      std::unique_ptr<BitmapReference> tile = Reference(strip);
      if (tile == nullptr) continue;
      const SkinRect& source = tile->GetSource();
      // With a height of 30 the tiles start at y 0, 30 and 60.
      tile->SetSourcePosition(source.x1, i * source.Height());
      list.push_back(std::move(tile));
    }
    return list;
  }
  for (int i = 1; legs_ < 0 || i - 1 < legs_; ++i) {
    const std::string name = property + std::to_string(i);
    std::unique_ptr<BitmapReference> entry = Reference(element_.GetProperty(name.c_str()));
    // A gap ends the list, so entry i is always the picture numbered i + 1.
    if (entry == nullptr) break;
    list.push_back(std::move(entry));
  }
  return list;
}

void ElementBitmaps::LoadNamed(const char* property) {
  void* existing = nullptr;
  // The first picture of a name stays; storing a second one would lose the only pointer to the
  // first.
  if (named_.Lookup(property, existing)) return;
  std::unique_ptr<BitmapReference> picture = Reference(element_.GetProperty(property));
  if (picture != nullptr) named_[property] = picture.release();
}

BitmapReference* ElementBitmaps::Named(const char* property) const {
  void* value = nullptr;
  return named_.Lookup(property, value) ? static_cast<BitmapReference*>(value) : nullptr;
}

std::vector<SkinPoint> ElementBitmaps::LoadOffsets(const char* property) const {
  std::vector<SkinPoint> offsets;
  SkinPoint point;
  const char* one = element_.GetProperty(property);
  if (one != nullptr && ParseOffset(one, point)) {
    // A single offset needs a leg count to be repeated: without one the result is empty, and the
    // numbered properties are not tried.
    if (legs_ > 0) offsets.assign(static_cast<std::size_t>(legs_), point);
    return offsets;
  }
  for (int i = 1; legs_ < 0 || i - 1 < legs_; ++i) {
    const std::string name = property + std::to_string(i);
    const char* text = element_.GetProperty(name.c_str());
    if (text == nullptr || !ParseOffset(text, point)) break;
    offsets.push_back(point);
  }
  return offsets;
}

void ElementBitmaps::ReadColour(SkinElement& element, const char* property, Colour& colour) {
  // Parsed into a local first, so a text that fails halfway cannot change the caller's default.
  Colour parsed;
  if (ParseColor(element.GetProperty(property), parsed)) colour = parsed;
}
