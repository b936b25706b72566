/*
 * Keeps a page of row elements in step with a selection and a first visible index. Input changes
 * selected_, firstVisible_ or bottomUp_, and LayOut then deletes the rows and builds them anew
 * from those fields. dirty_ forces a layout that the fields alone would not call for. LayOut runs
 * at once or from a posted user event and finishes by reporting the page through
 * SetVerticalScroll. Row pointers are therefore good only until the next layout.
 */
#include "skin/ListBoxBase.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/StringTokenizer.h"
#include "foundation/TextFunctions.h"
#include "skin/KeyNames.h"
#include "skin/ListEntry.h"
#include "skin/NumberedElementGenerator.h"
#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinEvents.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"
#include "skin/SkinPen.h"

namespace {

bool Is(const char* value, const char* keyword) { return value && CompareTextsNoCase(value, keyword) == 0; }

// An absent name gives 0, and HandleMessage ignores key 0, so an unset property matches no key.
int KeyOf(const char* name) { return name ? KeyNameToCode(name) : 0; }

// "target.action": the parts that are there.
void SplitAction(const char* value, std::string& target, bool& hasTarget, std::string& action, bool& hasAction) {
  // "menu.open" gives target "menu" and action "open". An absent part leaves its string untouched
  // and its flag false, and SendAction then passes null for it.
  hasTarget = hasAction = false;
  if (!value) return;
  StringTokenizer tokens(3);
  tokens.separator = '.';
  if (tokens.Split(value) < 1) return;
  if (const char* first = tokens.GetToken(0)) {
    target = first;
    hasTarget = true;
  }
  if (const char* second = tokens.GetToken(1)) {
    action = second;
    hasAction = true;
  }
}

}  // namespace

ListBoxBase::ListBoxBase(SkinNode* node) : SkinContainer(node) {
  kind_ = kKind;
  separatorColour_.SetRgba(170, 170, 170, 255);
  separatorColour_.set = 0;
  entryGap_ = std::atoi(NodeValue("distbetweenentries") ? NodeValue("distbetweenentries") : "0");
  minEntryHeight_ = std::atoi(NodeValue("elemminheight") ? NodeValue("elemminheight") : "0");
  showLastEntry_ = HasProperty("showlastentry");
  if (const char* line = NodeValue("lineseparator")) {
    if (Is(line, "full_line")) separatorStyle_ = kFullLine;
    if (Is(line, "short_line")) separatorStyle_ = kShortLine;
  }
  if (const char* colour = NodeValue("lineseparatorColor")) ParseColor(colour, separatorColour_);
  circular_ = !Is(NodeValue("circularscroll"), "no");
  // Any non-empty value counts. selected_ is then -1, and Select puts it back to -1 on each call.
  preventSelection_ = NodeValue("preventselection") != nullptr;
  if (preventSelection_) selected_ = -1;
  executeOnTap_ = !Is(NodeValue("executionontap"), "no");
  // "updown" names the up and down keys, which reach the list as scroll messages anyway.
  const char* selectHotKey = GetProperty("hkselect");
  selectHotKey_ = Is(selectHotKey, "updown") ? 0 : KeyOf(selectHotKey);
  selectKey_ = KeyOf(GetProperty("kselect"));
  executeHotKey_ = KeyOf(GetProperty("hkexecute"));
  executeKey_ = KeyOf(GetProperty("kexecute"));
  SplitAction(GetProperty("selectaction"), selectTarget_, hasSelectTarget_, selectAction_, hasSelectAction_);
  SplitAction(GetProperty("executeaction"), executeTarget_, hasExecuteTarget_, executeAction_, hasExecuteAction_);
  scrollPage_ = HasProperty("hkscrollpage");
  // A given border is taken as it is, even 0; without one a borderWidth_ of 0 becomes 1.
  if (const char* border = GetProperty("border")) {
    border_ = std::atoi(border);
  } else {
    border_ = borderWidth_ == 0 ? 1 : borderWidth_;
  }
}

ListBoxBase::~ListBoxBase() {
  if (ownsGenerator_) delete generator_;
}

const char* ListBoxBase::NodeValue(const char* name) const {
  const char* value = node_ ? node_->GetProperty(name) : nullptr;
  return value && *value ? value : nullptr;
}

void ListBoxBase::SetGenerator(NumberedElementGenerator* generator, bool own) {
  // Without this return, setting the current generator again would delete an owned one and keep a
  // pointer to it. Ownership stays as it was in that case.
  if (generator == generator_) return;
  if (ownsGenerator_) delete generator_;
  generator_ = generator;
  ownsGenerator_ = own;
}

// ---- Life cycle.

int ListBoxBase::Create() {
  const int result = SkinContainer::Create();
  // A first estimate of the page, made before there are rows: a height of 100 with a minimum of 30
  // gives 3, and a height of 20 gives 0, raised to 1. LayOut replaces it with counted rows.
  if (minEntryHeight_ > 0) {
    const int count = GetEntryCount();
    const int page = GetLocalRect().Height() / minEntryHeight_;
    SetVerticalScroll(count, 0, page == 0 ? 1 : page, count, 0);
  }
  Show(false);
  return result;
}

bool ListBoxBase::OnLoaded() {
  const bool result = SkinContainer::OnLoaded();
  if (!generator_) SetGenerator(new NumberedElementGenerator(), true);
  return result;
}

void ListBoxBase::Destroy() {
  DestroyEntryElements();
  SkinContainer::Destroy();
}

void ListBoxBase::DestroyEntryElements() {
  // entries_ is emptied before the first Destroy, so code that reads the list while a row is being
  // destroyed finds no rows rather than deleted ones.
  const std::vector<SkinElement*> elements = entries_;
  entries_.clear();
  for (SkinElement* element : elements) {
    element->Destroy();
    delete element;
  }
}

SkinRect ListBoxBase::GetLocalRect() { return SkinElement::GetLocalRect(); }

// ---- Entry elements and layout.

SkinElement* ListBoxBase::CreateEntryElement(int index, const SkinRect& bounds, SkinContainer* parent,
                                             bool focusedSelection, bool selected, int minHeight,
                                             NumberedElementGenerator* generator) {
  // The generator is checked before the entry is fetched: a temporary entry must be deleted here,
  // and returning between GetEntry and that delete would leak it.
  NumberedElementGenerator* maker = generator ? generator : generator_;
  if (!maker) return nullptr;
  ListEntry* entry = GetEntry(index);
  if (!entry) return nullptr;
  SkinElement* element = maker->Generate(*entry, parent, bounds, minHeight < 0 ? minEntryHeight_ : minHeight, index,
                                         focusedSelection, selected);
  if (entry->temporary) delete entry;
  return element;
}

void ListBoxBase::PostLayout() { PostEvent(new SEV_USER()); }

void ListBoxBase::RefreshLayout(bool now) {
  if (now) {
    dirty_ = true;
    LayOut();
    Invalidate();
    return;
  }
  // dirty_ also means that a layout is already due, so a burst of calls posts one event.
  // PaintContent posts another if the list is still dirty when it paints.
  if (dirty_) return;
  dirty_ = true;
  PostLayout();
}

void ListBoxBase::OnUserEvent(SEV_USER*) { LayOut(); }

void ListBoxBase::OnResized(const SkinRect& oldRect) {
  SkinContainer::OnResized(oldRect);
  dirty_ = false;  // a refresh already asked for is replaced by this one
  RefreshLayout(false);
}

// Fills the page in up to two passes. Normally rows are added downward from firstVisible_, and if
// the entries run out first, the space left is filled with rows above it. With bottomUp_ rows are
// added upward from firstVisible_, which ends up at the bottom, and then downward into the space
// left. usedDown and usedUp keep either pass from running twice.
void ListBoxBase::LayOut() {
  // bottomUp_ forces a layout because the starting index may equal the first row already laid out,
  // as it does after PageUp.
  if (!dirty_ && selected_ == laidOutSelection_ && firstVisible_ == laidOutFirst_ && !bottomUp_) return;
  if (!created_) return;
  ++layoutCount_;
  const int count = GetEntryCount();
  const int height = GetHeight();
  const bool focused = HasFocus();
  firstVisible_ = count > 0 ? std::clamp(firstVisible_, 0, count - 1) : 0;

  SkinRect row = GetLocalRect();
  row.x2 -= 2 * border_;
  if (row.x2 < row.x1) row.x2 = row.x1;

  laidOutSelection_ = selected_;
  const int firstBefore = laidOutFirst_;
  laidOutFirst_ = firstVisible_;
  LockPaint();
  DestroyEntryElements();

  auto make = [&](int n) {
    return CreateEntryElement(n, row, this, focused && n == selected_, n == selected_, minEntryHeight_, nullptr);
  };
  auto drop = [](SkinElement* element) {
    element->Destroy();
    delete element;
  };

  int n = firstVisible_;
  int y = border_;
  bool downward = !bottomUp_;
  bool usedDown = false, usedUp = false;
  bool cutOff = false;
  int overflow = 0;
  for (;;) {
    if (downward) {
      usedDown = true;
      bool ended = false;
      // An example: height 81, border 1, rows of 20 pixels, no gap, 10 entries, firstVisible_ 8.
      // Rows 8 and 9 take y from 1 to 41 and the entries end; the upward pass adds 7 and 6, y
      // reaches 81, and the page is 6 to 9.
      while (n < count && y < height) {
        if (SkinElement* element = make(n)) {
          y += element->GetHeight() + entryGap_;
          // A row that does not fit is dropped unless showLastEntry_ is set. The first row is kept
          // however tall it is, or a low list would show nothing.
          if (y > height && !showLastEntry_ && !entries_.empty()) {
            drop(element);
            ended = true;
            break;
          }
          if (y > height && !entries_.empty()) cutOff = true;
          entries_.push_back(element);
          element->Show(false);
        }
        ++n;
      }
      if (!ended && n >= count && y < height && !usedUp) {
        downward = false;
        n = firstVisible_ - 1;
        continue;
      }
      break;
    }
    usedUp = true;
    while (n >= 0 && y < height) {
      if (SkinElement* element = make(n)) {
        const int step = element->GetHeight() + entryGap_;
        y += step;
        if (y > height && !entries_.empty()) {
          // The height of the dropped row is remembered so that the downward pass can go on from
          // the y before it.
          overflow = step;
          drop(element);
          break;
        }
        entries_.insert(entries_.begin(), element);
        element->Show(false);
        laidOutFirst_ = n;
      }
      --n;
    }
    if ((n < 0 || y >= height) && !usedDown) {
      y -= overflow;
      downward = true;
      n = laidOutFirst_ + static_cast<int>(entries_.size());
      continue;
    }
    break;
  }

  // Positions are given only now, since the upward pass inserts rows at the front. GetBottom is
  // the last pixel line of a row, hence the 1: a row of 20 pixels at 1 ends at 20, and the next
  // one starts at 21 plus the gap.
  int top = border_;
  for (SkinElement* element : entries_) {
    element->Move(border_, top);
    top = element->GetBottom() + 1 + entryGap_;
  }
  // The last whole row: five rows from 0 give 4, or 3 when the fifth is cut off. Select therefore
  // treats a cut-off row as past the page and brings it to the top.
  lastVisible_ = laidOutFirst_ + static_cast<int>(entries_.size()) - (cutOff ? 2 : 1);
  if (laidOutFirst_ != firstBefore) {
    firstVisible_ = laidOutFirst_;
    OnFirstVisibleChanged(selected_, firstVisible_);
  }
  UnlockPaint();
  Invalidate();

  int position = selected_;
  if (preventSelection_) position = lastVisible_ == count - 1 ? lastVisible_ : laidOutFirst_;
  if (position < 0) position = 0;
  dirty_ = false;
  bottomUp_ = false;
  const int first = std::max(firstVisible_, 0);
  SetVerticalScroll(count, first, lastVisible_ - first + 1, count, position);
}

// ---- Selection and paging.

bool ListBoxBase::Select(int index, bool layoutNow) {
  if (preventSelection_) {
    selected_ = -1;
    return false;
  }
  if (index < 0 || index >= GetEntryCount() || index == selected_) return false;
  dirty_ = true;
  selected_ = index;
  // With rows 4 to 7 on the page, index 8 becomes the top row; index 3 is laid out upward and the
  // page becomes 0 to 3. The first case moves firstVisible_ to the index, so the second one is
  // then not taken.
  if (lastVisible_ < index) {
    // Past the last whole row: the new selection becomes the top row.
    firstVisible_ = index;
    lastVisible_ = -1;
  }
  if (index < firstVisible_) {
    // Above the page: the new selection becomes the bottom row.
    bottomUp_ = true;
    firstVisible_ = index;
  }
  if (layoutNow) {
    LayOut();
  } else {
    PostLayout();
  }
  Invalidate();
  SendAction(kSelectionMessage, hasSelectTarget_, selectTarget_, hasSelectAction_, selectAction_);
  return true;
}

void ListBoxBase::SetFirstVisible(int index) {
  if (index == firstVisible_ || index < 0 || index >= GetEntryCount()) return;
  firstVisible_ = index;
  LayOut();
}

// The result tells whether the selection moved, so paging in a list without selection gives false.
// In a list of one entry wrapping ends in Select refusing the row already selected.
bool ListBoxBase::SelectNext() {
  if (preventSelection_) {
    PageDown();
    return false;
  }
  if (selected_ < GetEntryCount() - 1) return Select(selected_ + 1, true);
  return circular_ && Select(0, true);
}

bool ListBoxBase::SelectPrevious() {
  if (preventSelection_) {
    PageUp();
    return false;
  }
  if (selected_ == 0) return circular_ && Select(GetEntryCount() - 1, true);
  return Select(selected_ - 1, true);
}

void ListBoxBase::PageUp() {
  if (laidOutFirst_ < 1) return;
  // The old top row becomes the bottom row.
  firstVisible_ = laidOutFirst_;
  bottomUp_ = true;
  LayOut();
  Invalidate();
}

void ListBoxBase::PageDown() {
  // The last whole row becomes the top row.
  firstVisible_ = std::min(lastVisible_, GetEntryCount() - 1);
  bottomUp_ = false;
  LayOut();
  Invalidate();
}

void ListBoxBase::Execute() {
  if (GetEntryCount() < 1 || preventSelection_) return;
  SendAction(kExecuteMessage, hasExecuteTarget_, executeTarget_, hasExecuteAction_, executeAction_);
}

void ListBoxBase::SendAction(int type, bool hasTarget, const std::string& target, bool hasAction,
                             const std::string& action) {
  SkinMessage message(type, hasTarget ? target.c_str() : nullptr, hasAction ? action.c_str() : nullptr);
  SendMessage(&message);
}

std::optional<std::string> ListBoxBase::GetSelectedText(bool whole) {
  ListEntry* entry = GetEntry(selected_);
  if (!entry) return std::nullopt;
  // A provider's entry is made for this request: its text is copied before it goes.
  std::optional<std::string> text = entry->text;
  if (entry->temporary) delete entry;
  if (text && !whole) {
    // "7#North" gives "North" and "a#b#c" gives "b#c"; a text without "#" comes back whole.
    const std::size_t hash = text->find('#');
    if (hash != std::string::npos) text = text->substr(hash + 1);
  }
  return text;
}

// ---- Input.

bool ListBoxBase::OnScroll(ScrollMessage* message) {
  if (!message) return false;
  switch (message->kind) {
    case ScrollMessage::kPosition:
      // Only marks the list: PaintContent posts the layout, and LayOut clamps the position. The
      // selection stays.
      if (message->position != firstVisible_) {
        firstVisible_ = message->position;
        dirty_ = true;
        Invalidate();
      }
      return true;
    case ScrollMessage::kPage:
      if (message->direction == ScrollMessage::kUp) {
        PageUp();
        return true;
      }
      if (message->direction == ScrollMessage::kDown) {
        PageDown();
        return true;
      }
      return false;
    case ScrollMessage::kLine:
      if (message->direction == ScrollMessage::kUp) {
        if (scrollPage_) {
          PageUp();
        } else {
          SelectPrevious();
        }
        return true;
      }
      if (message->direction == ScrollMessage::kDown) {
        if (scrollPage_) {
          PageDown();
        } else {
          SelectNext();
        }
        return true;
      }
      return false;
    default:
      return false;
  }
}

bool ListBoxBase::HandleMessage(SkinMessage* message) {
  if (message && message->type == SkinMessage::kHotKey) {
    if (auto* hotKey = dynamic_cast<HotKeyMessage*>(message); hotKey && hotKey->key != 0) {
      if (hotKey->key == selectHotKey_) return true;
      if (hotKey->key == executeHotKey_) {
        Execute();
        return true;
      }
    }
  } else if (message && message->type == SkinMessage::kKey) {
    if (auto* key = dynamic_cast<KeyMessage*>(message); key && key->key != 0) {
      if (key->key == selectKey_) return true;
      if (key->key == executeKey_) {
        // Both the press and the release are taken, but only the release executes.
        if (key->down == 0) Execute();
        return true;
      }
    }
  }
  return SkinContainer::HandleMessage(message);
}

void ListBoxBase::RoutePointerEvent(SkinElement*, SEV_MOUSE* event) {
  // The rows are the list's own: they get no pointer events.
  if (!event || !enabled_) return;
  if (event->action == SEV_MOUSE::kUp) {
    const bool dragged = pointerDown_ && dragged_;
    pointerDown_ = dragged_ = false;
    // A drag only scrolled: the row under the finger at its end is not chosen.
    if (executeOnTap_ && !dragged) Execute();
    return;
  }
  if (event->action == SEV_MOUSE::kMove) {
    if (pointerDown_) DragRows(event->y);
    return;
  }
  // A second quick press comes as a double click: it selects its row too, so that its release does
  // not execute the row tapped before.
  if (event->action != SEV_MOUSE::kDown && event->action != SEV_MOUSE::kDoubleClick) return;
  // Select may lay the page out and so change entries_, which is why the loop runs over a copy and
  // stops after the first hit.
  const std::vector<SkinElement*> elements = entries_;
  for (std::size_t row = 0; row < elements.size(); ++row) {
    SkinElement* element = elements[row];
    if (event->y < element->GetY() || event->y > element->GetBottom()) continue;
    // The layout replaces the rows: nothing of them is touched afterwards.
    Select(firstVisible_ + static_cast<int>(row), true);
    Update();
    break;
  }
  pointerDown_ = true;
  dragged_ = false;
  pressY_ = event->y;
  // Read after Select, whose layout may have moved the page; the drag is measured from this row.
  pressFirst_ = firstVisible_;
}

int ListBoxBase::RowHeight() const {
  const int height = entries_.empty() ? minEntryHeight_ : entries_.front()->GetHeight() + entryGap_;
  // DragRows divides by this, so it is at least 1 even with no rows and no minimum height.
  return std::max(height, 1);
}

void ListBoxBase::DragRows(int y) {
  const int moved = y - pressY_;
  // 8 pixels are still a tap, 9 a drag. Once dragged_ is set, coming back near the press does not
  // make it a tap again.
  if (!dragged_ && std::abs(moved) <= kDragThreshold) return;
  dragged_ = true;
  const int count = GetEntryCount();
  // The last page stays full: the first row goes no further than a page before the end.
  const int page = std::max(lastVisible_ - laidOutFirst_ + 1, 1);
  const int last = std::max(count - page, 0);
  // Pressed with row 10 on top and rows 20 pixels high, a finger 45 pixels lower gives 10 - 2 = 8,
  // and 45 higher gives 12. With 30 entries and a page of 5, last is 25.
  const int first = std::clamp(pressFirst_ - moved / RowHeight(), 0, last);
  if (first == firstVisible_) return;
  firstVisible_ = first;
  LayOut();
  Invalidate();
}

// ---- Painting.

void ListBoxBase::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  if (dirty_) PostLayout();
  if (separatorStyle_ == kNoLine) return;
  Colour colour = separatorColour_;
  colour.set = 1;
  const SkinPen pen(1, colour);
  canvas->SetPen(&pen);
  const int width = GetWidth();
  for (SkinElement* element : entries_) {
    const int bottom = element->GetBottom();
    const int half = entryGap_ / 2;
    if (separatorStyle_ == kFullLine) {
      canvas->DrawLine(0, bottom + half + 1, width, bottom + half + 1);
    } else {
      canvas->DrawLine(width / 5, bottom + half, 4 * width / 5, bottom + half);
    }
  }
}
