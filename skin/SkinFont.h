// A font of a skin, addressed by the skin's font id: a platform font made from a short
// description ("Tahoma,12,BOLD") or a bitmap font read from ".bf" files. The graphics font lives
// in the font list's registry; the record unregisters it when it goes.
#pragma once

#include <cstdint>

#include "platform/Types.h"

class GraphicsLib_Font;
class GraphicsLib_FontRegistry;
class Renderer;

class SkinFont {
 public:
  SkinFont(int id, GraphicsLib_Font* font, GraphicsLib_FontRegistry* registry)
      : id_(id), font_(font), registry_(registry) {}
  SkinFont(const SkinFont&) = delete;
  SkinFont& operator=(const SkinFont&) = delete;
  // Unregisters the font from the registry.
  virtual ~SkinFont();

  // The rectangle is inclusive; 0 without font.
  virtual int DrawText(Renderer* renderer, int angle, const char* text, int x1, int x2, int y1, int y2, int flags);
  virtual int GetHeight() = 0;
  virtual int Measure(Renderer* renderer, int angle, const char* text, int& width, int& height);
  virtual bool IsBitmapFont() const = 0;

  int GetAscent();
  // Makes this the renderer's font.
  void SelectInto(Renderer* renderer);
  // The platform font handle; null without font or for a bitmap font.
  ce::HFONT GetPlatformHandle();
  int GetId() const { return id_; }
  GraphicsLib_Font* GetFont() const { return font_; }

 protected:
  int id_;
  GraphicsLib_Font* font_;
  GraphicsLib_FontRegistry* registry_;
};

class SystemSkinFont : public SkinFont {
 public:
  SystemSkinFont(int id, GraphicsLib_Font* font, GraphicsLib_FontRegistry* registry, int height)
      : SkinFont(id, font, registry), height_(height) {}
  int GetHeight() override { return height_; }
  bool IsBitmapFont() const override { return false; }

 private:
  int height_;
};

class BitmapSkinFont : public SkinFont {
 public:
  using SkinFont::SkinFont;
  int GetHeight() override;
  bool IsBitmapFont() const override { return true; }
};
