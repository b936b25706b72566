// A skin text laid out into lines of single-font, single-colour runs for a width, a font, a
// colour and a line limit. Inline markup: "^n^" breaks the line, "^b^" allows a break after the
// text before it, "^C255,0,0^" changes the colour, "^F50^" the font, "^^" is a caret. Lines wrap
// at the break characters; drawing aligns the block and puts every run of a line on one baseline.
// Runs keep copies of their text, so the layout never depends on (or writes into) the caller's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Colour.h"
#include "skin/SkinRect.h"

class SkinCanvas;

class TextLayout {
 public:
  struct Run {
    std::string text;
    int width = 0;
    bool breakAfter = false;
    int fontId = 0;
    Colour colour;
  };
  struct Line {
    int height = 0;
    int baseHeight = 0;
    int baseAscent = 0;
    int width = 0;
    int ascent = 0;
    std::vector<Run> runs;
  };

  // Measures and draws through the canvas (the element's); without one nothing is laid out.
  explicit TextLayout(SkinCanvas* canvas = nullptr) : canvas_(canvas) {}
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;
  virtual ~TextLayout() = default;

  // Replaces every line. maxLines 0: no limit; breakChars null: no wrapping.
  virtual void Build(const char* text, int fontId, const Colour& colour, int width, const char* breakChars,
                     int maxLines);
  // Draws the lines from firstLine on into the rectangle (element coordinates) with the alignment
  // flags; true when every run was drawn.
  virtual bool Draw(SkinCanvas* canvas, const SkinRect& rect, int flags, int firstLine, int angle);
  // The width last laid out for; -1 before the first build or once an owner marked it stale.
  virtual int GetWidth() const { return width_; }
  virtual void SetWidth(int width) { width_ = width; }
  virtual int GetTotalHeight() const { return totalHeight_; }
  int GetLineCount() const { return lineCount_; }
  // The colour and font of the first run, or null and 0 without lines.
  virtual const Colour* GetFirstColour() const;
  virtual int GetFirstFontId() const;
  virtual bool HasLines() const { return !lines_.empty(); }
  const std::vector<Line>& GetLines() const { return lines_; }

 private:
  // The selected font's id, 0 without font.
  int CurrentFont() const;
  void SelectFont(int fontId);
  void Emit(const char* text, size_t length, int fontId, const Colour& colour);
  void StartLine();
  // Wraps the lines at break characters; returns the lines' count and total height anew.
  void Wrap(const char* breakChars, int maxLines);
  void Recompute(Line& line);

  SkinCanvas* canvas_;
  std::vector<Line> lines_;
  int totalHeight_ = 0;
  int lineCount_ = 0;
  int width_ = -1;
};
