// Fonts of the platform, drawn by GDI: the system font (a font handle with its angle and height)
// and the factory that makes one from a face description.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/font/GraphicsLib_FontFactory.h"
#include "platform/Types.h"

class GraphicsLib_SystemFont : public GraphicsLib_Font {
 public:
  // Takes ownership of the handle.
  GraphicsLib_SystemFont(int id, ce::HFONT handle, std::int16_t angle, std::uint16_t height);
  ~GraphicsLib_SystemFont() override;

  int GetId() const override { return id_; }
  int GetHeight() override { return height_; }
  // Read from the platform's text metrics on first use.
  int GetAscent() override;
  int GetDescent() override;
  // Only for renderers of kind 1 (GDI) or 8 (combined) that have selected this font, and only at
  // an angle within 5 degrees of the font's own.
  bool DrawText(Renderer* renderer, const char* text, const GfxRect* rect, int flags, std::int16_t angle) override;
  bool MeasureText(Renderer* renderer, const char* text, int flags, int* width, int* height,
                   std::int16_t angle) override;
  int IsBitmapFont() const override { return 0; }
  ce::HFONT GetHandle() const { return handle_; }

  // The DrawText format for text flags.
  static ce::UINT FormatFor(int flags);

 private:
  void ReadMetrics();
  // The device context of a renderer that may draw this font at this angle, or null.
  ce::HDC UsableDc(Renderer* renderer, std::int16_t angle) const;

  int id_;
  ce::HFONT handle_;
  std::int16_t angle_;
  std::uint16_t height_;
  int ascent_ = 0;
  int descent_ = 0;
};

class GraphicsLib_SystemFontFactory : public GraphicsLib_FontFactory {
 public:
  // Null when the face is empty, the height is 0 or the platform refuses the font.
  GraphicsLib_Font* CreateFont(int id) override;

  // Replaces the face by a copy of the text when it is not null; always stores the height.
  bool SetFace(const char* name, int height);
  // Weight code: 4 normal, 7 bold (x 100).
  bool SetWeight(int code);
  bool SetAngle(int degrees);
  // Bit 0 italic, bit 1 underline, bit 2 strike-out.
  bool SetStyle(int bits);
  // 0 decorative, 1 modern, 2 roman, 3 script, 4 swiss, others don't care.
  bool SetFamily(int code);
  // 0 default, 1 ANSI, 2 Baltic, ... 14 Vietnamese; others default.
  bool SetCharset(int code);

  // The platform values of the codes.
  static ce::BYTE CharsetValue(int code);
  static ce::BYTE FamilyValue(int code);

 private:
  std::unique_ptr<char[]> face_;
  int weight_ = 4;
  int family_ = 5;
  int charset_ = 0;
  int angle_ = 0;
  int style_ = 0;
  int height_ = 0;
};

// A new system font factory, or null without memory.
GraphicsLib_SystemFontFactory* CreateSystemFontFactory();
