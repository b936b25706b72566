/*
 * Lays out and paints a list of text rows, which may be cut into columns, and finds the row under
 * a point. The constructor reads the skin properties, Create derives the row height and page size
 * from them, and Relayout later fits height and pages to the entry count. rowHeight_ is the pitch
 * from one row to the next and includes gap_, so a block of rows is one gap shorter than rows
 * times pitch. PaintContent and GetDrawnTexts walk the same stretch of store_ through RowBand and
 * RowTexts, which keeps the reported texts equal to the painted ones.
 */
#include "skin/MultiColumnListBox.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "foundation/SkinApplication.h"
#include "foundation/StringTokenizer.h"
#include "foundation/TextFunctions.h"
#include "skin/FocusRenderer.h"
#include "skin/PopupListInterface.h"
#include "skin/PropertyValues.h"
#include "skin/ScrollBarFiller.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinFont.h"

namespace {

// A missing property (null) matches no keyword, so callers can pass GetProperty results unchecked.
bool Is(const char* value, const char* keyword) { return value && CompareTextsNoCase(value, keyword) == 0; }

// The parts of a text as the toolkit cuts property values and rows: a line feed also ends a part,
// a separator at the end gives no empty last part, and the last of at most 511 parts keeps the rest.
std::vector<std::string> Split(const std::string& text, char separator) {
  // The tokens are copied into strings because the tokenizer lives only as long as this call.
  StringTokenizer tokenizer(MultiColumnListBox::kTokenCapacity);
  tokenizer.separator = separator;
  const int count = tokenizer.Split(text.c_str());
  std::vector<std::string> parts;
  for (int i = 0; i < count; ++i) parts.emplace_back(tokenizer.GetToken(i));
  return parts;
}

}  // namespace

MultiColumnListBox::MultiColumnListBox(SkinNode* node) : HardKeyListBox(node, kBaseInset) {
  kind_ = kKind;
  // A list whose skin says nothing about a border gets one of 1 pixel, and its rows move in by the
  // same amount unless "heightoffset" is given. An explicit "border" of 0 stays 0.
  if (borderWidth_ == 0 && !HasProperty("border")) {
    borderWidth_ = 1;
    if (!HasProperty("heightoffset")) heightOffset_ = borderWidth_;
  }
  gap_ = GetIntProperty("distbetweenentries", 0);
  extraRowHeight_ = GetIntProperty("entryadddist", 0);
  const int entryHeight = GetIntProperty("entryheight", 0);
  // The gap is added here because rowHeight_ is a pitch: an entry height of 18 with a gap of 2
  // gives 20. Without "entryheight" the value stays below 1 and Create works it out from the font.
  if (entryHeight > 0) rowHeight_ = entryHeight + gap_;
  fullBarOnLast_ = HasProperty("fullselectionbarlastentry");
  linesPerRow_ = std::max(1, GetIntProperty("linesperentry", 1));
  if (linesPerRow_ > 1) {
    alignFlags_ |= kWordBreak;
    if (!wordBreakChars_) wordBreakChars_ = " ";
  }
  const char* line = GetProperty("lineseparator");
  if (Is(line, "short_line")) separatorStyle_ = kShortLine;
  if (Is(line, "full_line")) separatorStyle_ = kFullLine;
  if (const char* separator = GetProperty("columnseparator")) {
    columnSeparator_ = Is(separator, "TAB") ? '\t' : separator[0];
  }
  if (const char* widths = GetProperty("columnwidth")) {
    for (const std::string& item : Split(widths, ',')) columnWidths_.push_back(std::atoi(item.c_str()));
  }
  // Sized like columnWidths_, so that RowTexts can index both by column. Columns without an
  // alignment of their own keep the list's.
  columnAligns_.assign(columnWidths_.size(), hAlign_ | vAlign_);
  if (const char* aligns = GetProperty("columnalign")) {
    const std::vector<std::string> items = Split(aligns, ',');
    for (std::size_t i = 0; i < items.size() && i < columnAligns_.size(); ++i) {
      std::string item = items[i];
      // Drops the blanks after a comma, so "left, right" still matches "right" for the second
      // column. Only the horizontal part is replaced; the vertical alignment stays the list's.
      item.erase(0, item.find_first_not_of(' '));
      if (Is(item.c_str(), "right") || Is(item.c_str(), "r")) columnAligns_[i] = vAlign_ | kAlignRight;
      if (Is(item.c_str(), "center") || Is(item.c_str(), "c")) columnAligns_[i] = vAlign_ | kAlignCentre;
    }
  }
}

int MultiColumnListBox::Create() {
  const int result = HardKeyListBox::Create();
  if (result != kCreated) return result;
  // Without highlight colours in the skin the selected row shows the list's two colours swapped.
  if (!ParseColor(GetProperty("highlightedtextcolor"), highlightedTextColour_)) highlightedTextColour_ = backgroundColour_;
  if (!ParseColor(GetProperty("highlightedbgcolor"), highlightedBackgroundColour_)) {
    highlightedBackgroundColour_ = textColour_;
  }
  int fontHeight = font_ ? font_->GetHeight() : 0;
  if (fontHeight <= 0) {
    SkinCanvas* canvas = EnsureCanvas();
    fontHeight = canvas ? canvas->GetFontHeight() : 0;
  }
  // The lower limit of 1 matters because rowHeight_ is a divisor below and in RowAt.
  if (rowHeight_ < 1) rowHeight_ = std::max(1, gap_ + fontHeight * linesPerRow_ + extraRowHeight_);
  if (!singlePage_) {
    // One gap is added because the last row needs none after it. With a height of 100, a gap of 2,
    // an offset of 1 and a pitch of 20, usable is 100 and 5 rows fit; they take 5 * 20 - 2 + 2 =
    // 100 pixels.
    const int usable = separatorStyle_ ? initialHeight_ + gap_ : initialHeight_ + gap_ - 2 * heightOffset_;
    rowsPerPage_ = std::max(0, usable / rowHeight_);
  }
  return result;
}

bool MultiColumnListBox::OnLoaded() {
  if (!loadedOnce_ && filler_ && borderWidth_ > 0) filler_->SetOverlap();
  return HardKeyListBox::OnLoaded();
}

// Chooses between three cases: more rows than fit (paged or grown), all rows fit (one page, no
// scroll bars), and nothing to show. Returns whether something changed or was invalidated; before
// loading it does nothing and returns false, which ClearEntries relies on.
bool MultiColumnListBox::Relayout(bool redraw) {
  if (!loaded_) return false;
  // Must come before count_ is read, as all heights below depend on it.
  UpdateEntryCount();
  const int v = rowsPerPage_;
  const int c = count_;
  bool changed = false;
  if (v != 0 && c != 0) {
    // The height all entries would need. Lists with separator lines use no offset at top and
    // bottom, as in RowBand.
    int full = c * rowHeight_ - gap_ + (separatorStyle_ ? 0 : 2 * heightOffset_);
    if (initialHeight_ < full) {
      // A single-page list with automatic height grows to hold every entry; any other list is cut
      // to the height of one page and scrolls.
      if (automaticHeight_ && singlePage_) {
        initialHeight_ = c * rowHeight_ - gap_;
      } else {
        full = v * rowHeight_ - gap_ + (separatorStyle_ ? 0 : 2 * heightOffset_);
      }
      // pageCount_ is still the value of the previous layout. A list going from one page to
      // several needs its bottom parts placed even when its height stays the same.
      if (full != GetHeight() || pageCount_ == 1) {
        SetHeight(full);
        if (popupOwner_) popupOwner_->SetPopupHeight(full);
        PlaceBottomParts();
        changed = true;
      }
      RunPageModel(c, v, redraw);
    } else {
      // With automatic height a short list shrinks to its rows: 3 rows at a pitch of 20, a gap of
      // 2 and an offset of 1 give 60 - 2 + 2 = 60.
      if (automaticHeight_ && full != GetHeight()) {
        SetHeight(full);
        if (popupOwner_) popupOwner_->SetPopupHeight(full);
        changed = true;
      }
      firstVisible_ = 0;
      currentPage_ = 1;
      pageCount_ = 1;
      HideScrollBars(redraw);
    }
    // Brings back a list that the empty case below had hidden.
    if (!visible_) {
      Show(redraw);
      changed = true;
    }
  } else if (automaticHeight_ && GetHeight() > 1) {
    // An empty list with automatic height is hidden and kept 1 pixel high, while its popup is told
    // 0. The test for a height above 1 keeps a repeated call from doing this again.
    Hide(redraw);
    SetHeight(1);
    if (popupOwner_) popupOwner_->SetPopupHeight(0);
    return true;
  } else {
    HideScrollBars(redraw);
  }
  if (redraw) {
    Invalidate();
    changed = true;
  }
  return changed;
}

// Returns an entry index, or -1 above the rows, below the page or in a gap. With a pitch of 20, a
// gap of 2 and an offset of 1, y = 20 becomes 19 and falls in the gap after row 0, while y = 21
// hits row 1. The result is not checked against the entry count, so a short page can yield an
// index past the last entry.
int MultiColumnListBox::RowAt(int, int y) {
  if (rowsPerPage_ <= 0 || rowHeight_ <= 0) return -1;
  if (!separatorStyle_) y -= heightOffset_;
  if (y < 0) return -1;
  const int i = y / rowHeight_;
  if (i >= rowsPerPage_ || y >= (i + 1) * rowHeight_ - gap_) return -1;
  return GetFirstVisible() + i;
}

// Both ends are inclusive and leave out the gap: page row 1 with a pitch of 20, a gap of 2 and an
// offset of 1 covers 21 to 38. The rule that separator lines switch the offset off is repeated in
// Create, Relayout and RowAt, and must stay the same in all of them.
void MultiColumnListBox::RowBand(int pageRow, int& top, int& bottom) const {
  const int origin = separatorStyle_ ? 0 : heightOffset_;
  top = origin + pageRow * rowHeight_;
  bottom = origin + (pageRow + 1) * rowHeight_ - gap_ - 1;
}

SkinRect MultiColumnListBox::GetLocalRect() {
  const SkinRect own = SkinElement::GetLocalRect();
  if (count_ <= 0) return SkinRect{own.x1, own.x2, own.y1, own.y1};
  // A selected row that is not on the page shown (scrolled away above or below) has no band in
  // the list: the list stands for it as a whole.
  const int pageRow = GetSelected() - GetStoreBase();
  if (pageRow < 0 || pageRow >= rowsPerPage_) return own;
  int top = 0, bottom = 0;
  RowBand(pageRow, top, bottom);
  return SkinRect{0, GetWidth() - 1, top, bottom};
}

std::vector<std::string> MultiColumnListBox::RowParts(const std::string& text) const {
  if (!columnSeparator_ || columnWidths_.empty()) return {text};
  return Split(text, columnSeparator_);
}

// Gives one rectangle per column that has a part; parts beyond the last column get none and are
// not drawn. Widths of 60 and 40 with a left inset of 4 give x 4 to 59 and 60 to 98, since the
// last column ends one pixel early.
std::vector<SkinRect> MultiColumnListBox::ColumnRects(const std::string& text, int top, int bottom) {
  std::vector<SkinRect> rects;
  const SkinRect local = SkinElement::GetLocalRect();
  if (columnSeparator_ && !columnWidths_.empty()) {
    const std::vector<std::string> parts = RowParts(text);
    int start = 0;
    const int columns = static_cast<int>(columnWidths_.size());
    for (int i = 0; i < columns && i < static_cast<int>(parts.size()); ++i) {
      const int x1 = i == 0 ? start + leftInset_ : start;
      int x2 = start + columnWidths_[i] - 1;
      if (i == columns - 1) {
        x2 -= 1;
        // Where the widths count the scroll bar's column in, the last column is widened by it; the
        // clipping below still holds it inside the list.
        if (widthIncludesBar_) x2 += barColumnWidth_;
      }
      // A row without a separator is not bound to the first column and may use the full width.
      if (parts.size() == 1) x2 = local.x2;
      rects.push_back(SkinRect{std::max(x1, local.x1), std::min(x2, local.x2), top, bottom});
      start += columnWidths_[i];
    }
    return rects;
  }
  rects.push_back(SkinRect{leftInset_, GetWidth() - 1 - rightInset_, top, bottom});
  return rects;
}

void MultiColumnListBox::DrawRow(SkinCanvas* canvas, const std::string& text, int top, int bottom,
                                 const Colour& textColour, const Colour* background, int mode) {
  const SkinPen pen(1, textColour);
  canvas->SetPen(&pen);
  if (background) {
    const SkinBrush brush(*background, SkinBrush::kSolid);
    canvas->SetBrush(&brush);
  }
  canvas->SetBkMode(mode);
  canvas->SelectFont(fontId_ >= 0 ? fontId_ : 0);
  for (const DrawnText& part : RowTexts(text, top, bottom)) {
    canvas->DrawTextInRect(part.text.c_str(), part.rect, part.flags, part.breakChars, part.maxLines, 0);
  }
  canvas->SetBkMode(0);
}

std::vector<SkinElement::DrawnText> MultiColumnListBox::RowTexts(const std::string& text, int top, int bottom) {
  std::vector<DrawnText> texts;
  const std::vector<SkinRect> rects = ColumnRects(text, top, bottom);
  const bool columns = columnSeparator_ && !columnWidths_.empty();
  const std::vector<std::string> parts = RowParts(text);
  for (std::size_t i = 0; i < rects.size() && i < parts.size(); ++i) {
    // A column brings its own alignment, so of the list's flags only word breaking is carried
    // over.
    const int flags = columns ? (columnAligns_[i] | (alignFlags_ & kWordBreak)) : alignFlags_;
    texts.push_back({parts[i], rects[i], flags | SkinCanvas::kShortenToFit, wordBreakChars_, linesPerRow_,
                     fontId_ >= 0 ? fontId_ : 0});
  }
  return texts;
}

std::vector<SkinElement::DrawnText> MultiColumnListBox::GetDrawnTexts() {
  std::vector<DrawnText> texts;
  if (rowsPerPage_ <= 0) return texts;
  const int base = GetStoreBase();
  const int end = std::min(base + rowsPerPage_, static_cast<int>(store_.size()));
  // A negative base skips the rows before the store, while index - base still puts the others at
  // their proper place on the page.
  for (int index = std::max(base, 0); index < end; ++index) {
    int top = 0, bottom = 0;
    RowBand(index - base, top, bottom);
    for (DrawnText& part : RowTexts(store_[index], top, bottom)) texts.push_back(std::move(part));
  }
  return texts;
}

void MultiColumnListBox::PaintContent(SkinCanvas* canvas) {
  if (!canvas || rowsPerPage_ <= 0) return;
  const int base = GetStoreBase();
  const int end = std::min(base + rowsPerPage_, static_cast<int>(store_.size()));
  const int selected = GetSelected();
  for (int index = std::max(base, 0); index < end; ++index) {
    const int pageRow = index - base;
    int top = 0, bottom = 0;
    RowBand(pageRow, top, bottom);
    // The painting's selected row is a store index (the row itself, or the row on the page).
    const bool isSelected = showSelectionBar_ && selected >= 0 && index == selected;
    if (isSelected) {
      int barBottom = bottom;
      // Stretches the bar to the list's lower edge for the last row of a full page, or for the
      // last row painted when there are several pages. A single page that is not full keeps the
      // normal band.
      if (fullBarOnLast_ && ((pageRow + 1) % rowsPerPage_ == 0 || (pageCount_ > 1 && index == end - 1))) {
        barBottom = GetHeight() - 1;
      }
      const SkinRect bar{0, GetWidth() - 1, top, barBottom};
      if (DefaultFocusRenderer* renderer = GetDefaultFocusRenderer()) {
        renderer->Draw(canvas, Colour(), highlightedBackgroundColour_, bar, this);
      } else if (highlightedBackgroundColour_.set) {
        // Without the application's renderer the bar is a plain fill.
        const SkinBrush brush(highlightedBackgroundColour_, SkinBrush::kSolid);
        canvas->SetPen(nullptr);
        canvas->SetBrush(&brush);
        canvas->DrawRect(bar);
      }
      DrawRow(canvas, store_[index], top, bottom, highlightedTextColour_, &highlightedBackgroundColour_,
              HasFocus() ? 3 : 2);
    } else {
      DrawRow(canvas, store_[index], top, bottom, textColour_, backgroundColour_.set ? &backgroundColour_ : nullptr, 2);
    }
    // Lines go between rows only, so the last painted row gets none. With a pitch of 20 and a gap
    // of 4, row 0 ends at 15 and its line is at 17, in the middle of the gap.
    if (separatorStyle_ && index < end - 1) {
      const SkinPen pen(1, textColour_);
      canvas->SetPen(&pen);
      const int y = bottom + gap_ / 2;
      if (separatorStyle_ == kShortLine) {
        canvas->DrawLine(leftInset_, y, GetWidth() - rightInset_ - 1, y);
      } else {
        canvas->DrawLine(0, y, GetWidth() - 1, y);
      }
    }
  }
}

void MultiColumnListBox::ClearEntries(bool redraw) {
  store_.clear();
  count_ = 0;
  firstVisible_ = 0;
  selected_ = -1;
  const bool changed = Relayout(redraw);
  // Relayout has already invalidated or hidden a loaded list; this covers the list that is not
  // loaded yet.
  if (redraw && !changed) Invalidate();
}
