/*
 * Shows one of several bitmaps with its text, chosen by a state index. The constructor loads both
 * lists in step, ShowState puts a state on display, and SetState is its checked entrance. The
 * bitmaps belong to bitmaps_; the base class is only lent the one shown.
 */
#include "skin/NStateIcon.h"

#include <cstdlib>
#include <string>

#include "skin/BitmapReference.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinNode.h"

NStateIcon::NStateIcon(SkinNode* node, int defaultCount) : SkinIcon(node, false) {
  kind_ = kKind;
  int count = GetIntProperty("states", defaultCount);
  if (count < 0) count = 0;
  SkinDrawingFactory* drawing = SkinDrawingFactory::Get();
  for (int i = 1; i <= count; ++i) {
    const std::string suffix = std::to_string(i);
    BitmapReference* bitmap = nullptr;
    if (const char* description = GetProperty(("bitmapreference" + suffix).c_str()); description && drawing) {
      bool hasColour = false;
      bitmap = drawing->CreateBitmapReference(description, node ? node->bitmaps : nullptr, hasColour);
      // One bitmap that reports a colour is enough to make the background mode transparent for the
      // whole icon, whatever state is shown.
      if (bitmap && hasColour) SetBackgroundMode(kBgTransparent);
    }
    // A null bitmap is stored too, so that the index stays in step with texts_.
    bitmaps_.emplace_back(bitmap);
    const char* text = GetProperty(("text" + suffix).c_str());
    if (!text) {
      const char* id = GetProperty(("textid" + suffix).c_str());
      text = id ? GetTextById(std::atoi(id)) : nullptr;
    }
    texts_.emplace_back(text ? text : "");
  }
  if (count > 0) ShowState(0, false);
}

// icon_ is cleared before bitmaps_ frees its bitmaps and the base destructor runs, so it never
// points to a deleted one.
NStateIcon::~NStateIcon() {
  // The shown bitmap is one of the states'.
  icon_ = nullptr;
}

const std::string& NStateIcon::GetStateText(int index) const {
  // Static, so that the returned reference stays valid for an index out of range.
  static const std::string kNone;
  return index >= 0 && index < GetStateCount() ? texts_[index] : kNone;
}

BitmapReference* NStateIcon::GetStateBitmap(int index) const {
  return index >= 0 && index < GetStateCount() ? bitmaps_[index].get() : nullptr;
}

void NStateIcon::ShowState(int index, bool repaint) {
  state_ = index;
  UseBitmap(bitmaps_[index].get());
  // A copy, since SetText overwrites texts_[index] during the call; state_ is set first so that it
  // writes to the right entry.
  const std::string text = texts_[index];
  SetText(text.c_str(), true);
  if (repaint) Invalidate();
}

void NStateIcon::SetState(int index, bool repaint) {
  if (index < 0 || index >= GetStateCount() || index == state_) return;
  ShowState(index, repaint);
}

void NStateIcon::SetText(const char* text, bool redraw) {
  SkinIcon::SetText(text, redraw);
  if (state_ >= 0 && state_ < GetStateCount()) texts_[state_] = text ? text : "";
}

void NStateIcon::SetStateText(const char* text, int index) {
  if (index < 0 || index >= GetStateCount()) return;
  const std::string value = text ? text : "";
  // An unchanged text causes no redraw.
  if (texts_[index] == value) return;
  texts_[index] = value;
  if (index == state_) SetText(value.c_str(), true);
}
