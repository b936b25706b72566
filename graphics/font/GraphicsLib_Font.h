// The font interface through which renderers draw and measure text. Text is 8-bit in the ANSI
// code page; rectangles are inclusive; the angle is in degrees.
#pragma once

#include <cstdint>

#include "graphics/raster/GfxRect.h"

class Renderer;

class GraphicsLib_Font {
 public:
  // Text flags.
  static constexpr int kAlignLeft = 0x01;  // also the meaning of 0 for bitmap fonts
  static constexpr int kCentre = 0x02;
  static constexpr int kAlignRight = 0x04;
  static constexpr int kCentreVertically = 0x10;
  static constexpr int kAlignBottom = 0x20;
  // Bitmap fonts: with centring, text at least as wide as the rectangle is aligned left instead.
  // System fonts: a single line.
  static constexpr int kSingleLineOrLeftWhenWide = 0x40;

  GraphicsLib_Font() = default;
  GraphicsLib_Font(const GraphicsLib_Font&) = delete;
  GraphicsLib_Font& operator=(const GraphicsLib_Font&) = delete;
  virtual ~GraphicsLib_Font() = default;

  virtual int GetId() const = 0;
  virtual int GetHeight() = 0;
  virtual int GetAscent() = 0;
  virtual int GetDescent() = 0;
  virtual bool DrawText(Renderer* renderer, const char* text, const GfxRect* rect, int flags,
                        std::int16_t angle) = 0;
  virtual bool MeasureText(Renderer* renderer, const char* text, int flags, int* width, int* height,
                           std::int16_t angle) = 0;
  // The columns, counted from where drawing starts the text, between which its letters lie (the
  // measured width also holds the room a letter cell leaves beside the last letter): left is the
  // first, right one past the last. False when the font cannot tell (system fonts).
  virtual bool MeasureInk(const char*, int* left, int* right) {
    *left = *right = 0;
    return false;
  }
  // 0 for system fonts, 1 for bitmap fonts.
  virtual int IsBitmapFont() const = 0;
  virtual void Release() { delete this; }
};
