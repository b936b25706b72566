/*
 * Gives a surface its pixel memory and frees it again. The constructor has the format code
 * described as a top-down bitmap header and passes that to CreateDIBSection, which answers a
 * handle and a pixel pointer to one block of memory. The row layout comes from the PixelFormats
 * functions, whose 4-byte padding matches that of a bitmap section.
 */
#include "graphics/surface/DibSurface.h"

#include <memory>
#include <new>

#include "platform/Gdi.h"

namespace {

// The bitmap description of a format, or null for an unsupported code (or no memory).
std::unique_ptr<ce::BITMAPINFO> DescribeFormat(int width, int height, PixelFormat format) {
  const int bits = PixelFormats::BitsPerPixel(format);
  if (bits == 0) return nullptr;
  std::unique_ptr<ce::BITMAPINFO> info(new (std::nothrow) ce::BITMAPINFO{});  // zero-filled
  if (!info) return nullptr;
  ce::BITMAPINFOHEADER& header = info->bmiHeader;
  header.biSize = 40;
  header.biWidth = width;
  header.biHeight = -height;  // top row first
  header.biPlanes = 1;
  header.biBitCount = static_cast<ce::WORD>(bits);
  switch (format) {
    case PixelFormats::kRgb444:
      header.biCompression = ce::BI_BITFIELDS;
      // Red is in bits 8 to 11, green in 4 to 7 and blue in 0 to 3; the top four bits belong to no
      // channel.
      info->bmiMasks[0] = 0x0F00;
      info->bmiMasks[1] = 0x00F0;
      info->bmiMasks[2] = 0x000F;
      break;
    case PixelFormats::kRgb565:
      header.biCompression = ce::BI_BITFIELDS;
      info->bmiMasks[0] = 0xF800;
      info->bmiMasks[1] = 0x07E0;
      info->bmiMasks[2] = 0x001F;
      break;
    case PixelFormats::kRgb32:
      header.biCompression = ce::BI_BITFIELDS;
      info->bmiMasks[0] = 0x00FF0000;
      info->bmiMasks[1] = 0x0000FF00;
      info->bmiMasks[2] = 0x000000FF;
      break;
    default:  // 2 and 3: 256 colour-table entries, all zero; 6: plain bytes
      header.biCompression = ce::BI_RGB;
      break;
  }
  return info;
}

}  // namespace

DibSurface::DibSurface(int width, int height, PixelFormat format) {
  // Tested before the fields are set, so that an unsupported format leaves size and format at 0.
  if (PixelFormats::BitsPerPixel(format) == 0) return;
  format_ = format;
  width_ = width;
  height_ = height;
  const std::unique_ptr<ce::BITMAPINFO> info = DescribeFormat(width, height, format);
  if (!info) return;
  void* bits = nullptr;
  bitmap_ = ce::CreateDIBSection(nullptr, info.get(), ce::DIB_RGB_COLORS, &bits, nullptr, 0);
  bits_ = static_cast<std::uint8_t*>(bits);
  // Set even when the platform gave no bitmap, which is why the destructor also tests the handle.
  ownsBitmap_ = true;
}

DibSurface::~DibSurface() {
  if (ownsBitmap_ && bitmap_ != nullptr) {
    ce::DeleteObject(bitmap_);
    bitmap_ = nullptr;
  }
  // The pixel memory belongs to the bitmap section and went with DeleteObject.
  bits_ = nullptr;
}

int DibSurface::GetStride() const { return PixelFormats::Stride(width_, GetBitsPerPixel()); }
int DibSurface::GetBitsPerPixel() const { return PixelFormats::BitsPerPixel(format_); }
int DibSurface::GetBytesPerPixel() const { return PixelFormats::BytesPerPixel(GetBitsPerPixel()); }

Surface* CreateDibSurface(int width, int height, PixelFormat format) {
  return new (std::nothrow) DibSurface(width, height, format);
}

Surface* NewDibSurface(int width, int height, PixelFormat format) { return CreateDibSurface(width, height, format); }
