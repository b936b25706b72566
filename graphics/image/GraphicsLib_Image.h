// One image of the image manager: a named image loads its file (and a mask file beside it) on its
// first lock and unloads on its last unlock; a memory image is born with its surface and leaves the
// manager on its last unlock.
#pragma once

#include <cstdint>

class GraphicsLib_ImageManager;
class Surface;

class GraphicsLib_Image {
 public:
  // Copies the name. A memory image (loadsFromFile false) takes ownership of the surface.
  GraphicsLib_Image(GraphicsLib_ImageManager* manager, int id, const char* name, bool loadsFromFile,
                    Surface* surface = nullptr);
  GraphicsLib_Image(const GraphicsLib_Image&) = delete;
  GraphicsLib_Image& operator=(const GraphicsLib_Image&) = delete;
  // Releases the mask and the surface.
  virtual ~GraphicsLib_Image();

  virtual Surface* GetSurface() const { return surface_; }
  virtual Surface* GetMask() const { return mask_; }
  // Releases the current mask and keeps the given one (null clears it).
  virtual void SetMask(Surface* mask);
  // -1 without a surface.
  virtual int GetWidth() const;
  virtual int GetHeight() const;
  virtual bool IsLoaded() const { return surface_ != nullptr; }
  virtual int GetId() const { return id_; }
  virtual const char* GetName() const { return name_; }
  virtual void Lock();
  // The last unlock of a memory image destroys it: nothing of the image may be used afterwards.
  virtual void Unlock();
  virtual bool IsLocked() const { return lockCount_ != 0; }

  bool LoadsFromFile() const { return loadsFromFile_; }

  // The mask file of an image file: "_msk" inserted before the last '.' of the name, or appended
  // when the name has no '.'. The caller frees the result with delete[].
  static char* MaskFileName(const char* name);

 private:
  int id_;
  char* name_;
  int lockCount_ = 0;
  bool loadsFromFile_;
  Surface* mask_ = nullptr;
  Surface* surface_ = nullptr;
  GraphicsLib_ImageManager* manager_;
};
