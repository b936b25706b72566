// Copies between bitmaps: BitBlt, MaskBlt and TransparentImage.
//
// Pixels are converted through their colour: the source value is unpacked (fields widened with
// zero low bits, palette entries looked up, the bytes of an all-zero 8-bit table read as grey
// levels) and packed into the destination's format. Equal formats copy bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Painter.h"

namespace ce {

using namespace gdi;

namespace {

// The part of a copy that both bitmaps and the destination's drawable region allow, one
// destination rectangle at a time (surface coordinates) with its source position.
struct CopyPiece {
  RECT dest;     // surface coordinates of the destination bitmap
  int sourceX;   // source pixel of dest.left
  int sourceY;   // source pixel of dest.top
};

std::vector<CopyPiece> CopyPieces(const Painter& painter, int x, int y, int width, int height,
                                  const Bitmap& source, int sourceX, int sourceY) {
  std::vector<CopyPiece> pieces;
  if (width <= 0 || height <= 0) return pieces;
  // The source rectangle cut to the source bitmap, and the destination moved with it.
  const long sx1 = std::max<long>(sourceX, 0);
  const long sy1 = std::max<long>(sourceY, 0);
  const long sx2 = std::min<long>(static_cast<long>(sourceX) + width, source.Width());
  const long sy2 = std::min<long>(static_cast<long>(sourceY) + height, source.Height());
  if (sx1 >= sx2 || sy1 >= sy2) return pieces;
  const POINT o = painter.Origin();
  const long dx = static_cast<long>(x) - sourceX + o.x;  // destination = source + (dx, dy)
  const long dy = static_cast<long>(y) - sourceY + o.y;
  const RECT dest{static_cast<LONG>(sx1 + dx), static_cast<LONG>(sy1 + dy),
                  static_cast<LONG>(sx2 + dx), static_cast<LONG>(sy2 + dy)};
  const Region visible = painter.Drawable().Intersect(dest);
  for (const RECT& r : visible.Rects()) {
    pieces.push_back({r, static_cast<int>(r.left - dx), static_cast<int>(r.top - dy)});
  }
  return pieces;
}

// A bitmap handle, or a device context whose coordinates start at `origin` of its bitmap.
std::shared_ptr<Bitmap> SourceBitmap(const void* handle, POINT* origin) {
  *origin = POINT{0, 0};
  if (auto bitmap = FindBitmap(handle)) return bitmap;
  if (auto dc = Find<DeviceContext>(handle, ObjectKind::DeviceContext)) {
    *origin = dc->Origin();
    return dc->bitmap;
  }
  return nullptr;
}

// A copy of the source pixels when source and destination are one bitmap, so that overlapping
// copies read the pixels as they were before the copy.
std::shared_ptr<Bitmap> Snapshot(const std::shared_ptr<Bitmap>& source, const Bitmap& dest) {
  if (source.get() != &dest) return source;
  auto copy = std::make_shared<Bitmap>(source->Width(), source->Height(), source->TopDown(),
                                       source->Format());
  std::memcpy(copy->Bits(), source->Bits(), static_cast<size_t>(source->Stride()) * source->Height());
  return copy;
}

void CopyRow(const Bitmap& source, int sx, int sy, Bitmap& dest, int dx, int dy, int count) {
  const PixelFormat& sf = source.Format();
  const PixelFormat& df = dest.Format();
  const int sbpp = sf.BitsPerPixel();
  const int dbpp = df.BitsPerPixel();
  const std::uint8_t* in = source.Row(sy);
  std::uint8_t* out = dest.Row(dy);
  if (sf.SameAs(df) && sbpp >= 8) {
    const int bytes = sbpp / 8;
    std::memcpy(out + static_cast<size_t>(dx) * bytes, in + static_cast<size_t>(sx) * bytes,
                static_cast<size_t>(count) * bytes);
    return;
  }
  const bool sameValues = sf.SameAs(df);
  for (int i = 0; i < count; ++i) {
    const std::uint32_t v = ReadPixel(in, sx + i, sbpp);
    WritePixel(out, dx + i, dbpp, sameValues ? v : df.Pack(sf.Unpack(v)));
  }
}

bool FillRop(Painter& painter, int x, int y, int width, int height, COLORREF colour) {
  painter.SetColour(colour);
  const RECT b = painter.Bounds();
  const long x2 = std::min<long>(static_cast<long>(x) + width - 1, b.right);
  const long y2 = std::min<long>(static_cast<long>(y) + height, b.bottom);
  for (long row = std::max<long>(y, b.top); row < y2; ++row) {
    painter.Span(static_cast<int>(row), std::max<int>(x, b.left - 1), static_cast<int>(x2));
  }
  return true;
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC sourceDc, int sourceX,
            int sourceY, DWORD rop) {
  auto dc = FindDc(destination);
  if (!dc) return FALSE;
  Painter painter(*dc);
  if (!painter.Valid()) return FALSE;
  if (rop == BLACKNESS) return FillRop(painter, x, y, width, height, RGB(0, 0, 0));
  if (rop == WHITENESS) return FillRop(painter, x, y, width, height, RGB(255, 255, 255));
  if (rop != SRCCOPY) return FALSE;
  auto src = FindDc(sourceDc);
  if (!src || !src->bitmap) return FALSE;
  Bitmap& target = painter.Target();
  const auto source = Snapshot(src->bitmap, target);
  const POINT so = src->Origin();  // a surface DC's coordinates start at its area
  for (const CopyPiece& p : CopyPieces(painter, x, y, width, height, *source, sourceX + so.x,
                                       sourceY + so.y)) {
    for (int row = 0; row < p.dest.bottom - p.dest.top; ++row) {
      CopyRow(*source, p.sourceX, p.sourceY + row, target, p.dest.left, p.dest.top + row,
              p.dest.right - p.dest.left);
    }
  }
  return TRUE;
}

BOOL MaskBlt(HDC destination, int x, int y, int width, int height, HDC sourceDc, int sourceX,
             int sourceY, HBITMAP maskHandle, int maskX, int maskY, DWORD rop) {
  const DWORD fore = (rop >> 16) & 0xFF;
  const DWORD back = (rop >> 24) & 0xFF;
  // The operations a mask can choose between: source, destination kept, black, white.
  auto supported = [](DWORD code) { return code == 0xCC || code == 0xAA || code == 0x00 || code == 0xFF; };
  if (!supported(fore) || !supported(back)) return FALSE;
  auto mask = FindBitmap(maskHandle);
  if (!mask || mask->Format().BitsPerPixel() != 1) return FALSE;
  auto dc = FindDc(destination);
  auto src = FindDc(sourceDc);
  if (!dc || !src || !src->bitmap) return FALSE;
  Painter painter(*dc);
  if (!painter.Valid()) return FALSE;
  Bitmap& target = painter.Target();
  const auto source = Snapshot(src->bitmap, target);
  const PixelFormat& df = target.Format();
  const POINT so = src->Origin();
  for (const CopyPiece& p : CopyPieces(painter, x, y, width, height, *source, sourceX + so.x,
                                       sourceY + so.y)) {
    for (int row = p.dest.top; row < p.dest.bottom; ++row) {
      const int sy = p.sourceY + (row - p.dest.top);
      const int my = maskY + (sy - sourceY - so.y);
      for (int col = p.dest.left; col < p.dest.right; ++col) {
        const int sx = p.sourceX + (col - p.dest.left);
        const int mx = maskX + (sx - sourceX - so.x);
        bool bit = false;  // outside the mask counts as background
        if (mx >= 0 && my >= 0 && mx < mask->Width() && my < mask->Height()) {
          bit = ReadPixel(mask->Row(my), mx, 1) != 0;
        }
        const DWORD code = bit ? fore : back;
        if (code == 0xAA) continue;
        COLORREF colour = code == 0x00 ? RGB(0, 0, 0) : RGB(255, 255, 255);
        if (code == 0xCC) colour = source->GetColour(sx, sy);
        WritePixel(target.Row(row), col, df.BitsPerPixel(), df.Pack(colour));
      }
    }
  }
  return TRUE;
}

BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE sourceHandle,
                      int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                      COLORREF transparent) {
  auto dc = FindDc(destination);
  POINT so{0, 0};
  auto src = SourceBitmap(sourceHandle, &so);
  if (!dc || !src || width < 0 || height < 0 || sourceWidth <= 0 || sourceHeight <= 0) {
    return FALSE;
  }
  Painter painter(*dc);
  if (!painter.Valid()) return FALSE;
  Bitmap& target = painter.Target();
  const auto source = Snapshot(src, target);
  const PixelFormat& sf = source->Format();
  const PixelFormat& df = target.Format();
  const int sbpp = sf.BitsPerPixel();
  // The key in the source's own form: its packed colour bits, its grey level for a grey table,
  // its colour for other colour tables.
  const std::uint32_t colourBits = sf.Mask(0) | sf.Mask(1) | sf.Mask(2);
  const std::uint32_t packedKey = sf.Pack(transparent & 0xFFFFFF);
  auto isKey = [&](std::uint32_t v) {
    if (!sf.HasPalette()) return (v & colourBits) == (packedKey & colourBits);
    if (sf.IsGreyTable()) return v == GreyLevel(transparent);
    return sf.Unpack(v) == (transparent & 0xFFFFFF);
  };
  const POINT o = painter.Origin();
  auto clampToLong = [](long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  };
  const long long destLeft = static_cast<long long>(x) + o.x;
  const long long destTop = static_cast<long long>(y) + o.y;
  const RECT dest{clampToLong(destLeft), clampToLong(destTop), clampToLong(destLeft + width),
                  clampToLong(destTop + height)};
  const Region visible = painter.Drawable().Intersect(dest);
  for (const RECT& r : visible.Rects()) {
    for (int row = r.top; row < r.bottom; ++row) {
      const long long sy = so.y + sourceY + (row - destTop) * sourceHeight / height;
      if (sy < 0 || sy >= source->Height()) continue;
      const std::uint8_t* in = source->Row(static_cast<int>(sy));
      std::uint8_t* out = target.Row(row);
      for (int col = r.left; col < r.right; ++col) {
        const long long sx = so.x + sourceX + (col - destLeft) * sourceWidth / width;
        if (sx < 0 || sx >= source->Width()) continue;
        const std::uint32_t v = ReadPixel(in, static_cast<int>(sx), sbpp);
        if (isKey(v)) continue;
        WritePixel(out, col, df.BitsPerPixel(), sf.SameAs(df) ? v : df.Pack(sf.Unpack(v)));
      }
    }
  }
  return TRUE;
}

}  // namespace ce
