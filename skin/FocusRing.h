// The frame's focus manager: every registered element has a node linking it to the element
// before and after it, and these links form the ring that next and previous walk. Containers
// place their children by their focus order: in registration order, or in reading order
// ("lefttoprightbottom"), where moving an element moves its part of the ring with it.
#pragma once

#include <memory>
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
  void Reposition(SkinElement* element) override;

  SkinElement* GetFocused() const override { return focused_; }
  SkinElement* GetPrevious() const override { return previous_; }
  void SetPrevious(SkinElement* element) override { previous_ = element; }
  bool IsFocusChanged() const override { return focusChanged_; }

 private:
  struct FocusNode {
    SkinElement* element;
    SkinElement* next;
    SkinElement* previous;
  };

  FocusNode* FindNode(const SkinElement* element) const;
  // Links a new node for the element right after another registered element.
  void LinkAfter(SkinElement* element, SkinElement* after);
  // Joins the element's neighbours and drops its node.
  void Unlink(SkinElement* element);
  // The child of the element's parent after which the element reads (the parent when none).
  SkinElement* ReadingPredecessor(SkinElement* element) const;
  // The last element of the ring part that holds the container's descendants.
  SkinElement* LastDescendant(SkinElement* element) const;
  SkinElement* Candidate(SkinElement* from, bool forward) const;
  // Each ancestor of the element remembers its child on the way down to it.
  static void RememberPathTo(SkinElement* element);
  void Move(bool forward);

  std::vector<std::unique_ptr<FocusNode>> nodes_;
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
