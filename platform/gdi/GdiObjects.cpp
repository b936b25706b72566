// The handle table and the calls that make, select and delete drawing objects.
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/GdiSurfaceDc.h"

namespace ce::gdi {

namespace {

// The handle table behind the calls below: creators insert through AddObject, lookups go through
// FindObject, and DeleteObject and DeleteDC erase. The lock guards the map and the next value, and
// also the select counts and slots that Reselect and Deselect change. A stock object is held
// twice, by its index in the array and by its handle in the map. The map shares ownership, so
// erasing a handle does not destroy an object that someone still holds.
struct Table {
  std::mutex lock;
  std::unordered_map<std::uint32_t, std::shared_ptr<GdiObject>> objects;
  std::shared_ptr<GdiObject> stock[SYSTEM_FONT + 1];
  // The next handle value to try. Values are 4-aligned and never 0; after a wrap-around the values
  // still in use are skipped, so a live handle is never given twice.
  std::uint32_t next = kFirstHandle;
  static constexpr std::uint32_t kFirstHandle = 0x00010000u;

  // Under the lock.
  std::uint32_t Insert(std::shared_ptr<GdiObject> object) {
    while (next == 0 || objects.count(next) != 0) next = next == 0 ? kFirstHandle : next + 4;
    const std::uint32_t handle = next;
    // Values run 0x00010000, 0x00010004 and so on; 0xFFFFFFFC + 4 wraps to 0, which the loop above
    // turns back into kFirstHandle on the next insert.
    next += 4;
    object->handle = handle;
    objects.emplace(handle, std::move(object));
    return handle;
  }
};

// The table's key of a handle; 0 (no object) for a value that does not fit 32 bits.
std::uint32_t KeyOf(const void* handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  // Plain truncation would alias handles: 0x100010000 would become 0x00010000, which is a real
  // key. Since 0 is never given out, mapping such values to it makes every lookup miss.
  return value > UINT32_MAX ? 0 : static_cast<std::uint32_t>(value);
}

std::shared_ptr<GdiObject> MakeStock(int index);

// The static's initialiser runs once, and other threads wait for it, so Insert needs no lock here.
// Whatever MakeStock calls must not come back to TheTable, because re-entering the initialiser is
// undefined; that is why MakeStock builds its objects directly instead of through CreatePen and
// the like.
Table& TheTable() {
  static Table* table = [] {
    auto* t = new Table;  // lives for the whole process: handles may be used at exit
    for (int i = 0; i <= SYSTEM_FONT; ++i) {
      t->stock[i] = MakeStock(i);
      if (t->stock[i]) {
        t->stock[i]->MarkStock();
        // Being in the map as well lets FindObject resolve a stock handle like any other; the
        // stock mark keeps DeleteObject from erasing it.
        t->Insert(t->stock[i]);
      }
    }
    return t;
  }();
  return *table;
}

// Palette entry 0 stays black from the zero initialisation, so a clear bit is black and a set bit
// is white.
std::shared_ptr<Bitmap> MakeMonochromeBitmap() {
  std::array<COLORREF, 256> palette{};
  palette[1] = RGB(255, 255, 255);
  const DWORD noMasks[3] = {0, 0, 0};
  return std::make_shared<Bitmap>(1, 1, true, PixelFormat(1, noMasks, palette, 2));
}

std::shared_ptr<GdiObject> MakeStock(int index) {
  switch (index) {
    case WHITE_BRUSH: return std::make_shared<Brush>(false, RGB(255, 255, 255));
    case LTGRAY_BRUSH: return std::make_shared<Brush>(false, RGB(192, 192, 192));
    case GRAY_BRUSH: return std::make_shared<Brush>(false, RGB(128, 128, 128));
    case DKGRAY_BRUSH: return std::make_shared<Brush>(false, RGB(64, 64, 64));
    case BLACK_BRUSH: return std::make_shared<Brush>(false, RGB(0, 0, 0));
    case NULL_BRUSH: return std::make_shared<Brush>(true, RGB(0, 0, 0));
    case WHITE_PEN: return std::make_shared<Pen>(PS_SOLID, 1, RGB(255, 255, 255));
    case BLACK_PEN: return std::make_shared<Pen>(PS_SOLID, 1, RGB(0, 0, 0));
    case NULL_PEN: return std::make_shared<Pen>(PS_NULL, 1, RGB(0, 0, 0));
    case SYSTEM_FONT: {
      LOGFONTW lf{};
      lf.lfHeight = 16;
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = DEFAULT_CHARSET;
      const char16_t face[] = u"DejaVu Sans";
      // The array's end lies past its terminating zero, so the terminator is copied too.
      std::copy(std::begin(face), std::end(face), lf.lfFaceName);
      return std::make_shared<Font>(lf);
    }
    case 9:  // the memory DC's default bitmap is kept beside the stock objects
      return MakeMonochromeBitmap();
    default: return nullptr;
  }
}

// Must equal the literal case in MakeStock and stay within the stock array, that is, not above
// SYSTEM_FONT.
constexpr int kDefaultBitmap = 9;

// Moves a selection slot to a new object under the table's lock, keeping the select counts.
template <typename T>
bool Reselect(std::shared_ptr<T>& slot, const std::shared_ptr<T>& object) {
  if (object->Kind() == ObjectKind::Bitmap && object->selectCount > 0 && slot != object) {
    return false;  // a bitmap is drawn by one device context at a time
  }
  // Releasing before acquiring keeps the count right when the object is already in this slot: it
  // goes from 1 to 0 and back to 1. DeleteObject relies on these counts to refuse an object in
  // use.
  if (slot) --slot->selectCount;
  ++object->selectCount;
  slot = object;
  return true;
}

// Empties a slot under the table's lock; an empty slot is left as it is. The object keeps its
// handle and can be deleted once no other context has it selected.
template <typename T>
void Deselect(std::shared_ptr<T>& slot) {
  if (slot) --slot->selectCount;
  slot.reset();
}

}  // namespace

// Rows are padded to whole 32-bit units: 5 pixels at 24 bits give (120 + 31) / 32 = 4 units, or 16
// bytes. The sizes are not checked here, so callers must have limited them, as CreateDIBSection
// does. The pixel buffer's size depends on the stride, which has to be initialised first.
Bitmap::Bitmap(int width, int height, bool topDown, const PixelFormat& format)
    : GdiObject(ObjectKind::Bitmap),
      width_(width),
      height_(height),
      topDown_(topDown),
      stride_(((width * format.BitsPerPixel() + 31) / 32) * 4),
      format_(format),
      bits_(static_cast<size_t>(stride_) * height, 0) {}

// Computed afresh on each call, in the bitmap's coordinates. Without a bitmap nothing is drawable.
// A missing visible region means no restriction, whereas an empty one leaves nothing to draw on.
Region DeviceContext::DrawableRegion() const {
  if (!bitmap) return Region();
  Region r(RECT{0, 0, bitmap->Width(), bitmap->Height()});
  if (surfaceDc) {
    r = r.Intersect(area);
    if (visible) r = r.Intersect(*visible);
  }
  if (clip) {
    // The clip is kept relative to the context's origin: with the origin at (100, 50), a clip of
    // (0, 0)-(10, 10) covers (100, 50)-(110, 60) of the bitmap.
    const POINT o = Origin();
    r = r.Intersect(clip->Offset(o.x, o.y));
  }
  return r;
}

// Takes the table's lock itself, and the mutex is not recursive, so a caller must not already hold
// it. Null passes through as a null handle.
void* AddObject(std::shared_ptr<GdiObject> object) {
  if (!object) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(t.Insert(std::move(object))));
}

// The result shares ownership, so it stays usable even if another thread deletes the handle
// meanwhile. Unknown handles give null.
std::shared_ptr<GdiObject> FindObject(const void* handle) {
  if (!handle) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(KeyOf(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<GdiObject> StockObject(int index) {
  if (index < 0 || index > SYSTEM_FONT) return nullptr;
  // Read without the lock because the array is filled before TheTable first returns and is not
  // written afterwards.
  return TheTable().stock[index];
}

}  // namespace ce::gdi

namespace ce {

using namespace gdi;

HGDIOBJ GetStockObject(int index) {
  if (index == kDefaultBitmap) return nullptr;  // internal, not a stock object of the calls
  return HandleOf<HGDIOBJ>(StockObject(index).get());
}

// The count is tested and the entry erased under one lock, so no selection can slip in between.
// Device contexts are refused because only DeleteDC releases the objects selected into them.
BOOL DeleteObject(HGDIOBJ object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(KeyOf(object));
  if (it == t.objects.end()) return FALSE;
  if (it->second->IsStock()) return TRUE;  // deleting a stock object is ignored
  if (it->second->selectCount > 0) return FALSE;
  if (it->second->Kind() == ObjectKind::DeviceContext) return FALSE;
  t.objects.erase(it);
  return TRUE;
}

// Both lookups come before the guard, since FindObject locks the same non-recursive mutex. The
// result is the handle of the object that was replaced, or null when the selection is refused.
HGDIOBJ SelectObject(HDC dcHandle, HGDIOBJ objectHandle) {
  auto dc = FindDc(dcHandle);
  auto object = FindObject(objectHandle);
  if (!dc || !object) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  GdiObject* previous = nullptr;
  bool ok = false;
  switch (object->Kind()) {
    case ObjectKind::Bitmap: {
      // A surface context stays bound to the bitmap it was created for.
      if (dc->surfaceDc) return nullptr;
      previous = dc->bitmap.get();
      ok = Reselect(dc->bitmap, std::static_pointer_cast<Bitmap>(object));
      break;
    }
    case ObjectKind::Pen:
      previous = dc->pen.get();
      ok = Reselect(dc->pen, std::static_pointer_cast<Pen>(object));
      break;
    case ObjectKind::Brush:
      previous = dc->brush.get();
      ok = Reselect(dc->brush, std::static_pointer_cast<Brush>(object));
      break;
    case ObjectKind::Font:
      previous = dc->font.get();
      ok = Reselect(dc->font, std::static_pointer_cast<Font>(object));
      break;
    default: return nullptr;  // regions are selected with SelectClipRgn
  }
  // The raw pointer is still valid although its slot has let go of it: a selected object cannot be
  // deleted, so the table still owns it, and the lock is held until the return.
  return ok ? HandleOf<HGDIOBJ>(previous) : nullptr;
}

// Answers for bitmaps only; other kinds, a null buffer or one smaller than BITMAP give 0. The
// pixel pointer refers to the bitmap's own memory.
int GetObject(HGDIOBJ object, int size, void* out) {
  auto bitmap = FindBitmap(object);
  if (!bitmap || !out || size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP bm{};
  bm.bmWidth = bitmap->Width();
  bm.bmHeight = bitmap->Height();
  bm.bmWidthBytes = bitmap->Stride();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(bitmap->Format().BitsPerPixel());
  bm.bmBits = bitmap->Bits();
  std::memcpy(out, &bm, sizeof bm);
  return static_cast<int>(sizeof bm);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD) {
  // Cleared first so that every failure below leaves the caller with null.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int bpp = h.biBitCount;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1) return nullptr;
  // The lower limit also makes the negation of the height further down well defined, as the
  // smallest 32-bit value has no positive counterpart.
  if (h.biWidth > Bitmap::kMaxDimension || h.biHeight > Bitmap::kMaxDimension ||
      h.biHeight < -Bitmap::kMaxDimension) {
    return nullptr;
  }
  DWORD masks[3] = {0, 0, 0};
  std::array<COLORREF, 256> palette{};
  int paletteSize = 0;
  switch (bpp) {
    case 1:
    case 4:
    case 8: {
      if (h.biCompression != BI_RGB) return nullptr;
      const DWORD full = 1u << bpp;
      // At 4 bits, a biClrUsed of 0 or 20 gives 16 entries and 10 gives 10. The cap keeps the loop
      // inside the palette; entries not supplied stay black.
      paletteSize = static_cast<int>(h.biClrUsed == 0 || h.biClrUsed > full ? full : h.biClrUsed);
      for (int i = 0; i < paletteSize; ++i) {
        const RGBQUAD& q = info->bmiColors[i];
        palette[i] = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
      }
      break;
    }
    case 16:
    case 32:
      if (h.biCompression == BI_BITFIELDS) {
        std::copy(std::begin(info->bmiMasks), std::end(info->bmiMasks), masks);
        if (!PixelFormat::MasksValid(bpp, masks)) return nullptr;
      } else if (h.biCompression == BI_RGB) {
        // BI_RGB brings no masks, so the usual layouts are filled in: five bits per channel at 16
        // bits, eight at 32.
        const DWORD rgb555[3] = {0x7C00, 0x03E0, 0x001F};
        const DWORD rgb888[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        std::copy_n(bpp == 16 ? rgb555 : rgb888, 3, masks);
      } else {
        return nullptr;
      }
      break;
    case 24:
      if (h.biCompression != BI_RGB) return nullptr;
      masks[0] = 0xFF0000;
      masks[1] = 0x00FF00;
      masks[2] = 0x0000FF;
      break;
    default: return nullptr;
  }
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // The same rounding as in the Bitmap constructor, but in size_t, so that the byte limit is
  // tested before anything is allocated.
  const size_t stride = ((static_cast<size_t>(h.biWidth) * bpp + 31) / 32) * 4;
  if (stride * height > Bitmap::kMaxBytes) return nullptr;
  auto bitmap = std::make_shared<Bitmap>(h.biWidth, height, h.biHeight < 0,
                                         PixelFormat(bpp, masks, palette, paletteSize));
  // Has to precede the move into AddObject, which leaves the local pointer empty. The memory
  // belongs to the bitmap and lasts only as long as it does.
  if (bits) *bits = bitmap->Bits();
  return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_shared<DeviceContext>();
  {
    // The inner block releases the lock before AddObject takes it again; holding it across that
    // call would deadlock.
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    Reselect(dc->bitmap, std::static_pointer_cast<Bitmap>(t.stock[kDefaultBitmap]));
    Reselect(dc->pen, std::static_pointer_cast<Pen>(t.stock[BLACK_PEN]));
    Reselect(dc->brush, std::static_pointer_cast<Brush>(t.stock[WHITE_BRUSH]));
    Reselect(dc->font, std::static_pointer_cast<Font>(t.stock[SYSTEM_FONT]));
  }
  return static_cast<HDC>(AddObject(std::move(dc)));
}

// The context shares ownership of the surface without raising its select count, so DeleteObject
// may remove the bitmap's handle while the pixels live on here. The area is stored as given;
// DrawableRegion cuts it to the bitmap.
HDC CreateSurfaceDC(HBITMAP surface, const RECT& area) {
  auto bitmap = FindBitmap(surface);
  if (!bitmap) return nullptr;
  auto dc = std::make_shared<DeviceContext>();
  dc->surfaceDc = true;
  dc->area = area;
  {
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    // Many windows draw into the one screen surface: no exclusive bitmap selection here.
    dc->bitmap = bitmap;
    Reselect(dc->pen, std::static_pointer_cast<Pen>(t.stock[BLACK_PEN]));
    Reselect(dc->brush, std::static_pointer_cast<Brush>(t.stock[WHITE_BRUSH]));
    Reselect(dc->font, std::static_pointer_cast<Font>(t.stock[SYSTEM_FONT]));
  }
  return static_cast<HDC>(AddObject(std::move(dc)));
}

BOOL SetSurfaceDCArea(HDC dcHandle, const RECT& area) {
  auto dc = FindDc(dcHandle);
  if (!dc || !dc->surfaceDc) return FALSE;
  dc->area = area;
  return TRUE;
}

// A null handle lifts the restriction, while an unknown one fails and keeps the previous region.
BOOL SetSurfaceDCVisibleRgn(HDC dcHandle, HRGN visible) {
  auto dc = FindDc(dcHandle);
  if (!dc || !dc->surfaceDc) return FALSE;
  if (!visible) {
    dc->visible.reset();
    return TRUE;
  }
  auto region = FindRegion(visible);
  if (!region) return FALSE;
  dc->visible = region->region;
  return TRUE;
}

// An empty region here blocks all drawing; to lift the restriction, pass a null handle to
// SetSurfaceDCVisibleRgn.
BOOL SetSurfaceDCVisibleRegion(HDC dcHandle, const Region& visible) {
  auto dc = FindDc(dcHandle);
  if (!dc || !dc->surfaceDc) return FALSE;
  dc->visible = visible;
  return TRUE;
}

BOOL DeleteDC(HDC dcHandle) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(KeyOf(dcHandle));
  if (it == t.objects.end() || it->second->Kind() != ObjectKind::DeviceContext) return FALSE;
  auto dc = std::static_pointer_cast<DeviceContext>(it->second);
  // CreateSurfaceDC did not count this bitmap, so Deselect would take away a count that belongs to
  // another context.
  if (dc->surfaceDc) {
    dc->bitmap.reset();
  } else {
    Deselect(dc->bitmap);
  }
  Deselect(dc->pen);
  Deselect(dc->brush);
  Deselect(dc->font);
  t.objects.erase(it);
  return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) return nullptr;
  // A negative width becomes 0.
  return static_cast<HPEN>(AddObject(std::make_shared<Pen>(style, std::max(width, 0), colour)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  return static_cast<HBRUSH>(AddObject(std::make_shared<Brush>(false, colour & 0xFFFFFF)));
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  LOGFONTW lf = *font;
  // Guarantees a terminator even when the caller's name fills the whole array.
  lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(AddObject(std::make_shared<Font>(lf)));
}

COLORREF SetTextColor(HDC dcHandle, COLORREF colour) {
  auto dc = FindDc(dcHandle);
  if (!dc) return CLR_INVALID;
  // Only the low 24 bits are kept, 0x02FF8040 becoming 0x00FF8040, so a colour stored here cannot
  // be mistaken for CLR_INVALID when it is returned later.
  return std::exchange(dc->textColour, colour & 0xFFFFFF);
}

COLORREF GetTextColor(HDC dcHandle) {
  auto dc = FindDc(dcHandle);
  return dc ? dc->textColour : CLR_INVALID;
}

COLORREF SetBkColor(HDC dcHandle, COLORREF colour) {
  auto dc = FindDc(dcHandle);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->backColour, colour & 0xFFFFFF);
}

// Returns the previous mode. 0 is neither of the two modes, so it marks an unknown context or a
// rejected value, and the stored mode is then unchanged.
int SetBkMode(HDC dcHandle, int mode) {
  auto dc = FindDc(dcHandle);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->backMode, mode);
}

int GetBkMode(HDC dcHandle) {
  auto dc = FindDc(dcHandle);
  return dc ? dc->backMode : 0;
}

}  // namespace ce
