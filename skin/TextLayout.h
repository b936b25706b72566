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
  // The mark a shortened line ends with: the ellipsis of the skin's 8-bit code pages.
  static constexpr const char* kShortMark = "\x85";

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

  // Shortens each line wider than the layout width so that it ends with the mark and fits: after
  // the last whole word that leaves room for the mark (a word ends before a blank and after a
  // hyphen or slash; blanks and commas before the mark go), or, when not even the first word
  // does, after the last character that does. A line that shows nothing but the mark keeps it.
  // The text of a line that must be cut thus shows that it is cut, instead of running past its
  // element's edge or being clipped there in the middle of a letter.
  // flags: the alignment drawing uses (TextLayout::Draw); a line fits when its letters lie within
  // the layout's width where drawing puts them.
  void Shorten(const char* mark, int flags);
  // The columns, from where drawing starts the line, between which its letters lie: left the
  // first, right one past the last (SkinCanvas::MeasureInk).
  void LineInk(const Line& line, int& left, int& right) const;
  // Whether Shorten cut a line since the last build, and whether one of the cuts fell inside a
  // word (not even the first word had room).
  bool IsShortened() const { return shortened_; }
  bool IsCutInWord() const { return cutInWord_; }

 private:
  // The selected font's id, 0 without font.
  int CurrentFont() const;
  void SelectFont(int fontId);
  void Emit(const char* text, size_t length, int fontId, const Colour& colour);
  void StartLine();
  // Wraps the lines at break characters; returns the lines' count and total height anew.
  void Wrap(const char* breakChars, int maxLines);
  // Measures the line's runs anew: each as far as the next one starts, the last as wide as its text.
  void Recompute(Line& line);
  int RunWidth(const Run& run, const Run* next);
  // Whether a line of the width, whose letters lie between the columns, fits the layout's width
  // where drawing with the alignment flags starts it.
  bool InkFits(int width, int left, int right, int flags) const;

  SkinCanvas* canvas_;
  std::vector<Line> lines_;
  int totalHeight_ = 0;
  int lineCount_ = 0;
  int width_ = -1;
  bool shortened_ = false;
  bool cutInWord_ = false;
};
