// The surface type of the system: a device-independent bitmap section, so that the same pixel
// memory is drawn by GDI through the bitmap handle and read and written byte by byte through the
// pixel pointer. Rows are top row first, each padded to a multiple of 4 bytes.
#pragma once

#include <cstdint>

#include "graphics/surface/Surface.h"

class DibSurface : public Surface {
 public:
  // An unsupported format leaves the surface empty (no bitmap, size and format 0); a bitmap the
  // platform refuses leaves size and format but no bitmap or pixel memory.
  DibSurface(int width, int height, PixelFormat format);
  ~DibSurface() override;

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  // Always both bits, also for an empty surface: users find that one by its null handle or bits.
  int GetCapabilities() const override { return kCapBitmapHandle | kCapDirectPixels; }
  PixelFormat GetFormat() const override { return format_; }

  ce::HBITMAP GetBitmapHandle() const override { return bitmap_; }
  std::uint8_t* GetBits() const override { return bits_; }
  std::uint8_t* GetBits2() const override { return bits_; }
  int GetStride() const override;
  int GetBitsPerPixel() const override;
  int GetBytesPerPixel() const override;

 private:
  ce::HBITMAP bitmap_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  PixelFormat format_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool ownsBitmap_ = false;
};

// A new surface, or null when memory for the object cannot be had. The result of the bitmap
// creation is not tested: an empty surface has a null bitmap handle and pixel pointer.
Surface* CreateDibSurface(int width, int height, PixelFormat format);
// The same as CreateDibSurface.
Surface* NewDibSurface(int width, int height, PixelFormat format);
