// The registry of a program's fonts by number. It owns its fonts: each is released when it is
// unregistered or when the registry goes. Explicit ids stay below 0x10000; automatic ids start
// there. Every operation holds the registry's lock.
#pragma once

#include <cstdint>

#include "foundation/CriticalSection.h"
#include "foundation/HashMap.h"

class GraphicsLib_Font;
class GraphicsLib_FontFactory;

class GraphicsLib_FontRegistry {
 public:
  static constexpr int kFirstAutomaticId = 0x10000;

  GraphicsLib_FontRegistry();
  GraphicsLib_FontRegistry(const GraphicsLib_FontRegistry&) = delete;
  GraphicsLib_FontRegistry& operator=(const GraphicsLib_FontRegistry&) = delete;
  virtual ~GraphicsLib_FontRegistry();

  // Makes the font with the factory (which stays with the caller) and stores it under the id, or
  // under a free automatic id for -1. The id of the new font, or -1: no factory, an explicit id of
  // 0x10000 or more, one in use, no free automatic id, or no font from the factory. The first font
  // becomes the default.
  virtual int Register(GraphicsLib_FontFactory* factory, int id);
  // Releases the font. When it was the default, the first remaining id becomes the default (-1
  // when none is left). False for an unknown id.
  virtual bool Unregister(int id);
  // False for a negative or unknown id.
  virtual bool SetDefault(int id);
  virtual int GetDefault();
  virtual bool Contains(int id);
  // The font of the id, or null; the registry keeps it.
  virtual GraphicsLib_Font* GetFont(int id);
  virtual void Release() { delete this; }

 private:
  using FontMap = HashMap<std::int32_t, GraphicsLib_Font*, IntKeyTraits>;

  CriticalSection lock_;
  FontMap fonts_;
  int defaultId_ = -1;
  int nextAutomaticId_ = kFirstAutomaticId;
};

// A new registry, or null without memory.
GraphicsLib_FontRegistry* CreateFontRegistry();
