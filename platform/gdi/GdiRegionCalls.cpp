// Region calls and the clip region of device contexts.
#include "platform/gdi/GdiObjects.h"

namespace ce {

using namespace gdi;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<RegionObject>();
  region->region = Region(RECT{left, top, right, bottom});
  return static_cast<HRGN>(AddObject(std::move(region)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) return nullptr;
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// The destination must already be a region handle; its old contents are replaced by the result,
// whose type is returned. An unknown mode or a handle that does not name a region gives RGN_ERROR
// and leaves the destination as it was.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  auto dest = FindRegion(destination);
  auto a = FindRegion(source1);
  if (!dest || !a) return RGN_ERROR;
  // Handled before source2 is looked up: a copy has no second source, so that handle may be null
  // here.
  if (mode == RGN_COPY) {
    dest->region = a->region;
    return dest->region.Type();
  }
  auto b = FindRegion(source2);
  if (!b) return RGN_ERROR;
  switch (mode) {
    case RGN_AND: dest->region = a->region.Intersect(b->region); break;
    case RGN_OR: dest->region = a->region.Union(b->region); break;
    case RGN_XOR: dest->region = a->region.Xor(b->region); break;
    case RGN_DIFF: dest->region = a->region.Subtract(b->region); break;
    default: return RGN_ERROR;
  }
  return dest->region.Type();
}

int GetRgnBox(HRGN regionHandle, RECT* box) {
  auto region = FindRegion(regionHandle);
  if (!region || !box) return RGN_ERROR;
  *box = region->region.Bounds();
  return region->region.Type();
}

// The context stores a Region of its own, so a later CombineRgn on the same handle does not move
// the clip. A null handle removes the clip, while a handle that names no region leaves the old
// clip in place.
int SelectClipRgn(HDC dcHandle, HRGN regionHandle) {
  auto dc = FindDc(dcHandle);
  if (!dc) return RGN_ERROR;
  if (!regionHandle) {
    dc->clip.reset();
    return SIMPLEREGION;
  }
  auto region = FindRegion(regionHandle);
  if (!region) return RGN_ERROR;
  dc->clip = region->region;
  return region->region.Type();
}

// Returns -1 for a bad handle, 0 when no clip is selected (the caller's region then keeps its
// contents) and 1 once the region holds the clip.
int GetClipRgn(HDC dcHandle, HRGN regionHandle) {
  auto dc = FindDc(dcHandle);
  auto region = FindRegion(regionHandle);
  if (!dc || !region) return -1;
  if (!dc->clip) return 0;
  region->region = *dc->clip;
  return 1;
}

int GetClipBox(HDC dcHandle, RECT* box) {
  auto dc = FindDc(dcHandle);
  if (!dc || !box) return RGN_ERROR;
  const POINT o = dc->Origin();
  // The drawable region is in surface coordinates and callers expect their own: with the origin at
  // (100, 50), a drawable box of (100, 50, 300, 250) is reported as (0, 0, 200, 200).
  const Region drawable = dc->DrawableRegion().Offset(-o.x, -o.y);
  *box = drawable.Bounds();
  return drawable.Type();
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

}  // namespace ce
