// A skin button that belongs to a scroll bar: it registers itself as the bar's up/left or
// down/right indicator (so the bar enables or shows it by the owner's position) and scrolls the
// bar's owner a page step on every release.
#pragma once

#include "skin/SkinButton.h"

class LogicalScrollBar;

class SkinScrollBarButton : public SkinButton {
 public:
  static constexpr int kKind = 33;
  // Which end of the bar the button scrolls towards.
  static constexpr int kBackward = 0, kForward = 1;

  explicit SkinScrollBarButton(SkinNode* node);
  ~SkinScrollBarButton() override;

  int Create() override;
  void Destroy() override;
  bool CanFocus() override { return false; }
  bool AcceptsFocus() override { return false; }
  void OnPointerUp(int x, int y) override;

  // The bar is going: the button no longer reaches it.
  void ForgetBar(LogicalScrollBar* bar);
  void SetUnits(int units) { units_ = units; }
  int GetUnits() const { return units_; }
  int GetRole() const { return role_; }
  LogicalScrollBar* GetBar() const { return bar_; }

 private:
  const char* barName_ = nullptr;
  int role_ = kBackward;
  int units_ = 1;
  LogicalScrollBar* bar_ = nullptr;
};
