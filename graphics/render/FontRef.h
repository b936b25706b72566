// The font selected into a renderer. The renderer does not own the font.
#pragma once

class GraphicsLib_Font;

struct FontRef {
  bool dirty = true;
  GraphicsLib_Font* font = nullptr;
};
