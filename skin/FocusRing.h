// The frame's focus manager: the focusable elements of the registered trees in depth-first
// order form the ring, so that next and previous follow the order in which the skin lists them.
#pragma once

#include <vector>

#include "skin/FocusManager.h"

class FocusRing : public FocusManager {
 public:
  static constexpr int kDefaultNextKey = 19;      // "right"
  static constexpr int kDefaultPreviousKey = 17;  // "left"
  static constexpr int kDefaultUpKey = 18;        // "up"
  static constexpr int kDefaultDownKey = 20;      // "down"

  int Enable() override;
  bool IsEnabled() const override { return enabled_; }
  SkinElement* OnHotKey(SEV_HOTKEY* event) override;
  SkinElement* OnPointer(SEV_MOUSE* event, SkinElement* element) override;
  void Register(SkinElement* element, SkinElement* after, bool recursive) override;
  void Unregister(SkinElement* element, bool recursive) override;
  void SetFocus(SkinElement* element) override;
  void MoveNext() override;
  void MovePrevious() override;
  void EnableKeys() override { keysEnabled_ = true; }
  void DisableKeys() override { keysEnabled_ = false; }
  bool KeysEnabled() const override { return keysEnabled_; }
  void SetKeys(int previous, int next, int up, int down) override;
  SkinElement* NextCandidate(SkinElement* from) override;
  SkinElement* PreviousCandidate(SkinElement* from) override;
  void Reposition(SkinElement*) override {}

  SkinElement* GetFocused() const override { return focused_; }
  SkinElement* GetPrevious() const override { return previous_; }
  void SetPrevious(SkinElement* element) override { previous_ = element; }
  bool IsFocusChanged() const override { return focusChanged_; }

 private:
  // The focusable elements in ring order.
  std::vector<SkinElement*> Ring() const;
  SkinElement* Step(SkinElement* from, int direction);

  std::vector<SkinElement*> roots_;
  SkinElement* focused_ = nullptr;
  SkinElement* previous_ = nullptr;
  bool enabled_ = false;
  bool keysEnabled_ = true;
  bool focusChanged_ = false;
  int nextKey_ = kDefaultNextKey;
  int previousKey_ = kDefaultPreviousKey;
  int upKey_ = kDefaultUpKey;
  int downKey_ = kDefaultDownKey;
};
