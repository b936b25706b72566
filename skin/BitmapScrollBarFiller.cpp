/*
 * Shows a list's scroll position as one state of an icon. Create binds the filler to its owner,
 * Update turns the page into a state, and showing, hiding, enabling and disabling first ask
 * OwnerAllows.
 */
#include "skin/BitmapScrollBarFiller.h"

#include "skin/ScrollingTextList.h"
#include "skin/SkinMessage.h"

BitmapScrollBarFiller::BitmapScrollBarFiller(SkinNode* node) : NStateIcon(node, 0) {
  kind_ = kKind;
  ReadFillerProperties(this);
}

BitmapScrollBarFiller::~BitmapScrollBarFiller() {
  if (owner_) owner_->ForgetPart(this);
}

int BitmapScrollBarFiller::Create() {
  const int result = NStateIcon::Create();
  if (result != kCreated) return result;
  BindToOwner(this);
  // Calls the base directly, so the owner is not asked about hiding.
  if (owner_ && !owner_->AreBarsShown()) NStateIcon::Hide(false);
  return result;
}

void BitmapScrollBarFiller::Update(int currentPage, int pageCount, bool, int, int, int, bool redraw, bool force) {
  if (!force && currentPage == currentPage_ && pageCount == pageCount_) return;
  currentPage_ = currentPage;
  pageCount_ = pageCount;
  const int n = GetStateCount();
  if (pageCount < 2) {
    SetState(0, redraw);
    return;
  }
  // Spreads the pages over states 1 to n - 1, rounding to the nearest. With 12 states and 5 pages,
  // page 1 gives state 1, page 3 gives (20 + 2) / 4 + 1 = 6 and page 5 gives 11. The return above
  // keeps the divisor from being 0.
  SetState(((currentPage - 1) * (n - 2) + (pageCount - 1) / 2) / (pageCount - 1) + 1, redraw);
}

void BitmapScrollBarFiller::Show(bool redraw) {
  if (OwnerAllows(true)) NStateIcon::Show(redraw);
}
void BitmapScrollBarFiller::Hide(bool redraw) {
  if (OwnerAllows(false)) NStateIcon::Hide(redraw);
}
void BitmapScrollBarFiller::Enable(bool redraw) {
  if (OwnerAllows(true)) NStateIcon::Enable(redraw);
}
void BitmapScrollBarFiller::Disable(bool redraw) {
  if (OwnerAllows(false)) NStateIcon::Disable(redraw);
}

void BitmapScrollBarFiller::OnFocusLost(SkinElement* next, int reason, bool wasActive) {
  NStateIcon::OnFocusLost(next, reason, wasActive);
  if (owner_) owner_->OnFillerFocusLost(next, reason);
}

bool BitmapScrollBarFiller::HandleMessage(SkinMessage* message) {
  // Keys go to the owner, so they work the list even when the filler receives them.
  if (message && message->type == SkinMessage::kKey && owner_) return owner_->HandleMessage(message);
  return NStateIcon::HandleMessage(message);
}
