// Makes bitmap fonts from a main glyph file and an optional outline glyph file (".bf"), whose
// glyph images become memory images of the image manager.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/font/GraphicsLib_FontFactory.h"

class GraphicsLib_GlyphSet;
class GraphicsLib_ImageManager;
class GraphicsLib_ImageRegion;

class GraphicsLib_BitmapFontFactory : public GraphicsLib_FontFactory {
 public:
  explicit GraphicsLib_BitmapFontFactory(GraphicsLib_ImageManager* manager) : manager_(manager) {}
  ~GraphicsLib_BitmapFontFactory() override;

  // A new font, or null without a main file, or when a file cannot be read or is not consistent
  // (a bad outline file fails the whole font).
  GraphicsLib_Font* CreateFont(int id) override;
  // Copies the path (narrow, ANSI code page); null clears it.
  void SetGlyphFile(const char* path);
  void SetOutlineGlyphFile(const char* path);

 private:
  char* mainPath_ = nullptr;
  char* outlinePath_ = nullptr;
  GraphicsLib_ImageManager* manager_;
};

// Null for a null manager or without memory.
GraphicsLib_BitmapFontFactory* CreateBitmapFontFactory(GraphicsLib_ImageManager* manager);

// Reads a glyph file: its glyph set and a region of its glyph image (a new memory image). False,
// with nothing made, for a file that cannot be read, a glyph set that is not consistent, an image
// that no strategy decodes or that is too small for the cells.
bool ReadGlyphFile(GraphicsLib_ImageManager* manager, const char* path, std::unique_ptr<GraphicsLib_GlyphSet>* set,
                   GraphicsLib_ImageRegion** region);
// The same for file bytes in memory.
bool ReadGlyphBytes(GraphicsLib_ImageManager* manager, const std::uint8_t* bytes, std::uint32_t size,
                    std::unique_ptr<GraphicsLib_GlyphSet>* set, GraphicsLib_ImageRegion** region);
