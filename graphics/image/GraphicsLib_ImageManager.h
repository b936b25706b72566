// The catalogue of a program's images by id and by name. Named images load from their files while
// some region uses them; memory images are decoded from bytes the caller holds. Drawing goes
// through the regions the manager hands out.
#pragma once

#include <cstdint>

#include "foundation/CriticalSection.h"
#include "foundation/HashMap.h"
#include "graphics/image/GraphicsLib_ImageLoader.h"

class GraphicsLib_Image;
class GraphicsLib_ImageRegion;
struct Colour;
struct GfxRect;

class GraphicsLib_ImageManager {
 public:
  // Automatic ids start here; explicit ids stay below.
  static constexpr int kFirstAutomaticId = 0x10000;

  GraphicsLib_ImageManager();
  GraphicsLib_ImageManager(const GraphicsLib_ImageManager&) = delete;
  GraphicsLib_ImageManager& operator=(const GraphicsLib_ImageManager&) = delete;
  // Unpins what PreloadAll pinned, then destroys every image and the loader with its strategies.
  virtual ~GraphicsLib_ImageManager();

  // A known id: true when it carries the same name (nothing changes). A new id gets a named image;
  // the name map keeps the first image of a name.
  virtual bool AddImage(int id, const char* name);
  // The id of the image of that name; a new name gets a named image with the next automatic id.
  // 0 when the image cannot be made.
  virtual int AddImageByName(const char* name);
  // False for an unknown or locked image.
  virtual bool RemoveImage(int id);
  virtual bool HasName(const char* name);
  virtual bool HasId(int id);
  // 0 for an unknown name.
  virtual int GetIdByName(const char* name);
  // A region of the image (which locks and so loads it), with the optional offset (two ints),
  // source rectangle and transparent colour applied. Null for an unknown id. The caller releases it.
  virtual GraphicsLib_ImageRegion* CreateRegion(int id, const int* offset, const GfxRect* rect,
                                                const Colour* transparent);
  // Decodes the bytes into a memory image "MemoryImage<id>" (id 0: the next automatic id) and
  // returns the region that holds its only lock; releasing it removes the image. Null for a known
  // id or bytes that no strategy decodes.
  virtual GraphicsLib_ImageRegion* CreateMemoryImage(int id, const std::uint8_t* data, int length);
  virtual GraphicsLib_ImageLoader* GetLoader() { return &loader_; }
  // The first call locks every image once, for the rest of the manager's life.
  virtual void PreloadAll();
  virtual void Release() { delete this; }

 private:
  using ImageMap = HashMap<std::int32_t, void*, IntKeyTraits>;

  GraphicsLib_Image* FindImage(int id);
  // The next automatic id that no image has yet.
  int TakeAutomaticId();
  void EnterName(const char* name, GraphicsLib_Image* image);

  GraphicsLib_ImageLoader loader_;
  ImageMap images_;
  StringMap names_;
  CriticalSection lock_;
  int nextId_ = kFirstAutomaticId;
  bool preloaded_ = false;
};

// A new manager, or null when memory runs out.
GraphicsLib_ImageManager* CreateImageManager();
