// A font drawn from pre-rendered glyph images: a main glyph file and, optionally, an outline glyph
// file drawn underneath (a halo). Each file holds a glyph set and one image of all glyph cells,
// which the font keeps as a memory image of the image manager through its region.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/font/GraphicsLib_GlyphCodeMapper.h"
#include "graphics/font/GraphicsLib_GlyphSet.h"

class GraphicsLib_ImageRegion;

class GraphicsLib_BitmapFont : public GraphicsLib_Font {
 public:
  // Takes the regions and glyph sets (outline ones may be null).
  GraphicsLib_BitmapFont(int id, GraphicsLib_ImageRegion* mainRegion, std::unique_ptr<GraphicsLib_GlyphSet> mainSet,
                         GraphicsLib_ImageRegion* outlineRegion, std::unique_ptr<GraphicsLib_GlyphSet> outlineSet);
  // Releases both regions, which removes their memory images.
  ~GraphicsLib_BitmapFont() override;

  int GetId() const override { return id_; }
  // From the outline glyph set when there is one.
  int GetHeight() override;
  int GetAscent() override;
  int GetDescent() override;
  // False for a null text; true for an empty one. Angle 0 draws horizontally, any other angle
  // along that direction.
  bool DrawText(Renderer* renderer, const char* text, const GfxRect* rect, int flags, std::int16_t angle) override;
  bool MeasureText(Renderer* renderer, const char* text, int flags, int* width, int* height,
                   std::int16_t angle) override;
  bool MeasureInk(const char* text, int* left, int* right) override;
  int IsBitmapFont() const override { return 1; }

  const GraphicsLib_GlyphSet* GetMainSet() const { return mainSet_.get(); }
  const GraphicsLib_GlyphSet* GetOutlineSet() const { return outlineSet_.get(); }
  GraphicsLib_ImageRegion* GetMainRegion() const { return mainRegion_; }
  GraphicsLib_ImageRegion* GetOutlineRegion() const { return outlineRegion_; }
  // The glyph set that measures: the outline one when there is one.
  const GraphicsLib_GlyphSet* MeasuringSet() const { return outlineSet_ ? outlineSet_.get() : mainSet_.get(); }
  GraphicsLib_GlyphCodeMapper& GetMapper() { return mapper_; }

 private:
  int id_;
  GraphicsLib_ImageRegion* mainRegion_;
  GraphicsLib_ImageRegion* outlineRegion_;
  std::unique_ptr<GraphicsLib_GlyphSet> mainSet_;
  std::unique_ptr<GraphicsLib_GlyphSet> outlineSet_;
  GraphicsLib_GlyphCodeMapper mapper_;
};
