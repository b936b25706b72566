/*
 * Keeps a set of looks and a text for each state of a button and moves through the states as it is
 * tapped. The constructor fills sets_ and texts_ in step, so one index serves both and the size of
 * texts_ is the state count. A tap runs from OnPointerDown or OnPointerUp into Act, which first
 * advances the state and then calls ExecuteAction; that order matters, because ExecuteAction looks
 * back one state to find the action to send.
 */
#include "skin/NStateButton.h"

#include <cstdlib>

#include "foundation/TextFunctions.h"
#include "platform/DebugOutput.h"
#include "skin/BitmapReference.h"
#include "skin/PropertyValues.h"
#include "skin/SkinMessage.h"
#include "skin/SkinNode.h"

namespace {

// A later state without a bitmap of that look shows the first state's.
void Inherit(std::unique_ptr<BitmapReference>& own, const std::unique_ptr<BitmapReference>& first) {
  // Copies the reference instead of sharing it, since each set owns its bitmaps and deletes them
  // itself.
  if (!own && first) own = std::make_unique<BitmapReference>(*first);
}

void Inherit(Colour& own, const Colour& first) {
  if (!own.set && first.set) own = first;
}

}  // namespace

NStateButton::NStateButton(SkinNode* node, int defaultCount) : SkinButton(node, false) {
  kind_ = kKind;
  if (HasProperty("iconoffsetalways")) iconOffsetAlways_ = true;
  int count = GetIntProperty("states", defaultCount);
  if (count < 0) count = 0;
  if (count > kMaxStates) {
    // Every state holds its own looks: a count from a damaged skin must not size them.
    const std::string text = std::string("skin element ") + (node != nullptr && node->name ? node->name : "?") +
                             ": \"states\" " + std::to_string(count) + " is more than " +
                             std::to_string(kMaxStates) + "; the element is left out\n";
    const std::u16string wide(text.begin(), text.end());
    ce::OutputDebugStringW(wide.c_str());
    refused_ = true;
    count = 0;
  }
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    auto set = std::make_unique<StateBitmapSet>();
    // Null while the first state is being built, so that state has nothing to inherit from.
    StateBitmapSet* first = sets_.empty() ? nullptr : sets_[0].get();
    set->enabled.reset(LoadLookBitmap(node, ("enabled" + n).c_str(), first ? first->enabled.get() : nullptr));
    ParseColor(GetProperty(("enabledcolor" + n).c_str()), set->enabledColour);
    // The pushed, focussed and disabled looks are loaded against the enabled bitmap of their own
    // state, or the first state's when this one has none.
    const BitmapReference* enabled = set->enabled ? set->enabled.get() : (first ? first->enabled.get() : nullptr);
    set->pushed.reset(LoadLookBitmap(node, ("pushed" + n).c_str(), enabled));
    ParseColor(GetProperty(("pushedcolor" + n).c_str()), set->pushedColour);
    set->focussed.reset(LoadLookBitmap(node, ("focussed" + n).c_str(), enabled));
    ParseColor(GetProperty(("focussedcolor" + n).c_str()), set->focussedColour);
    set->disabled.reset(LoadLookBitmap(node, ("disabled" + n).c_str(), enabled));
    ParseColor(GetProperty(("disabledcolor" + n).c_str()), set->disabledColour);
    set->icon.reset(LoadLookBitmap(node, ("icon" + n).c_str(), nullptr));
    // Runs after all looks are loaded, so that only gaps are filled. The icon is not inherited.
    if (first) {
      Inherit(set->enabled, first->enabled);
      Inherit(set->pushed, first->pushed);
      Inherit(set->focussed, first->focussed);
      Inherit(set->disabled, first->disabled);
      Inherit(set->enabledColour, first->enabledColour);
      Inherit(set->pushedColour, first->pushedColour);
      Inherit(set->focussedColour, first->focussedColour);
      Inherit(set->disabledColour, first->disabledColour);
    }
    const char* text = GetProperty(("text" + n).c_str());
    if (!text) {
      const char* id = GetProperty(("textid" + n).c_str());
      text = id ? GetTextById(std::atoi(id)) : nullptr;
    }
    // A state without text still gets an entry, which keeps texts_ and sets_ the same length.
    texts_.emplace_back(text ? text : "");
    sets_.push_back(std::move(set));
  }
  // SetState would return at once here, because state_ is already 0.
  if (count >= 1) ShowState(0, false);
  if (const char* change = GetProperty("statechangeontap"); change && CompareTextsNoCase(change, "disable") == 0) {
    stateChangeOnTap_ = false;
  }
}

NStateButton::~NStateButton() = default;

// Does not check the index; callers must pass one within the state count. state_ has to be set
// before SetText, which stores the text under the current state.
void NStateButton::ShowState(int index, bool repaint) {
  state_ = index;
  look_ = sets_[index].get();
  if (look_->icon) {
    iconRowHeight_ = look_->icon->GetDestination().Height();
    PlaceTextBesideIcon();
  }
  // A copy, because SetText writes to texts_[index] while the argument is still in use.
  const std::string text = texts_[index];
  SetText(text.c_str(), true);
  if (repaint) Invalidate();
}

void NStateButton::SetState(int index, bool repaint) {
  if (index < 0 || index >= GetStateCount() || index == state_) return;
  ShowState(index, repaint);
}

// Wraps around: with 3 states, 2 is followed by 0, and GetPreviousState leads from 0 back to 2.
int NStateButton::GetNextState() const { return state_ + 1 >= GetStateCount() ? 0 : state_ + 1; }

int NStateButton::GetPreviousState() const { return state_ == 0 ? GetStateCount() - 1 : state_ - 1; }

void NStateButton::SetText(const char* text, bool redraw) {
  SkinButton::SetText(text, redraw);
  // The new text belongs to the current state, so it is there again when the button comes back to
  // that state.
  if (state_ >= 0 && state_ < GetStateCount()) texts_[state_] = text ? text : "";
}

void NStateButton::SetStateText(const char* text, int index) {
  if (index < 0 || index >= GetStateCount()) return;
  const std::string value = text ? text : "";
  if (texts_[index] == value) return;
  texts_[index] = value;
  // Only the current state's text is on show, so only that one goes through SetText.
  if (index == state_) SetText(value.c_str(), true);
}

// The pointer is into the stored string and holds only until that state's text changes.
const char* NStateButton::GetStateText(int index) {
  return index >= 0 && index < GetStateCount() ? texts_[index].c_str() : nullptr;
}

void NStateButton::OnPointerDown(int x, int y) {
  SkinElement::OnPointerDown(x, y);
  if (semantics_ == kActOnPress) {
    Act(x, true);
    return;
  }
  // Arms the button: Act takes a release as a tap only while this flag is set.
  buttonPressed_ = true;
  pushState_ = 1;
  Repaint();
}

void NStateButton::OnPointerUp(int x, int y) {
  SkinElement::OnPointerUp(x, y);
  if (semantics_ == kActOnPress) {
    // The action was already sent on the press; clearing the flag lets the next press act again.
    buttonPressed_ = false;
    pushState_ = 0;
    Repaint();
    return;
  }
  Act(x, false);
}

void NStateButton::Act(int x, bool down) {
  if (x < 0) {
    // Released outside the frame: no tap.
    buttonPressed_ = false;
    pushState_ = 0;
    return;
  }
  // Lets one press and release act once. A release without a press before it finds the flag
  // already false and does nothing, as does a second press without a release between.
  if (down == buttonPressed_) return;
  buttonPressed_ = down;
  pushState_ = down ? 1 : 0;
  // No repaint here, as Repaint follows for both the new state and the released look.
  if (stateChangeOnTap_) SetState(GetNextState(), false);
  Repaint();
  ExecuteAction();
}

void NStateButton::ExecuteAction() {
  if (GetStateCount() == 0) return;
  // Expects the state to have moved on already. A tap in state 2 of 3 has led to state 0, so the
  // previous state, 2, is used: property "action3" and message kFirstStateAction + 2.
  const int index = stateChangeOnTap_ ? GetPreviousState() : state_;
  const HotKeyRecord names = ParseAction(GetProperty(("action" + std::to_string(index + 1)).c_str()));
  SkinMessage message(SkinMessage::kFirstStateAction + index, names.TargetOrNull(), names.ActionOrNull());
  SendMessage(&message);
}
