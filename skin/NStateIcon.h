// Icons of N states ("nstateicon", "twostateicon", "tristateicon"), each state with its own bitmap
// and text; screens pick the state by index (GPS, traffic and volume indicators).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "skin/SkinIcon.h"

class NStateIcon : public SkinIcon {
 public:
  static constexpr int kKind = 17;

  // "states" overrides the class's default count.
  NStateIcon(SkinNode* node, int defaultCount);
  ~NStateIcon() override;

  void SetText(const char* text, bool redraw) override;
  // For an index in range a different text replaces the state's; the current state shows it.
  virtual void SetStateText(const char* text, int index);

  int GetState() const { return state_; }
  // An index outside 0 .. N-1, or the current one, changes nothing.
  void SetState(int index, bool repaint);
  void SelectState(int index, bool repaint) { SetState(index, repaint); }
  int GetStateCount() const { return static_cast<int>(texts_.size()); }
  const std::string& GetStateText(int index) const;
  BitmapReference* GetStateBitmap(int index) const;

 protected:
  // Shows the state's bitmap and text whatever the current index.
  void ShowState(int index, bool repaint);

  int state_ = 0;
  std::vector<std::unique_ptr<BitmapReference>> bitmaps_;
  std::vector<std::string> texts_;
};

class TwoStateIcon : public NStateIcon {
 public:
  static constexpr int kKind = 18;
  explicit TwoStateIcon(SkinNode* node) : NStateIcon(node, 2) { kind_ = kKind; }
};

class TriStateIcon : public NStateIcon {
 public:
  static constexpr int kKind = 19;
  explicit TriStateIcon(SkinNode* node) : NStateIcon(node, 3) { kind_ = kKind; }
};
