/*
 * Turns a skin's text into a drawable part of a bitmap and keeps its source and destination
 * rectangles in step. Parse finds or registers the bitmap, then sets the rectangles and the colour
 * key; the setters change them afterwards. The source and the key are held twice, in the members
 * passed to the canvas and in the bitmap's region, so Parse, the copy constructor, SetSource and
 * SetTransparentColour pass them on to the region.
 */
#include "skin/BitmapReference.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/surface/Surface.h"
#include "skin/BitmapList.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinCanvas.h"

namespace {

constexpr size_t kMaxText = 512;

// Gives at least one item even for empty text, so Parse may read items[0] unchecked. Empty items
// count too: "a,,b" gives three. Text beyond kMaxText characters is ignored.
std::vector<std::string> SplitAtCommas(const char* text) {
  std::vector<std::string> items;
  const std::string whole(text, strnlen(text, kMaxText));
  size_t start = 0;
  while (true) {
    const size_t comma = whole.find(',', start);
    items.push_back(whole.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

// Text without leading digits gives 0, so an empty width item means 0 and not the bitmap's own
// width.
int ToInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

BitmapReference::BitmapReference() = default;

BitmapReference::BitmapReference(const char* text, BitmapList* bitmaps, bool& hasColour)
    : bitmapList_(bitmaps) {
  Parse(text, hasColour);
}

BitmapReference::BitmapReference(const char* text, BitmapList* bitmaps, bool& hasColour, int& result)
    : bitmapList_(bitmaps) {
  result = Parse(text, hasColour);
}

BitmapReference::BitmapReference(const BitmapReference& other)
    : bitmapId_(other.bitmapId_),
      offsetX_(other.offsetX_),
      offsetY_(other.offsetY_),
      bitmapList_(other.bitmapList_),
      transparentColour_(other.transparentColour_),
      source_(other.source_),
      destination_(other.destination_) {
  if (!bitmapList_ || !bitmapId_) return;
  // The bitmap object has a single owner and cannot be shared, so the copy fetches its own and
  // must give the new region the source rectangle and colour key again. If the fetch fails, the
  // copy keeps its id but draws nothing.
  bitmap_.reset(bitmapList_->GetBitmap(bitmapId_));
  if (!bitmap_ || !bitmap_->GetRegion()) return;
  GfxRect region{source_.x1, source_.y1, source_.x2, source_.y2};
  bitmap_->GetRegion()->SetRect(&region);
  if (transparentColour_.set) bitmap_->GetRegion()->SetTransparentColour(&transparentColour_);
}

// Defined here because deleting the bitmap needs the complete SkinBitmap type, which the header
// only declares.
BitmapReference::~BitmapReference() = default;

int BitmapReference::Parse(const char* text, bool& hasColour) {
  hasColour = false;
  if (!text || !bitmapList_) return -1;
  const std::vector<std::string> items = SplitAtCommas(text);
  const int count = static_cast<int>(items.size());
  int id = bitmapList_->FindId(items[0].c_str());
  // Only a value unknown to the list is registered as a file, so sprites naming the same file
  // share one id.
  if (id == 0) id = bitmapList_->AddBitmapFile(items[0].c_str());
  if (id == 0) return -1;
  bitmap_.reset(bitmapList_->GetBitmap(id));
  if (!bitmap_) return -1;
  bitmapId_ = id;
  int x = 0;
  int y = 0;
  // The whole bitmap is the default part; items that are present replace these values one by one.
  int w = bitmap_->GetWidth();
  int h = bitmap_->GetHeight();
  if (count > 1) x = ToInt(items[1]);
  if (count > 2) y = ToInt(items[2]);
  if (count > 3) w = ToInt(items[3]);
  if (count > 4) h = ToInt(items[4]);
  int dx = 0;
  int dy = 0;
  int colourAt = -1;
  // The item count alone decides what follows h. With 8 items, 5 to 7 are the colour and the
  // destination stays at 0, 0; with 10, items 5 and 6 are the destination and 7 to 9 the colour.
  switch (count) {
    case 6:
      dx = ToInt(items[5]);
      break;
    case 7:
    case 9:  // the colour is incomplete and left out
      dx = ToInt(items[5]);
      dy = ToInt(items[6]);
      break;
    case 8:
      colourAt = 5;
      break;
    case 10:
      dx = ToInt(items[5]);
      dy = ToInt(items[6]);
      colourAt = 7;
      break;
    default:
      break;
  }
  GraphicsLib_ImageRegion* region = bitmap_->GetRegion();
  if (colourAt > 0) {
    transparentColour_.SetRgba(static_cast<std::uint8_t>(ToInt(items[colourAt])),
                               static_cast<std::uint8_t>(ToInt(items[colourAt + 1])),
                               static_cast<std::uint8_t>(ToInt(items[colourAt + 2])), 255);
    hasColour = true;
    Surface* surface = bitmap_->GetSurface();
    if (surface && surface->GetFormat() == PixelFormats::kRgb32) {
      // An image with its own alpha channel needs no colour key.
      transparentColour_ = Colour();
      transparentColour_.alpha = 0;
      hasColour = false;
    }
    if (region) region->SetTransparentColour(hasColour ? &transparentColour_ : nullptr);
  }
  // Edges are inclusive, and SkinRect takes both x values first, while GfxRect takes corner by
  // corner. "7,10,20,30,40" gives x 10 to 39 and y 20 to 59, and the destination becomes 0 to 29
  // by 0 to 39.
  source_ = SkinRect{x, x + w - 1, y, y + h - 1}.Normalised();
  if (region) {
    GfxRect rect{source_.x1, source_.y1, source_.x2, source_.y2};
    region->SetRect(&rect);
  }
  destination_ = SkinRect{dx, dx + source_.Width() - 1, dy, dy + source_.Height() - 1};
  return count;
}

void BitmapReference::Draw(SkinCanvas* canvas) {
  if (!canvas || !bitmap_) return;
  // The offset is added only while drawing, so GetPosition and GetDestination report the place
  // without it.
  canvas->DrawBitmapPart(bitmap_.get(), destination_.Shifted(offsetX_, offsetY_), source_, &transparentColour_);
}

void BitmapReference::DrawAlpha(SkinCanvas* canvas) {
  if (!canvas || !bitmap_) return;
  canvas->BlendBitmapPart(bitmap_.get(), destination_.Shifted(offsetX_, offsetY_), source_);
}

void BitmapReference::GetPosition(int& x, int& y) const {
  x = destination_.x1;
  y = destination_.y1;
}

void BitmapReference::SetPosition(int x, int y) {
  destination_ = SkinRect{x, x + source_.Width() - 1, y, y + source_.Height() - 1};
}

void BitmapReference::SetSourcePosition(int x, int y) {
  source_ = SkinRect{x, x + source_.Width() - 1, y, y + source_.Height() - 1};
}

void BitmapReference::SetSource(const SkinRect& source) {
  source_ = source.Normalised();
  if (bitmap_ && bitmap_->GetRegion()) {
    GfxRect rect{source_.x1, source_.y1, source_.x2, source_.y2};
    bitmap_->GetRegion()->SetRect(&rect);
  }
  // Must come after source_ is set, since SetPosition takes the destination's size from it.
  SetPosition(destination_.x1, destination_.y1);
}

void BitmapReference::SetOffset(int dx, int dy) {
  offsetX_ = dx;
  offsetY_ = dy;
}

void BitmapReference::SetTransparentColour(const Colour& colour) {
  transparentColour_ = colour;
  if (bitmap_ && bitmap_->GetRegion()) {
    // An unset colour removes the region's key. The region gets the member's address, not that of
    // the argument, which may be a temporary.
    bitmap_->GetRegion()->SetTransparentColour(colour.set ? &transparentColour_ : nullptr);
  }
}
