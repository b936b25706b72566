/*
 * Turns bitmaps and the screen into PNG files through libpng. Each public function checks its
 * source, then hands a per-pixel callback to one shared row writer, directly or through an RGB
 * adapter that unpacks a COLORREF. The callbacks are called row by row from the top while the file
 * is being written, so no full copy of the picture is built for the encoder.
 */
#include "platform/Png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/Screen.h"
#include "platform/gdi/GdiObjects.h"

namespace ce {

namespace {

// Writes width x height pixels as 8-bit grey (channels 1), RGB (channels 3, pixelAt(x, y, out)
// fills red, green and blue) or RGBA (channels 4, alpha too).
template <typename PixelAt>
bool WritePng(int width, int height, int channels, PixelAt pixelAt, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Changed after setjmp and read after a possible longjmp, so it must be volatile to have a
  // defined value there.
  volatile bool ok = false;
  // Built before setjmp, so a jump out of libpng cannot skip its construction or leave it
  // undestroyed.
  std::vector<png_byte> row(static_cast<size_t>(width) * channels);
  // libpng reports errors by jumping back here with a nonzero value; the block is then skipped, ok
  // stays false and the cleanup below still runs.
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4   ? PNG_COLOR_TYPE_RGBA
                 : channels == 1 ? PNG_COLOR_TYPE_GRAY
                                 : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixelAt(x, y, &row[static_cast<size_t>(x) * channels]);
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // fclose comes first so the file is closed even after a failure, and an error while flushing the
  // last data also gives false.
  return std::fclose(file) == 0 && ok;
}

// Writes width x height pixels given by colourAt(x, y) as 8-bit RGB.
template <typename ColourAt>
bool WriteRgbPng(int width, int height, ColourAt colourAt, const std::string& path) {
  return WritePng(
      width, height, 3,
      [&](int x, int y, png_byte* out) {
        const COLORREF c = colourAt(x, y);
        out[0] = GetRValue(c);
        out[1] = GetGValue(c);
        out[2] = GetBValue(c);
      },
      path);
}

}  // namespace

bool WriteBitmapPng(HBITMAP handle, const std::string& path, int scale) {
  auto bitmap = gdi::FindBitmap(handle);
  if (!bitmap || scale < 1) return false;
  // Integer division repeats source pixels: with scale 3, output columns 0 to 2 read column 0 and
  // columns 3 to 5 read column 1.
  return WriteRgbPng(
      bitmap->Width() * scale, bitmap->Height() * scale,
      [&](int x, int y) { return bitmap->GetColour(x / scale, y / scale); }, path);
}

bool WriteBitmapPngWithAlpha(HBITMAP handle, const std::string& path) {
  auto bitmap = gdi::FindBitmap(handle);
  if (!bitmap || bitmap->Format().BitsPerPixel() != 32) return false;
  return WritePng(
      bitmap->Width(), bitmap->Height(), 4,
      [&](int x, int y, png_byte* out) {
        // Four bytes per pixel, stored blue first, so red and blue change places on the way out.
        const std::uint8_t* pixel = bitmap->Row(y) + static_cast<size_t>(x) * 4;
        out[0] = pixel[2];
        out[1] = pixel[1];
        out[2] = pixel[0];
        out[3] = pixel[3];
      },
      path);
}

bool WriteBitmapPngGrey(HBITMAP handle, const std::string& path) {
  auto bitmap = gdi::FindBitmap(handle);
  if (!bitmap || bitmap->Format().BitsPerPixel() != 8) return false;
  return WritePng(
      bitmap->Width(), bitmap->Height(), 1,
      [&](int x, int y, png_byte* out) { out[0] = bitmap->Row(y)[x]; }, path);
}

bool WriteScreenPng(const std::string& path) {
  const screen::Pixels pixels = screen::Read();
  const std::vector<COLORREF> image = screen::Compose();
  // The callback indexes image by the dimensions from Read, so the pixel count must agree first.
  if (image.size() != static_cast<std::size_t>(pixels.width) * pixels.height) return false;
  return WriteRgbPng(pixels.width, pixels.height,
                     [&](int x, int y) { return image[static_cast<std::size_t>(y) * pixels.width + x]; }, path);
}

}  // namespace ce
