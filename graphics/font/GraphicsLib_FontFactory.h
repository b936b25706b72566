// Makes fonts; the font registry asks a factory for the font it registers.
#pragma once

class GraphicsLib_Font;

class GraphicsLib_FontFactory {
 public:
  GraphicsLib_FontFactory() = default;
  GraphicsLib_FontFactory(const GraphicsLib_FontFactory&) = delete;
  GraphicsLib_FontFactory& operator=(const GraphicsLib_FontFactory&) = delete;
  virtual ~GraphicsLib_FontFactory() = default;

  // A new font with the id, or null.
  virtual GraphicsLib_Font* CreateFont(int id) = 0;
  virtual void Release() { delete this; }
};
