/*
 * Update turns the owner's page and row numbers into a block top and length in pixels and keeps
 * those numbers, so a move or resize can run it again with the new geometry. PaintContent and the
 * pointer methods read only the resulting block. Scrolling is asked of the owner, page by page for
 * taps and row by row for drags, and the block moves when Update is called again. Create binds the
 * owner and the destructor takes the filler out of it.
 */
#include "skin/SimpleScrollBarFiller.h"

#include "skin/PropertyValues.h"
#include "skin/ScrollingTextList.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

SimpleScrollBarFiller::SimpleScrollBarFiller(SkinNode* node) : SkinElement(node) {
  kind_ = kKind;
  ReadFillerProperties(this);
  noBorder_ = HasProperty("noposborder");
  ParseColor(GetProperty("poscolor"), blockColour_);
}

SimpleScrollBarFiller::~SimpleScrollBarFiller() {
  if (owner_) owner_->ForgetPart(this);
}

int SimpleScrollBarFiller::Create() {
  const int result = SkinElement::Create();
  if (result != kCreated) return result;
  BindToOwner(this);
  if (owner_) {
    if (!blockColour_.set) blockColour_ = owner_->GetTextColour();
    // A background set on the node wins over the owner's.
    if (!node_ || !node_->backgroundColour.set) backgroundColour_ = owner_->GetBackgroundColour();
    // The base Hide is called directly, because the override here first asks OwnerAllows.
    if (!owner_->AreBarsShown()) SkinElement::Hide(false);
  }
  return result;
}

void SimpleScrollBarFiller::Show(bool redraw) {
  if (OwnerAllows(true)) SkinElement::Show(redraw);
}
void SimpleScrollBarFiller::Hide(bool redraw) {
  if (OwnerAllows(false)) SkinElement::Hide(redraw);
}
void SimpleScrollBarFiller::Enable(bool redraw) {
  if (OwnerAllows(true)) SkinElement::Enable(redraw);
}
void SimpleScrollBarFiller::Disable(bool redraw) {
  if (OwnerAllows(false)) SkinElement::Disable(redraw);
}

void SimpleScrollBarFiller::SetRect(const SkinRect& rect) { SetBounds(rect.x1, rect.x2, rect.y1, rect.y2); }

// The bottom is inclusive: top 10 and bottom 59 give a height of 50.
void SimpleScrollBarFiller::SetBottom(int y) { SetHeight(y - GetY() + 1); }

void SimpleScrollBarFiller::Update(int currentPage, int pageCount, bool misaligned, int count, int rowsPerPage,
                                   int first, bool redraw, bool force) {
  // The height is not among the compared values, so callers must force the update after a change
  // of geometry.
  if (!force && currentPage == currentPage_ && pageCount == pageCount_ && misaligned == misaligned_ &&
      count == count_ && rowsPerPage == rowsPerPage_ && first == first_) {
    return;
  }
  currentPage_ = currentPage;
  pageCount_ = pageCount;
  misaligned_ = misaligned;
  count_ = count;
  rowsPerPage_ = rowsPerPage;
  first_ = first;
  blockTop_ = 0;
  blockLength_ = 0;
  // Fewer than two pages leave nothing to scroll. The count check also protects the division by
  // count below.
  if (pageCount < 2 || count <= 0) {
    SkinElement::Disable(redraw);
    return;
  }
  SkinElement::Enable(false);
  const int height = GetHeight();
  // Several pages without a row per page (a list lower than one row) leave no block to show.
  if (rowsPerPage > 0) {
    // For 45 rows, 10 per page and a height of 100, the block is 22 pixels long.
    blockLength_ = rowsPerPage * height / count;
    if (currentPage >= pageCount) {
      // The last page puts the block flush with the bottom, free of rounding: top 78 in that
      // example.
      blockTop_ = height - blockLength_;
    } else {
      int spread = count % rowsPerPage;
      if (spread == 0) spread = rowsPerPage;
      // The spread is the number of rows the first row can move. With 45 rows on 5 pages it is 5 +
      // 30 = 35, and first 20 gives top 20 * 78 / 35 = 44. A misaligned list takes one page off,
      // so 6 pages give the same 35.
      const int pages = rowsPerPage * (pageCount - 2 - (misaligned ? 1 : 0));
      if (pages > 0) spread += pages;
      blockTop_ = spread > 0 ? first * (height - blockLength_) / spread : 0;
    }
  }
  if (redraw) {
    Invalidate();
    // Qualified because the Update with parameters in this class hides the base's.
    SkinElement::Update();
  }
}

void SimpleScrollBarFiller::OnMoved(const SkinRect& oldRect) {
  SkinElement::OnMoved(oldRect);
  Update(currentPage_, pageCount_, misaligned_, count_, rowsPerPage_, first_, false, true);
}

void SimpleScrollBarFiller::OnResized(const SkinRect& oldRect) {
  SkinElement::OnResized(oldRect);
  Update(currentPage_, pageCount_, misaligned_, count_, rowsPerPage_, first_, false, true);
}

void SimpleScrollBarFiller::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  const SkinPen pen(1, textColour_);
  const SkinBrush brush(backgroundColour_, SkinBrush::kSolid);
  canvas->SetPen(&pen);
  canvas->SetBrush(&brush);
  canvas->DrawRect(GetLocalRect());
  if (blockLength_ <= 0) return;
  const SkinPen blockPen(1, blockColour_);
  const SkinBrush blockBrush(blockColour_, SkinBrush::kSolid);
  canvas->SetPen(noBorder_ ? nullptr : &blockPen);
  canvas->SetBrush(&blockBrush);
  // Rectangle ends are inclusive. Off the last page the block is drawn one pixel longer than
  // blockLength_; on the last page that pixel would fall below the filler.
  const int last = currentPage_ >= pageCount_ ? blockTop_ + blockLength_ - 1 : blockTop_ + blockLength_;
  canvas->DrawRect(SkinRect{0, GetWidth() - 1, blockTop_, last});
}

void SimpleScrollBarFiller::OnPointerDown(int x, int y) {
  SkinElement::OnPointerDown(x, y);
  if (!owner_) return;
  if (blockLength_ > 0 && y >= blockTop_ && y < blockTop_ + blockLength_) {
    dragging_ = true;
    anchorY_ = y;
  } else if (y < blockTop_) {
    owner_->ScrollByPage(0);
  } else {
    owner_->ScrollByPage(1);
  }
}

void SimpleScrollBarFiller::OnPointerUp(int x, int y) {
  SkinElement::OnPointerUp(x, y);
  dragging_ = false;
}

void SimpleScrollBarFiller::Drag(int y) {
  if (!dragging_ || !owner_) return;
  const int height = GetHeight();
  // Each row step updates the block; the row count bounds the steps.
  for (int step = 0; step <= count_; ++step) {
    // Rows scroll only while the pointer lies beyond the block's edge in the direction it moved
    // and still within the height. The loop ends when the block reaches the pointer or the owner
    // refuses a row.
    if (y > anchorY_ && y > blockTop_ + blockLength_ - 1 && y < height) {
      if (!owner_->ScrollByRow(1)) break;
    } else if (y < anchorY_ && y < blockTop_ && y >= 0) {
      if (!owner_->ScrollByRow(0)) break;
    } else {
      break;
    }
  }
  // The next move is judged up or down from this point.
  anchorY_ = y;
}

void SimpleScrollBarFiller::OnPointerMove(int x, int y) {
  SkinElement::OnPointerMove(x, y);
  Drag(y);
}

void SimpleScrollBarFiller::OnDragOver(int x, int y, SkinElement* under) {
  SkinElement::OnDragOver(x, y, under);
  if (under != this) return;  // moves over the filler itself come as pointer moves
}

void SimpleScrollBarFiller::OnFocusLost(SkinElement* next, int reason, bool wasActive) {
  SkinElement::OnFocusLost(next, reason, wasActive);
  if (owner_) owner_->OnFillerFocusLost(next, reason);
}

bool SimpleScrollBarFiller::HandleMessage(SkinMessage* message) {
  // Keys that arrive while the filler has the focus are handled by the owner list.
  if (message && message->type == SkinMessage::kKey && owner_) return owner_->HandleMessage(message);
  return SkinElement::HandleMessage(message);
}
