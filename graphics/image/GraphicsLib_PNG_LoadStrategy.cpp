#include "graphics/image/GraphicsLib_PNG_LoadStrategy.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/surface/DibSurface.h"

namespace {

// The read position of one decode. Each decode has its own, so that images can be decoded on
// several threads at once.
struct MemoryCursor {
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
  std::size_t position = 0;
};

// libpng's read callback: copies the next count bytes, or stops the decode through libpng's error
// path when the data ends first (a chunk that claims more bytes than the file has).
void PngMemoryRead(png_structp png, png_bytep destination, std::size_t count) {
  auto* cursor = static_cast<MemoryCursor*>(png_get_io_ptr(png));
  if (cursor == nullptr || count > cursor->length - cursor->position) {
    png_error(png, "data ends inside a chunk");
  }
  std::memcpy(destination, cursor->data + cursor->position, count);
  cursor->position += count;
}

// Errors leave the decode through its error point; warnings (unknown or damaged ancillary chunks
// that libpng skips) are not reported.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Everything a decode owns, kept outside the function that holds the error point so that a jump
// back to it leaves nothing behind.
struct PngDecode {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  MemoryCursor cursor;
  Surface* surface = nullptr;
  std::unique_ptr<std::uint8_t[]> rows;

  ~PngDecode() {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, endInfo != nullptr ? &endInfo : nullptr);
    if (surface != nullptr) surface->Release();
  }
};

// Writes one decoded row (1, 3 or 4 bytes per pixel by the format) into row y of the surface.
void StoreRow(Surface& surface, int y, const std::uint8_t* row) {
  std::uint8_t* out = surface.GetBits2() + static_cast<std::ptrdiff_t>(y) * surface.GetStride();
  const int width = surface.GetWidth();
  switch (surface.GetFormat()) {
    case PixelFormats::kGrey8:
      std::memcpy(out, row, static_cast<std::size_t>(width));
      break;
    case PixelFormats::kRgb565:
      for (int x = 0; x < width; ++x, row += 3, out += 2) {
        const unsigned word = (static_cast<unsigned>(row[0] & 0xF8) << 8) |
                              (static_cast<unsigned>(row[1] & 0xFC) << 3) | (row[2] >> 3);
        out[0] = static_cast<std::uint8_t>(word);
        out[1] = static_cast<std::uint8_t>(word >> 8);
      }
      break;
    default:  // 32-bit: blue, green, red, alpha
      for (int x = 0; x < width; ++x, row += 4, out += 4) {
        out[0] = row[2];
        out[1] = row[1];
        out[2] = row[0];
        out[3] = row[3];
      }
      break;
  }
}

// Runs the decode under libpng's error point; false when libpng reported an error or the image
// cannot be stored. Nothing here owns memory: d does.
bool Decode(PngDecode& d) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_read_fn(d.png, &d.cursor, PngMemoryRead);
  png_set_user_limits(d.png, GraphicsLib_PNG_LoadStrategy::kMaxSide, GraphicsLib_PNG_LoadStrategy::kMaxSide);
  // libpng reads a chunk whole into memory of the length the chunk claims: a file of a few bytes
  // could make it allocate hundreds of megabytes. The chunks the image needs beyond its header and
  // data (palette, transparency) are small; every ancillary chunk the loader does not use is
  // skipped unread, and no chunk may take more memory than the largest image's pixels.
  png_set_chunk_malloc_max(d.png, GraphicsLib_PNG_LoadStrategy::kMaxChunkBytes);
  png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  static const png_byte kUnused[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0"
                                    "sRGB\0tEXt\0tIME\0zTXt";
  png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, kUnused, static_cast<int>(sizeof kUnused / 5));
  png_read_info(d.png, d.info);
  const png_uint_32 width = png_get_image_width(d.png, d.info);
  const png_uint_32 height = png_get_image_height(d.png, d.info);
  if (std::uint64_t{width} * height > GraphicsLib_PNG_LoadStrategy::kMaxPixels) return false;
  const int colourType = png_get_color_type(d.png, d.info);

  PixelFormat format;
  int channels;
  if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) {
    format = PixelFormats::kRgb32;
    channels = 4;
  } else if (colourType == PNG_COLOR_TYPE_GRAY) {
    // Grey levels below 8 bits are widened; a transparent grey value is not kept, as a grey
    // surface has no alpha (the same as grey with an alpha channel losing it below).
    format = PixelFormats::kGrey8;
    channels = 1;
    png_set_expand_gray_1_2_4_to_8(d.png);
  } else {
    format = PixelFormats::kRgb565;
    channels = 3;
    png_set_expand(d.png);  // palette to RGB, transparency to alpha, which is then dropped
    png_set_strip_alpha(d.png);
    png_set_gray_to_rgb(d.png);
  }
  png_set_strip_16(d.png);
  const int passes = png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);

  // The transformations must give exactly the row layout that StoreRow reads.
  const std::size_t rowBytes = png_get_rowbytes(d.png, d.info);
  if (png_get_bit_depth(d.png, d.info) != 8 || png_get_channels(d.png, d.info) != channels ||
      rowBytes != static_cast<std::size_t>(width) * channels) {
    return false;
  }

  d.surface = CreateDibSurface(static_cast<int>(width), static_cast<int>(height), format);
  if (d.surface == nullptr || d.surface->GetBits2() == nullptr) return false;

  // A non-interlaced image is stored row by row through one row buffer. The passes of an
  // interlaced image each fill in some pixels of the rows, so they need every row kept until the
  // last pass.
  const std::size_t keptRows = passes > 1 ? height : 1;
  d.rows.reset(new (std::nothrow) std::uint8_t[rowBytes * keptRows]);
  if (!d.rows) return false;
  std::memset(d.rows.get(), 0, rowBytes * keptRows);
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      std::uint8_t* row = d.rows.get() + (passes > 1 ? rowBytes * y : 0);
      png_read_row(d.png, row, nullptr);
      if (passes == 1) StoreRow(*d.surface, static_cast<int>(y), row);
    }
  }
  if (passes > 1) {
    for (png_uint_32 y = 0; y < height; ++y) StoreRow(*d.surface, static_cast<int>(y), d.rows.get() + rowBytes * y);
  }
  png_read_end(d.png, d.endInfo);
  return true;
}

}  // namespace

bool GraphicsLib_PNG_LoadStrategy::CanLoad(const std::uint8_t* data, int length) {
  return data != nullptr && length >= 8 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
}

Surface* GraphicsLib_PNG_LoadStrategy::Load(const std::uint8_t* data, int length) {
  if (data == nullptr || !CanLoad(data, length)) return nullptr;
  PngDecode d;
  d.cursor.data = data;
  d.cursor.length = static_cast<std::size_t>(length);
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (d.png == nullptr) return nullptr;
  d.info = png_create_info_struct(d.png);
  d.endInfo = png_create_info_struct(d.png);
  if (d.info == nullptr || d.endInfo == nullptr) return nullptr;
  if (!Decode(d)) return nullptr;
  Surface* surface = d.surface;
  d.surface = nullptr;
  return surface;
}
