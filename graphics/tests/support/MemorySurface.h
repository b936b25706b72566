// A surface over plain memory for tests of the direct-pixel code: direct access only, no bitmap
// handle. Stride and bytes per pixel follow the surface rules of the library.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/surface/Surface.h"

class MemorySurface : public Surface {
 public:
  MemorySurface(int width, int height, PixelFormat format, std::uint8_t fill = 0);

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  int GetCapabilities() const override { return capabilities_; }
  PixelFormat GetFormat() const override { return format_; }
  ce::HBITMAP GetBitmapHandle() const override { return nullptr; }
  std::uint8_t* GetBits() const override { return pixels_.empty() ? nullptr : pixels_.data(); }
  std::uint8_t* GetBits2() const override { return GetBits(); }
  int GetStride() const override { return stride_; }
  int GetBitsPerPixel() const override { return PixelFormats::BitsPerPixel(format_); }
  int GetBytesPerPixel() const override { return PixelFormats::BytesPerPixel(GetBitsPerPixel()); }

  void SetCapabilities(int capabilities) { capabilities_ = capabilities; }
  std::uint8_t* PixelAt(int x, int y) const { return pixels_.data() + y * stride_ + x * GetBytesPerPixel(); }
  std::vector<std::uint8_t> Bytes() const { return pixels_; }

 private:
  int width_;
  int height_;
  PixelFormat format_;
  int stride_;
  int capabilities_ = kCapDirectPixels;
  mutable std::vector<std::uint8_t> pixels_;
};
