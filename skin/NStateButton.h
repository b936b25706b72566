// Buttons of N states ("nstatebutton", "togglebutton", "tristatebutton"): each state has its own
// looks, text and action; a tap moves to the next state (unless "statechangeontap" is "disable")
// and sends the action of the state the button was in, as message 33 + that state's index.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "skin/SkinButton.h"

class NStateButton : public SkinButton {
 public:
  static constexpr int kKind = 5;

  // The most states a skin may give a button.
  static constexpr int kMaxStates = 64;

  // "states" overrides the class's default count. A count above kMaxStates is logged and makes
  // the button refused (no states): the factory leaves it out.
  NStateButton(SkinNode* node, int defaultCount);
  ~NStateButton() override;

  void OnPointerDown(int x, int y) override;
  void OnPointerUp(int x, int y) override;
  void SetText(const char* text, bool redraw) override;
  void ExecuteAction() override;

  virtual void SetStateText(const char* text, int index);
  // The state's text; null outside 0 .. N-1.
  virtual const char* GetStateText(int index);

  bool IsRefused() const { return refused_; }
  int GetState() const { return state_; }
  // An index outside 0 .. N-1, or the current one, changes nothing.
  void SetState(int index, bool repaint);
  void SelectState(int index, bool repaint) { SetState(index, repaint); }
  int GetNextState() const;
  int GetPreviousState() const;
  int GetStateCount() const { return static_cast<int>(texts_.size()); }
  bool ChangesStateOnTap() const { return stateChangeOnTap_; }

 private:
  void ShowState(int index, bool repaint);
  // The tap that acts (release, or press with "down" semantics).
  void Act(int x, bool down);

  int state_ = 0;
  std::vector<std::string> texts_;
  bool stateChangeOnTap_ = true;
  bool refused_ = false;
  std::vector<std::unique_ptr<StateBitmapSet>> sets_;
};

class ToggleButton : public NStateButton {
 public:
  static constexpr int kKind = 6;
  explicit ToggleButton(SkinNode* node) : NStateButton(node, 2) { kind_ = kKind; }
};

class TriStateButton : public NStateButton {
 public:
  static constexpr int kKind = 7;
  explicit TriStateButton(SkinNode* node) : NStateButton(node, 3) { kind_ = kKind; }
};
