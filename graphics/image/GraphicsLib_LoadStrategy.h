// One image file format: recognises its bytes and decodes them into a new surface.
#pragma once

#include <cstdint>

class Surface;

class GraphicsLib_LoadStrategy {
 public:
  GraphicsLib_LoadStrategy() = default;
  GraphicsLib_LoadStrategy(const GraphicsLib_LoadStrategy&) = delete;
  GraphicsLib_LoadStrategy& operator=(const GraphicsLib_LoadStrategy&) = delete;
  virtual ~GraphicsLib_LoadStrategy() = default;

  // True when the bytes start like this strategy's format.
  virtual bool CanLoad(const std::uint8_t* data, int length) = 0;
  // A new surface that the caller owns, or null.
  virtual Surface* Load(const std::uint8_t* data, int length) = 0;
  // A constant text that lives as long as the program; the loader keys its map with it.
  virtual const char* GetName() const = 0;
};
