// A rectangular image of pixels in one pixel format. Renderers draw into a surface and read from
// it; blits take a second surface as their source. Rows are stored top row first; the first byte
// of the pixel memory belongs to the top-left pixel.
#pragma once

#include <cstdint>

#include "graphics/surface/PixelFormat.h"
#include "platform/Types.h"

class Surface {
 public:
  // Capability bits.
  static constexpr int kCapBitmapHandle = 1;  // a GDI bitmap that the GDI renderer can draw into
  static constexpr int kCapDirectPixels = 2;  // pixel pointer and stride

  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  virtual ~Surface() = default;

  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual int GetCapabilities() const = 0;
  virtual PixelFormat GetFormat() const = 0;
  // Destroys the surface, the same as deleting it.
  virtual void Release() { delete this; }

  virtual ce::HBITMAP GetBitmapHandle() const = 0;
  // The first byte of the top row. Blits read their source through GetBits; renderers and loaders
  // reach their own surface through GetBits2. Both give the same pointer.
  virtual std::uint8_t* GetBits() const = 0;
  virtual std::uint8_t* GetBits2() const = 0;
  virtual int GetStride() const = 0;
  virtual int GetBitsPerPixel() const = 0;
  virtual int GetBytesPerPixel() const = 0;
};
