// The image decoders of a program by name: picks the load strategy that recognises the bytes of an
// image (or the one asked for) and decodes them into a new surface. Owns its strategies.
#pragma once

#include <cstdint>

#include "foundation/CriticalSection.h"
#include "foundation/HashMap.h"

class GraphicsLib_LoadStrategy;
class Surface;

class GraphicsLib_ImageLoader {
 public:
  GraphicsLib_ImageLoader();
  GraphicsLib_ImageLoader(const GraphicsLib_ImageLoader&) = delete;
  GraphicsLib_ImageLoader& operator=(const GraphicsLib_ImageLoader&) = delete;
  // Deletes every registered strategy.
  virtual ~GraphicsLib_ImageLoader();

  // Takes ownership. False for a null strategy, a null or empty name, and for another object
  // under a name already registered (the same object again is true and changes nothing).
  virtual bool Register(GraphicsLib_LoadStrategy* strategy);
  // Removes the strategy of that name and gives it back to the caller (not deleted).
  virtual bool Unregister(const char* name);
  // Unregister with the strategy's name: removes whatever strategy carries that name.
  virtual bool UnregisterStrategy(GraphicsLib_LoadStrategy* strategy);
  // A registered strategy named by strategyName decodes alone; without a name (or with an unknown
  // one) the first strategy that recognises the bytes does. Null when none can.
  virtual Surface* LoadFromMemory(const std::uint8_t* data, int length, const char* strategyName);
  // Reads the whole file (narrow path in the ANSI code page) and decodes it as LoadFromMemory does.
  virtual Surface* LoadFromFile(const char* path, const char* strategyName);
  virtual bool FileExists(const char* path);
  virtual void Release() { delete this; }

  // Files above this size are not read: no image of the system comes near it.
  static constexpr std::uint32_t kMaxFileBytes = 64u << 20;

 private:
  StringMap strategies_;
  CriticalSection lock_;
};
