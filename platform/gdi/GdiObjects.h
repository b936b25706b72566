// The objects behind the drawing handles and the process-wide table that validates handles.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Gdi.h"
#include "platform/gdi/PixelFormat.h"
#include "platform/gdi/Region.h"

namespace ce::gdi {

enum class ObjectKind { Bitmap, Pen, Brush, Font, Region, DeviceContext };

class GdiObject {
 public:
  explicit GdiObject(ObjectKind kind) : kind_(kind) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  ObjectKind Kind() const { return kind_; }
  bool IsStock() const { return stock_; }
  void MarkStock() { stock_ = true; }
  // Device contexts that have the object selected (guarded by the table's lock).
  int selectCount = 0;
  // The object's handle value, given once by the table (never changes afterwards).
  std::uint32_t handle = 0;

 private:
  ObjectKind kind_;
  bool stock_ = false;
};

// A device-independent bitmap: pixel memory with a format, rows padded to 4 bytes.
class Bitmap : public GdiObject {
 public:
  Bitmap(int width, int height, bool topDown, const PixelFormat& format);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  bool TopDown() const { return topDown_; }
  const PixelFormat& Format() const { return format_; }
  std::uint8_t* Bits() { return bits_.data(); }
  // Row y counted from the top of the image, whichever order the memory holds.
  std::uint8_t* Row(int y) { return bits_.data() + static_cast<size_t>(RowIndex(y)) * stride_; }
  const std::uint8_t* Row(int y) const {
    return bits_.data() + static_cast<size_t>(RowIndex(y)) * stride_;
  }
  COLORREF GetColour(int x, int y) const {
    return format_.Unpack(ReadPixel(Row(y), x, format_.BitsPerPixel()));
  }

  // Held while pixels of a bitmap that another thread reads are written: the screen's surface,
  // which the display thread copies to the window while the programs draw into it.
  std::recursive_mutex& PixelLock() const { return pixelLock_; }

  static constexpr int kMaxDimension = 16384;
  static constexpr size_t kMaxBytes = size_t{256} << 20;

 private:
  int RowIndex(int y) const { return topDown_ ? y : height_ - 1 - y; }

  int width_;
  int height_;
  bool topDown_;
  int stride_;
  PixelFormat format_;
  std::vector<std::uint8_t> bits_;
  mutable std::recursive_mutex pixelLock_;
};

struct Pen : GdiObject {
  Pen(int s, int w, COLORREF c) : GdiObject(ObjectKind::Pen), style(s), width(w), colour(c) {}
  int style;
  int width;
  COLORREF colour;
  bool Draws() const { return style != PS_NULL; }
};

struct Brush : GdiObject {
  Brush(bool n, COLORREF c) : GdiObject(ObjectKind::Brush), null(n), colour(c) {}
  bool null;
  COLORREF colour;
};

class FontFace;

struct Font : GdiObject {
  explicit Font(const LOGFONTW& lf) : GdiObject(ObjectKind::Font), logFont(lf) {}
  LOGFONTW logFont;
  // The outline face, opened on first use under TextLock().
  std::shared_ptr<FontFace> face;
  bool faceOpened = false;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(ObjectKind::Region) {}
  Region region;
};

// A device context draws into a bitmap. A memory DC owns the whole of its selected bitmap; a
// surface DC (the device context of a window) draws into an area of a shared surface bitmap, with
// its origin at the area's top-left corner and its drawing limited to the area and to a visible
// region that the window manager keeps.
class DeviceContext : public GdiObject {
 public:
  DeviceContext() : GdiObject(ObjectKind::DeviceContext) {}

  std::shared_ptr<Bitmap> bitmap;
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::optional<Region> clip;  // the selected clip region, DC coordinates
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF backColour = RGB(255, 255, 255);
  int backMode = OPAQUE;

  bool surfaceDc = false;
  RECT area{0, 0, 0, 0};            // surface DC: its part of the surface (surface coordinates)
  std::optional<Region> visible;    // surface DC: visible part (surface coordinates)

  POINT Origin() const { return surfaceDc ? POINT{area.left, area.top} : POINT{0, 0}; }
  // Every pixel a drawing call may touch, in surface coordinates.
  Region DrawableRegion() const;
};

// ---- the handle table ----
// Handles are 32-bit numbers the table hands out, not the objects' addresses: records of outside
// libraries carry a device context in a 4-byte field, which a 64-bit address would not fit. The
// table keeps every live object and answers lookups under one lock, so a stale or foreign handle is
// refused instead of followed.
void* AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(const void* handle);
template <typename T>
std::shared_ptr<T> Find(const void* handle, ObjectKind kind) {
  std::shared_ptr<GdiObject> o = FindObject(handle);
  if (!o || o->Kind() != kind) return nullptr;
  return std::static_pointer_cast<T>(o);
}
inline std::shared_ptr<DeviceContext> FindDc(HDC dc) {
  return Find<DeviceContext>(dc, ObjectKind::DeviceContext);
}
inline std::shared_ptr<Bitmap> FindBitmap(const void* handle) {
  return Find<Bitmap>(handle, ObjectKind::Bitmap);
}
inline std::shared_ptr<RegionObject> FindRegion(HRGN region) {
  return Find<RegionObject>(region, ObjectKind::Region);
}
template <typename H>
H HandleOf(const GdiObject* object) {
  return object == nullptr ? nullptr : reinterpret_cast<H>(static_cast<std::uintptr_t>(object->handle));
}
std::shared_ptr<GdiObject> StockObject(int index);

}  // namespace ce::gdi
