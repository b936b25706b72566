// One bitmap of a frame's bitmap list, handed to the bitmap reference that owns it: the image
// (kept loaded while the object exists), its size, pixels and pixel format. Each object has its
// own source region and transparent colour, so references to one image do not disturb each other.
#pragma once

#include <string>

class BitmapList;
class GraphicsLib_ImageRegion;
class Surface;
struct Colour;

class SkinBitmap {
 public:
  // Pixel format codes of the toolkit.
  static constexpr int kFormatUnknown = 0;
  static constexpr int kFormatGrey = 1;
  static constexpr int kFormat565 = 3;
  static constexpr int kFormat24 = 4;
  static constexpr int kFormat32 = 5;

  // Takes the region (and with it the image's lock).
  SkinBitmap(int id, BitmapList* list, GraphicsLib_ImageRegion* region);
  SkinBitmap(const SkinBitmap&) = delete;
  SkinBitmap& operator=(const SkinBitmap&) = delete;
  // Releases the region, which unlocks the image.
  virtual ~SkinBitmap();

  // -1 without image.
  virtual int GetWidth();
  virtual int GetHeight();
  // The pixel as an opaque-by-default, set colour; false without image or outside it.
  virtual bool GetPixel(int x, int y, Colour& colour);
  virtual int GetPixelFormat();

  int GetId() const { return id_; }
  BitmapList* GetList() const { return list_; }
  const std::string& GetName() const { return name_; }
  GraphicsLib_ImageRegion* GetRegion() const { return region_; }
  // The image's pixels; null when it could not be loaded.
  Surface* GetSurface() const;

 private:
  int id_;
  BitmapList* list_;
  GraphicsLib_ImageRegion* region_;
  std::string name_;
};
