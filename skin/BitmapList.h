// The bitmaps of a frame: the graphics image manager, which loads PNG and BMP files on use,
// addressed by the skin's numeric ids or by name.
#pragma once

#include <functional>
#include <string>

class GraphicsLib_ImageManager;
class SkinBitmap;

class BitmapList {
 public:
  // Turns a file name of the skin into a path; empty when it cannot be resolved.
  using PathResolver = std::function<std::string(const char* name)>;

  explicit BitmapList(PathResolver resolve);
  BitmapList(const BitmapList&) = delete;
  BitmapList& operator=(const BitmapList&) = delete;
  // Releases the image manager and with it every image.
  virtual ~BitmapList();

  // "[name@]file": the file registered under the id; the id, or 0 when the value is empty, the
  // file cannot be resolved or does not exist.
  int AddBitmap(int id, const char* value);
  // The same under a new automatic id.
  int AddBitmapFile(const char* value);
  // A decimal id (when registered), an image name, or the resolved file of "[name@]file"; 0 when
  // none is known. Nothing is loaded.
  int FindId(const char* text);
  // A new bitmap object for the image of the id (loading it), or null when the id is unknown.
  SkinBitmap* GetBitmap(int id);
  // Forgets the image of the id; false when it is unknown or still in use.
  bool RemoveBitmap(int id);
  GraphicsLib_ImageManager* GetImages() const { return images_; }

 private:
  // The resolved path of the value's file part; empty when there is none.
  std::string ResolveFile(const char* value);

  PathResolver resolve_;
  GraphicsLib_ImageManager* images_;
};
