// The drawing part of the text lists: row metrics (row height, gap, lines per row), the row
// store, columns split at a separator character and laid out by width and alignment, the
// highlighted selected row, separator lines, the row under the pointer and the list's own height
// and page size. Where the rows come from is left to the text lists.
//
// A table of per-cell overrides is not kept: nothing fills one, so every cell uses its column's
// settings.
#pragma once

#include <string>
#include <vector>

#include "skin/HardKeyListBox.h"

class MultiColumnListBox : public HardKeyListBox {
 public:
  static constexpr int kKind = 23;
  static constexpr int kBaseInset = 4;
  static constexpr int kShortLine = 1, kFullLine = 2;
  // Token slots of the tokenizer that cuts a row into its parts (so at most 511 parts).
  static constexpr int kTokenCapacity = 512;

  explicit MultiColumnListBox(SkinNode* node);

  virtual void ClearEntries(bool redraw);
  virtual std::string GetSelectedText() = 0;
  // The store index of the first visible row.
  virtual int GetStoreBase() { return firstVisible_; }

  int GetEntryHeight() override { return rowHeight_; }
  int GetEntryGap() override { return gap_; }
  int RowAt(int x, int y) override;
  bool Relayout(bool redraw) override;
  int Create() override;
  bool OnLoaded() override;
  void PaintContent(SkinCanvas* canvas) override;
  // The band of the selected row (x 0 to width - 1, as painted); the whole list when the selected
  // row lies before the first row held; the top line when the list has no rows.
  SkinRect GetLocalRect() override;

  int GetRowsPerPage() const { return rowsPerPage_; }
  int GetLinesPerRow() const { return linesPerRow_; }
  const std::vector<int>& GetColumnWidths() const { return columnWidths_; }
  const std::vector<int>& GetColumnAlignments() const { return columnAligns_; }
  char GetColumnSeparator() const { return columnSeparator_; }
  const std::vector<std::string>& GetStore() const { return store_; }
  // The texts of a row's parts as painting draws them: the row cut at the column separator, or the
  // whole row without columns.
  std::vector<std::string> RowParts(const std::string& text) const;
  // The rectangles the row's parts are drawn in (element coordinates), as painting lays them out.
  std::vector<SkinRect> ColumnRects(const std::string& text, int top, int bottom);
  // The band of page row i.
  void RowBand(int pageRow, int& top, int& bottom) const;
  // The parts of the rows on the page, as painting draws them.
  std::vector<DrawnText> GetDrawnTexts() override;

 protected:
  // The row's parts as drawing hands them to the canvas.
  std::vector<DrawnText> RowTexts(const std::string& text, int top, int bottom);
  void DrawRow(SkinCanvas* canvas, const std::string& text, int top, int bottom, const Colour& textColour,
               const Colour* background, int mode);

  int rowHeight_ = 0;
  int extraRowHeight_ = 0;
  int gap_ = 0;
  bool fullBarOnLast_ = false;
  std::vector<std::string> store_;
  std::vector<int> columnWidths_;
  std::vector<int> columnAligns_;
  int linesPerRow_ = 1;
  int separatorStyle_ = 0;
  char columnSeparator_ = 0;
};
