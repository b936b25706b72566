// Renders a scalable font into bitmap font files: a glyph set and a grey coverage image of all
// glyph cells, one strip per drawing angle. Every glyph is centred in its cell, so an accent (a
// combining glyph drawn at the pen position of the letter before it) sits over any letter; the
// leading and trailing offsets are half of each glyph's advance less half the base advance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BitmapFontOptions {
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Pixels from the font's ascent to its descent; the cells grow where ink reaches beyond (accented
  // capitals) and by the outline radius on every side.
  int cellHeight = 16;
  unsigned codePage = 1252;       // the ANSI code page whose byte codes the file holds
  std::vector<int> angles = {0};  // degrees, any order; y grows downwards, positive turns clockwise
  int outlineRadius = 1;          // pixels the outline file grows each glyph by
};

struct BitmapFontFiles {
  std::vector<std::uint8_t> main;
  std::vector<std::uint8_t> outline;  // the same glyphs grown by the outline radius
};

// The glyph codes a file for the code page holds, ascending: the printable byte codes and, under
// 1252, the combining codes 0xFF00-0xFF0E instead of the accented letters that decompose.
std::vector<std::uint16_t> GlyphCodesFor(unsigned codePage);

// False with a message for an unreadable font, an unknown code page or a size out of range (4 to
// 200 pixels).
bool GenerateBitmapFont(const BitmapFontOptions& options, BitmapFontFiles* files, std::string* error);
