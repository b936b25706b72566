#include "graphics/image/GraphicsLib_BMP_LoadStrategy.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/ByteReaders.h"
#include "graphics/surface/DibSurface.h"
#include "platform/Gdi.h"

namespace {

// The file header (14 bytes) and the fields of the info header that decoding needs.
constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
// The largest info header of the format's later versions is 124 bytes; larger values are damage.
constexpr std::uint32_t kMaxInfoHeaderBytes = 1024;
// The platform refuses larger bitmaps anyway; checking first keeps the size arithmetic small.
constexpr std::int32_t kMaxSide = 16384;

struct BmpLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;  // as stored: negative for rows stored top row first
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t colourCount = 0;  // the colour-count field as stored
  std::uint32_t masks[3] = {0, 0, 0};
  std::int64_t tableOffset = 0;    // the colour table, from the start of the file
  std::uint32_t tableEntries = 0;  // entries that the table holds
  std::int64_t pixelOffset = 0;    // the pixel array, from the start of the file
  std::int64_t pixelBytes = 0;
  PixelFormat format = 0;
};

bool IsGreyEntry(const std::uint8_t* data, std::int64_t offset) {
  return data[offset] == data[offset + 1] && data[offset + 1] == data[offset + 2];
}

// Reads and checks the headers. False for a variant the decoder does not handle and for every
// header, table or pixel array that does not fit in the given bytes.
bool ReadLayout(const std::uint8_t* data, std::int64_t length, BmpLayout& out) {
  if (length < kFileHeaderBytes + kInfoHeaderBytes) return false;
  const std::uint32_t pixelOffsetField = ReadU32At(data, 10);
  const std::uint32_t infoBytes = ReadU32At(data, 14);
  if (infoBytes < kInfoHeaderBytes || infoBytes > kMaxInfoHeaderBytes) return false;
  if (kFileHeaderBytes + infoBytes > length) return false;
  out.width = static_cast<std::int32_t>(ReadU32At(data, 18));
  out.height = static_cast<std::int32_t>(ReadU32At(data, 22));
  out.bitCount = static_cast<std::uint16_t>(ReadU16At(data, 28));
  out.compression = ReadU32At(data, 30);
  out.colourCount = ReadU32At(data, 46);
  if (out.width <= 0 || out.width > kMaxSide || out.height == 0 || out.height < -kMaxSide ||
      out.height > kMaxSide) {
    return false;
  }

  std::int64_t afterHeader = kFileHeaderBytes + infoBytes;
  std::uint32_t entries = 0;
  if (out.compression == ce::BI_RGB) {
    if (out.bitCount == 8) {
      entries = out.colourCount != 0 ? out.colourCount : 256;
      if (entries > 256) return false;
    } else if (out.bitCount == 24) {
      entries = out.colourCount;  // an optional table that the pixels do not use
    } else {
      return false;
    }
  } else if (out.compression == ce::BI_BITFIELDS) {
    if (out.bitCount != 16 && out.bitCount != 32) return false;
    // The three masks follow the 40 bytes of the basic header, inside the longer headers of later
    // versions of the format. A colour count of 0 is the usual case: nothing but the masks.
    if (infoBytes < kInfoHeaderBytes + 12) afterHeader += 12;
    if (afterHeader > length) return false;
    for (int i = 0; i < 3; ++i) out.masks[i] = ReadU32At(data, static_cast<int>(kFileHeaderBytes + 40 + 4 * i));
    entries = out.colourCount;
  } else {
    // Run-length encoded and the later compressions are not decoded.
    return false;
  }
  out.tableOffset = afterHeader;
  out.tableEntries = entries;
  const std::int64_t tableEnd = afterHeader + std::int64_t{4} * entries;
  if (tableEnd > length) return false;

  const std::int64_t stride = ((std::int64_t{out.width} * out.bitCount + 31) / 32) * 4;
  out.pixelBytes = stride * std::abs(std::int64_t{out.height});
  // The pixel array normally starts where the file header says; a position inside the headers or
  // one that leaves too few bytes falls back to the end of the colour table.
  if (pixelOffsetField >= tableEnd && pixelOffsetField + out.pixelBytes <= length) {
    out.pixelOffset = pixelOffsetField;
  } else {
    out.pixelOffset = tableEnd;
  }
  if (out.pixelOffset + out.pixelBytes > length) return false;

  if (out.compression == ce::BI_RGB) {
    if (out.bitCount == 24) {
      out.format = PixelFormats::kRgb24;
    } else {
      // A grey table that names its size holds a grey or coverage image.
      const bool grey = out.colourCount != 0 && IsGreyEntry(data, out.tableOffset) &&
                        IsGreyEntry(data, out.tableOffset + 4 * (out.colourCount / 2));
      out.format = grey ? PixelFormats::kGrey8 : PixelFormats::kRgb565;
    }
  } else if (out.bitCount == 16) {
    if (out.masks[0] == 0x0F00 && out.masks[1] == 0x00F0 && out.masks[2] == 0x000F) {
      out.format = PixelFormats::kRgb444;
    } else if (out.masks[0] == 0xF800 && out.masks[1] == 0x07E0 && out.masks[2] == 0x001F) {
      out.format = PixelFormats::kRgb565;
    } else {
      return false;
    }
  } else {
    if (out.masks[0] != 0x00FF0000 || out.masks[1] != 0x0000FF00 || out.masks[2] != 0x000000FF) return false;
    out.format = PixelFormats::kRgb32;
  }
  return true;
}

}  // namespace

bool GraphicsLib_BMP_LoadStrategy::CanLoad(const std::uint8_t* data, int length) {
  return data != nullptr && length >= 8 && data[0] == 0x42 && data[1] == 0x4D;
}

Surface* GraphicsLib_BMP_LoadStrategy::Load(const std::uint8_t* data, int length) {
  if (data == nullptr || !CanLoad(data, length)) return nullptr;
  BmpLayout layout;
  if (!ReadLayout(data, length, layout)) return nullptr;

  const int height = std::abs(layout.height);
  Surface* surface = CreateDibSurface(layout.width, height, layout.format);
  if (surface == nullptr) return nullptr;
  if (surface->GetBitmapHandle() == nullptr) {
    surface->Release();
    return nullptr;
  }

  ce::HDC target = ce::CreateCompatibleDC(nullptr);
  if (target == nullptr) return surface;  // a surface without the pixels, as the platform allows

  std::unique_ptr<ce::BITMAPINFO> info(new (std::nothrow) ce::BITMAPINFO{});
  if (!info) {
    ce::DeleteDC(target);
    surface->Release();
    return nullptr;
  }
  ce::BITMAPINFOHEADER& header = info->bmiHeader;
  header.biSize = kInfoHeaderBytes;
  header.biWidth = layout.width;
  header.biHeight = layout.height;  // the sign tells the platform the row order
  header.biPlanes = 1;
  header.biBitCount = layout.bitCount;
  header.biCompression = layout.compression;
  if (layout.bitCount == 8) {
    header.biClrUsed = layout.tableEntries;
    for (std::uint32_t i = 0; i < layout.tableEntries; ++i) {
      const std::uint8_t* entry = data + layout.tableOffset + 4 * i;
      info->bmiColors[i] = ce::RGBQUAD{entry[0], entry[1], entry[2], 0};
    }
  }
  for (int i = 0; i < 3; ++i) info->bmiMasks[i] = layout.masks[i];

  void* bits = nullptr;
  ce::HBITMAP section = ce::CreateDIBSection(nullptr, info.get(), ce::DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr || bits == nullptr) {
    if (section != nullptr) ce::DeleteObject(section);
    ce::DeleteDC(target);
    surface->Release();
    return nullptr;
  }
  std::memcpy(bits, data + layout.pixelOffset, static_cast<std::size_t>(layout.pixelBytes));

  bool copied = false;
  ce::HDC source = ce::CreateCompatibleDC(nullptr);
  if (source != nullptr) {
    ce::HGDIOBJ oldSource = ce::SelectObject(source, section);
    ce::HGDIOBJ oldTarget = ce::SelectObject(target, surface->GetBitmapHandle());
    // The platform converts the pixels into the surface's format; the absolute height copies
    // top-down files as well as bottom-up ones.
    copied = ce::BitBlt(target, 0, 0, layout.width, height, source, 0, 0, ce::SRCCOPY) != 0;
    if (oldTarget != nullptr) ce::SelectObject(target, oldTarget);
    if (oldSource != nullptr) ce::SelectObject(source, oldSource);
    ce::DeleteDC(source);
  }
  ce::DeleteDC(target);
  ce::DeleteObject(section);
  if (!copied) {
    surface->Release();
    return nullptr;
  }
  return surface;
}
