/*
 * Guards the text calls of a bitmap font and hands them to the free layout functions. Each call
 * has the font's own mapper turn the text into glyph codes, then passes the codes and the font
 * itself to a horizontal or a rotated routine, which reads the glyph sets and regions back through
 * the getters. The mapper's lock is held from the conversion until the layout routine returns, so
 * the code pointer is used only under it.
 */
#include "graphics/font/GraphicsLib_BitmapFont.h"

#include "graphics/font/GraphicsLib_BitmapFontLayout.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"

GraphicsLib_BitmapFont::GraphicsLib_BitmapFont(int id, GraphicsLib_ImageRegion* mainRegion,
                                               std::unique_ptr<GraphicsLib_GlyphSet> mainSet,
                                               GraphicsLib_ImageRegion* outlineRegion,
                                               std::unique_ptr<GraphicsLib_GlyphSet> outlineSet)
    : id_(id),
      mainRegion_(mainRegion),
      outlineRegion_(outlineRegion),
      mainSet_(std::move(mainSet)),
      outlineSet_(std::move(outlineSet)) {}

// Both regions belong to the font from construction on, so the code that made it must not release
// them too. The glyph sets free themselves.
GraphicsLib_BitmapFont::~GraphicsLib_BitmapFont() {
  if (mainRegion_ != nullptr) mainRegion_->Release();
  if (outlineRegion_ != nullptr) outlineRegion_->Release();
}

int GraphicsLib_BitmapFont::GetHeight() { return MeasuringSet() != nullptr ? MeasuringSet()->GetHeight() : 0; }
int GraphicsLib_BitmapFont::GetAscent() { return MeasuringSet() != nullptr ? MeasuringSet()->GetAscent() : 0; }
int GraphicsLib_BitmapFont::GetDescent() { return MeasuringSet() != nullptr ? MeasuringSet()->GetDescent() : 0; }

bool GraphicsLib_BitmapFont::DrawText(Renderer* renderer, const char* text, const GfxRect* rect, int flags,
                                      std::int16_t angle) {
  if (text == nullptr || !mainSet_ || renderer == nullptr || rect == nullptr) return false;
  if (text[0] == 0) return true;
  LockGuard hold(&mapper_.Lock());
  const std::uint16_t* codes = mapper_.Convert(text, nullptr);
  if (angle == 0) return DrawTextHorizontal(*this, renderer, codes, *rect, flags);
  return DrawTextRotated(*this, renderer, codes, *rect, flags, angle);
}

bool GraphicsLib_BitmapFont::MeasureText(Renderer* renderer, const char* text, int flags, int* width, int* height,
                                         std::int16_t angle) {
  if (text == nullptr || !mainSet_ || width == nullptr || height == nullptr) return false;
  // An empty text succeeds before the lock is taken and leaves width and height as the caller had
  // them; MeasureInk zeroes its results first.
  if (text[0] == 0) return true;
  LockGuard hold(&mapper_.Lock());
  const std::uint16_t* codes = mapper_.Convert(text, nullptr);
  if (angle == 0) return MeasureTextHorizontal(*this, renderer, codes, flags, width, height);
  return MeasureTextRotated(*this, renderer, codes, flags, width, height, angle);
}

bool GraphicsLib_BitmapFont::MeasureInk(const char* text, int* left, int* right) {
  *left = *right = 0;
  if (text == nullptr || !mainSet_) return false;
  if (text[0] == 0) return true;
  LockGuard hold(&mapper_.Lock());
  return MeasureInkHorizontal(*this, mapper_.Convert(text, nullptr), left, right);
}
