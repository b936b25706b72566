// Windows bitmap files: uncompressed 8-bit (palette or grey) and 24-bit images, and 16- and 32-bit
// images with 4:4:4, 5:6:5 or 8:8:8 bit fields. Rows may be stored bottom-up or top-down.
#pragma once

#include "graphics/image/GraphicsLib_LoadStrategy.h"

class GraphicsLib_BMP_LoadStrategy : public GraphicsLib_LoadStrategy {
 public:
  bool CanLoad(const std::uint8_t* data, int length) override;
  // Null for a truncated file, a variant outside the list above (1- and 4-bit, run-length encoded,
  // other bit fields) and when the platform refuses the bitmap.
  Surface* Load(const std::uint8_t* data, int length) override;
  const char* GetName() const override { return "GraphicsLib_BMP_LoadStrategy"; }
};
