/*
 * Turns a string with inline caret markup into lines of runs, each with one font and one colour,
 * then wraps, shortens and draws them through a canvas. Build comes first: it parses the text into
 * lines_, measures the runs and, when given break characters, splits lines that are too wide.
 * Shorten and Draw work on what Build left, so a text is shortened between the two. Line heights
 * come from the font selected in the canvas, so Build and Shorten select fonts as they go and put
 * the caller's font back. A run's width reaches to the start of the next run, so it is measured
 * again whenever a line's runs change.
 */
#include "skin/TextLayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinFont.h"

namespace {

enum class State { kPlain, kMarkup, kColour, kFont };

// The flags are tested one after the other, right before centre and bottom before middle, so the
// later one wins when both bits are set.
constexpr int kAlignCentre = 2, kAlignRight = 4, kMiddle = 0x10, kBottom = 0x20;
constexpr int kLeftTop = 9;

// The letter must be given in lower case: for 'c', 'c' - 'a' + 'A' is 'C', so both cases match.
bool Is(char c, char letter) { return c == letter || c == letter - 'a' + 'A'; }

}  // namespace

int TextLayout::CurrentFont() const {
  SkinFont* font = canvas_ ? canvas_->GetSelectedFont() : nullptr;
  return font ? font->GetId() : 0;
}

void TextLayout::SelectFont(int fontId) {
  if (canvas_) canvas_->SelectFont(fontId);
}

// Also null when the first line is empty, as when a text starts with a line break. The pointer
// leads into lines_, so the next Build invalidates it.
const Colour* TextLayout::GetFirstColour() const {
  if (lines_.empty() || lines_.front().runs.empty()) return nullptr;
  return &lines_.front().runs.front().colour;
}

int TextLayout::GetFirstFontId() const {
  if (lines_.empty() || lines_.front().runs.empty()) return 0;
  return lines_.front().runs.front().fontId;
}

// The line takes its base height from the font selected now, so a line without runs still has a
// height. The total grows by the line just finished; the last line's height is still missing when
// parsing ends.
void TextLayout::StartLine() {
  Line line;
  line.baseHeight = line.height = canvas_->GetFontHeight();
  line.baseAscent = line.ascent = canvas_->GetFontAscent();
  if (!lines_.empty()) {
    totalHeight_ += lines_.back().height;
    ++lineCount_;
  }
  lines_.push_back(std::move(line));
}

// The font must already be selected in the canvas: the text is measured by its id, but height and
// ascent are read from the selection. The width is provisional, since the following run is not
// known yet.
void TextLayout::Emit(const char* text, size_t length, int fontId, const Colour& colour) {
  if (length == 0) return;
  Run run;
  run.text.assign(text, length);
  run.width = canvas_->MeasureText(run.text.c_str(), fontId);
  run.fontId = fontId;
  run.colour = colour;
  Line& line = lines_.back();
  line.width += run.width;
  line.height = std::max(line.height, canvas_->GetFontHeight());
  line.ascent = std::max(line.ascent, canvas_->GetFontAscent());
  line.runs.push_back(std::move(run));
}

void TextLayout::Build(const char* text, int fontId, const Colour& colour, int width, const char* breakChars,
                       int maxLines) {
  lines_.clear();
  width_ = width;
  shortened_ = false;
  cutInWord_ = false;
  totalHeight_ = 0;
  lineCount_ = 1;
  if (!canvas_ || !text) return;
  const int savedFont = CurrentFont();
  SelectFont(fontId);
  int font = CurrentFont();
  Colour current = colour;
  StartLine();

  State state = State::kPlain;
  size_t runStart = 0;
  size_t markupStart = 0;
  size_t valueStart = 0;
  const size_t length = std::strlen(text);
  // Looks back past empty lines, so a "^b^" straight after a line break marks the last run of an
  // earlier line.
  auto lastRun = [this]() -> Run* {
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
      if (!line->runs.empty()) return &line->runs.back();
    }
    return nullptr;
  };
  // Applies the colour or font value that ends at `end`; empty values change nothing.
  auto finishValue = [&](size_t end) {
    if (end <= valueStart) return;
    const std::string value(text + valueStart, end - valueStart);
    if (state == State::kColour) {
      Colour parsed;
      // A colour that does not parse leaves the current one in force.
      if (ParseColor(value.c_str(), parsed)) current = parsed;
    } else if (state == State::kFont) {
      SelectFont(std::atoi(value.c_str()));
      font = CurrentFont();
    }
  };
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (state == State::kPlain) {
      if (c != '^') continue;
      Emit(text + runStart, i - runStart, font, current);
      state = State::kMarkup;
      markupStart = i;
      continue;
    }
    if (c == '^') {
      // In "a^^b" the second caret directly follows the first, so it is emitted as a run of its
      // own between "a" and "b".
      if (state == State::kMarkup && i == markupStart + 1) {
        Emit(text + i, 1, font, current);  // "^^": a caret
      } else {
        finishValue(i);
      }
      state = State::kPlain;
      runStart = i + 1;
      continue;
    }
    // One markup can set both values: in "^C255,0,0F50^" the F ends and applies the colour, and
    // the closing caret applies font 50. A C does the same within a font value.
    if (state == State::kColour) {
      if (Is(c, 'f')) {
        finishValue(i);
        state = State::kFont;
        valueStart = i + 1;
      }
      continue;
    }
    if (state == State::kFont) {
      if (Is(c, 'c')) {
        finishValue(i);
        state = State::kColour;
        valueStart = i + 1;
      }
      continue;
    }
    // Markup state.
    if (Is(c, 'n')) {
      // At the line limit the break is dropped and the text after it stays on the same line.
      // Letters are handled one by one, so "^nn^" breaks twice.
      if (maxLines == 0 || lineCount_ < maxLines) StartLine();
    } else if (Is(c, 'b')) {
      if (Run* run = lastRun()) run->breakAfter = true;
    } else if (Is(c, 'c')) {
      state = State::kColour;
      valueStart = i + 1;
    } else if (Is(c, 'f')) {
      state = State::kFont;
      valueStart = i + 1;
    }
  }
  // For "abc^n" the break has already taken effect when the text ends, so "n" appears on the
  // second line. An open colour or font value is not applied.
  if (state == State::kPlain) {
    Emit(text + runStart, length - runStart, font, current);
  } else {
    // A markup still open at the end is shown as text.
    Emit(text + markupStart + 1, length - markupStart - 1, font, current);
  }

  // Only now does every run know its follower, and Wrap compares these final widths.
  for (Line& line : lines_) Recompute(line);
  if (breakChars && *breakChars) {
    Wrap(breakChars, maxLines);
  } else {
    totalHeight_ += lines_.back().height;
  }
  SelectFont(savedFont);
}

// The follower may have another font, but its first letter is measured in this run's font, so that
// both measurements differ only by the text before it.
int TextLayout::RunWidth(const Run& run, const Run* next) {
  const int box = canvas_->MeasureText(run.text.c_str(), run.fontId);
  if (next == nullptr || next->text.empty()) return box;
  // A text measures as wide as the cell of its last letter reaches, which in a bitmap font lies
  // far beyond where the next letter starts (a blank's cell above all): the next run starts where
  // its first letter stands when drawn after the run's text, found by the letter's ink (drawing
  // places each letter on whole pixels), or for a blank, which has none, by the measured widths.
  const std::string follower(1, next->text.front());
  const std::string both = run.text + follower;
  int advance = 0;
  if (follower != " ") {
    int bothLeft = 0, bothRight = 0, alone = 0, aloneRight = 0;
    canvas_->MeasureInk(both.c_str(), run.fontId, bothLeft, bothRight);
    canvas_->MeasureInk(follower.c_str(), run.fontId, alone, aloneRight);
    // The letter's right edge moves by just the room the run takes: if "abc" ends at 18 and "c"
    // alone at 6, "c" starts 12 columns in.
    advance = bothRight - aloneRight;
  } else {
    advance = canvas_->MeasureText(both.c_str(), run.fontId) - canvas_->MeasureText(follower.c_str(), run.fontId);
  }
  return std::clamp(advance, 0, box);
}

// Starts again from the base height, so a line that lost a run in a taller font becomes lower.
// Leaves the last run's font selected; the callers restore it.
void TextLayout::Recompute(Line& line) {
  line.width = 0;
  line.height = line.baseHeight;
  line.ascent = line.baseAscent;
  for (std::size_t i = 0; i < line.runs.size(); ++i) {
    Run& run = line.runs[i];
    run.width = RunWidth(run, i + 1 < line.runs.size() ? &line.runs[i + 1] : nullptr);
    line.width += run.width;
    canvas_->SelectFont(run.fontId);
    line.height = std::max(line.height, canvas_->GetFontHeight());
    line.ascent = std::max(line.ascent, canvas_->GetFontAscent());
  }
}

// Each split puts the remainder right after the current line, where the next pass of the loop may
// split it again. Once lineCount_ reaches maxLines, lines stay as wide as they are.
void TextLayout::Wrap(const char* breakChars, int maxLines) {
  totalHeight_ = 0;
  lineCount_ = 0;
  for (size_t index = 0; index < lines_.size(); ++index) {
    ++lineCount_;
    Line& line = lines_[index];
    if (line.width > width_ && (maxLines == 0 || lineCount_ < maxLines)) {
      // The break positions: break characters, and the end of a run that allows a break.
      // The last position that fits the width, or the first one when none does.
      size_t chosenRun = 0;
      size_t chosenChar = 0;
      bool found = false;
      int before = 0;
      for (size_t r = 0; r < line.runs.size(); ++r) {
        const Run& run = line.runs[r];
        for (size_t k = 0; k < run.text.size(); ++k) {
          const bool last = k + 1 == run.text.size();
          if (!std::strchr(breakChars, run.text[k]) && !(last && run.breakAfter)) continue;
          // As wide as the line is when it ends there.
          const int upTo = before + canvas_->MeasureText(run.text.substr(0, k + 1).c_str(), run.fontId);
          // With a width of 100, breaks ending at 40, 80 and 120 give 80; breaks at 120 and 150
          // give 120, the first found, as the smallest overrun.
          if (!found || upTo <= width_) {
            chosenRun = r;
            chosenChar = k;
          }
          found = true;
        }
        before += run.width;
      }
      if (found) {
        Line next;
        next.baseHeight = line.baseHeight;
        next.baseAscent = line.baseAscent;
        Run& cut = line.runs[chosenRun];
        if (chosenChar + 1 < cut.text.size()) {
          // The copy keeps font, colour and breakAfter, which belongs to the end of the run and so
          // still applies there.
          Run rest = cut;
          rest.text = cut.text.substr(chosenChar + 1);
          rest.width = canvas_->MeasureText(rest.text.c_str(), rest.fontId);
          cut.text.resize(chosenChar + 1);
          cut.width = canvas_->MeasureText(cut.text.c_str(), cut.fontId);
          next.runs.push_back(std::move(rest));
        }
        next.runs.insert(next.runs.end(), std::make_move_iterator(line.runs.begin() + chosenRun + 1),
                         std::make_move_iterator(line.runs.end()));
        line.runs.erase(line.runs.begin() + chosenRun + 1, line.runs.end());
        // A continuation line does not start with spaces.
        while (!next.runs.empty()) {
          Run& first = next.runs.front();
          const size_t text = first.text.find_first_not_of(' ');
          if (text == 0) break;
          // A run of blanks alone goes entirely, and the run after it is checked in turn.
          if (text == std::string::npos) {
            next.runs.erase(next.runs.begin());
            continue;
          }
          first.text.erase(0, text);
          first.width = canvas_->MeasureText(first.text.c_str(), first.fontId);
          break;
        }
        Recompute(line);
        // If only blanks followed the break, nothing is left and no empty line is added.
        if (!next.runs.empty()) {
          Recompute(next);
          lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(next));
        }
      }
    }
    // Indexed anew because the insertion may have moved the lines and left the reference dangling.
    totalHeight_ += lines_[index].height;
  }
}

// Relies on the run widths from Recompute. Runs without ink, such as blanks, advance the position
// but extend neither edge; a line without any ink gives 0 and 0.
void TextLayout::LineInk(const Line& line, int& left, int& right) const {
  left = right = 0;
  if (!canvas_) return;
  int before = 0;
  bool first = true;
  for (const Run& run : line.runs) {
    int runLeft = 0, runRight = 0;
    canvas_->MeasureInk(run.text.c_str(), run.fontId, runLeft, runRight);
    if (runRight > runLeft) {
      if (first) left = before + runLeft;
      first = false;
      right = before + runRight;
    }
    before += run.width;
  }
}

bool TextLayout::InkFits(int width, int left, int right, int flags) const {
  // Where TextLayout::Draw starts a line of that width in a rectangle as wide as the layout.
  int x = 0;
  if (flags & kAlignRight) x = width_ - 1 - width;
  if (flags & kAlignCentre) x = (width_ - width) / 2;
  return x + left >= 0 && x + right <= width_;
}

void TextLayout::Shorten(const char* mark, int flags) {
  if (!canvas_ || !mark || width_ <= 0) return;
  const int savedFont = CurrentFont();
  for (Line& line : lines_) {
    if (line.runs.empty()) continue;
    int inkLeft = 0, inkRight = 0;
    LineInk(line, inkLeft, inkRight);
    if (InkFits(line.width, inkLeft, inkRight, flags)) continue;
    // The cut: the run and the length of its text kept, the word's end preferred.
    struct Cut {
      size_t run = 0;
      size_t keep = 0;
      bool found = false;
    };
    // Both move on to the last place that still has room for the mark: wordEnd at word ends only,
    // anyChar after any character.
    Cut wordEnd, anyChar;
    int before = 0;
    for (size_t r = 0; r < line.runs.size(); ++r) {
      const Run& run = line.runs[r];
      const int markWidth = canvas_->MeasureText(mark, run.fontId);
      int markLeft = 0, markRight = 0;
      canvas_->MeasureInk(mark, run.fontId, markLeft, markRight);
      bool room = true;
      for (size_t keep = 0; keep <= run.text.size() && room; ++keep) {
        if (keep == 0 && r > 0) continue;  // the end of the run before
        const int kept = keep == 0 ? 0 : canvas_->MeasureText(run.text.substr(0, keep).c_str(), run.fontId);
        // With nothing kept, the mark's own ink is the leftmost.
        const int left = r == 0 && keep == 0 ? markLeft : inkLeft;
        room = InkFits(before + kept + markWidth, left, before + kept + markRight, flags);
        if (!room) break;
        anyChar = {r, keep, true};
        const char next = keep < run.text.size() ? run.text[keep] : '\0';
        const char last = keep > 0 ? run.text[keep - 1] : '\0';
        // In "Open file-list" the cuts after "Open" and after "file-" end a word.
        const bool endsWord = (next == ' ' && last != ' ') || ((last == '-' || last == '/') && next != '\0');
        if (endsWord) wordEnd = {r, keep, true};
      }
      if (!room) break;
      before += run.width;
    }
    const bool inWord = !wordEnd.found;
    const Cut cut = wordEnd.found ? wordEnd : anyChar;
    line.runs.erase(line.runs.begin() + static_cast<std::ptrdiff_t>(cut.run) + 1, line.runs.end());
    Run& last = line.runs[cut.run];
    // When not even the mark has room, the cut is still run 0 with nothing kept, so the line
    // becomes the mark alone.
    last.text.resize(cut.found ? cut.keep : 0);
    while (!last.text.empty() && (last.text.back() == ' ' || last.text.back() == ',')) last.text.pop_back();
    // The mark joins the last kept run and so takes its font and colour.
    last.text += mark;
    last.width = canvas_->MeasureText(last.text.c_str(), last.fontId);
    Recompute(line);
    shortened_ = true;
    cutInWord_ = cutInWord_ || inWord;
  }
  if (shortened_) {
    // Removing runs can lower a line, so the total is summed again for vertical alignment.
    totalHeight_ = 0;
    for (const Line& line : lines_) totalHeight_ += line.height;
  }
  SelectFont(savedFont);
}

// Puts the pen back but leaves the last run's font selected. The block is aligned by the height of
// all lines, even when firstLine skips some.
bool TextLayout::Draw(SkinCanvas* canvas, const SkinRect& rect, int flags, int firstLine, int angle) {
  if (!canvas) canvas = canvas_;
  if (!canvas || lines_.empty()) return false;
  const SkinPen saved = canvas->GetPen();
  SkinPen pen = saved;
  pen.SetStyle(SkinPen::kSolid);
  int y = rect.y1;
  // For rows 0 to 99 and a height of 40, middle starts at 30 and bottom at 59. A block as high as
  // the rectangle or higher starts at its top.
  if (totalHeight_ < rect.y2 - rect.y1 + 1) {
    if (flags & kBottom) y = rect.y2 - totalHeight_;
    if (flags & kMiddle) y = rect.y1 + ((rect.y2 - rect.y1 - totalHeight_ + 1) >> 1);
  }
  bool all = true;
  for (size_t index = static_cast<size_t>(std::max(firstLine, 0)); index < lines_.size(); ++index) {
    const Line& line = lines_[index];
    int x = rect.x1;
    if (flags & kAlignRight) x = rect.x2 - line.width;
    if (flags & kAlignCentre) x = rect.x1 + (rect.x2 - rect.x1 - line.width + 1) / 2;
    for (const Run& run : line.runs) {
      pen.colour = run.colour;
      canvas->SelectFont(run.fontId);
      canvas->SetPen(&pen);
      // Puts all runs on one baseline: with a line ascent of 20, a run whose font has 12 starts 8
      // lower.
      const int top = y + line.ascent - canvas->GetFontAscent();
      // A run that fails clears the result, but the remaining runs are still drawn.
      if (!canvas->DrawString(run.text.c_str(), SkinRect{x, rect.x2, top, rect.y2}, kLeftTop, angle)) all = false;
      x += run.width;
    }
    y += line.height;
  }
  canvas->SetPen(&saved);
  return all;
}
