// Test helper: DIB sections of every format the drawing services take, each selected into its
// own memory device context, and ways to look at their pixels.
#pragma once

#include <iosfwd>
#include <set>
#include <string>
#include <utility>

#include "platform/Gdi.h"

namespace ce::testsupport {

enum class DibKind { Mono1, Palette4, Palette8, Grey8, Rgb444, Rgb565, Rgb555, Rgb24, Rgb32 };
const char* DibKindName(DibKind kind);
std::ostream& operator<<(std::ostream& os, DibKind kind);
// Palettes of the palette kinds: entry i of the 4- and 8-bit tables is a distinct colour.
COLORREF PaletteColour(DibKind kind, int index);

class TestDib {
 public:
  TestDib(int width, int height, DibKind kind, bool topDown = true);
  ~TestDib();
  TestDib(const TestDib&) = delete;
  TestDib& operator=(const TestDib&) = delete;

  bool Valid() const { return bitmap_ && dc_; }
  HBITMAP Bitmap() const { return bitmap_; }
  HDC Dc() const { return dc_; }
  unsigned char* Bits() const { return static_cast<unsigned char*>(bits_); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  DibKind Kind() const { return kind_; }

  void Fill(COLORREF colour);        // every pixel, through SetPixel
  COLORREF At(int x, int y) const;   // GetPixel without clip (reads the bitmap)
  std::set<std::pair<int, int>> PixelsOf(COLORREF colour) const;
  std::set<std::pair<int, int>> PixelsNot(COLORREF colour) const;
  bool WritePng(const std::string& name) const;

 private:
  int width_;
  int height_;
  DibKind kind_;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

// The colour a format stores for a colour: fields cut to their width, low bits zero.
COLORREF StoredColour(DibKind kind, COLORREF colour);

struct Box {
  int left, top, right, bottom;  // inclusive; left > right when empty
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& box);
Box BoundsOf(const std::set<std::pair<int, int>>& pixels);

}  // namespace ce::testsupport

namespace ce {
std::ostream& operator<<(std::ostream& os, const RECT& r);
std::ostream& operator<<(std::ostream& os, const POINT& p);
}  // namespace ce
