// The up and down buttons of a list's scroll-bar column ("listboxbutton", "scrollbarbutton"): a
// push button that scrolls its owner list ("scrollbarowner", else "listbox") a page or a row. It
// follows the owner's scroll-bar state: only the list shows, hides, enables and disables it.
#pragma once

#include <string>

#include "skin/SkinButton.h"

class ScrollingTextList;

class ListBoxButton : public SkinButton {
 public:
  static constexpr int kKind = 15;
  static constexpr int kUp = 1, kDown = 2;

  explicit ListBoxButton(SkinNode* node);
  ~ListBoxButton() override;

  int Create() override;
  bool HandleMessage(SkinMessage* message) override;
  void Show(bool redraw) override;
  void Hide(bool redraw) override;
  void Enable(bool redraw) override;
  void Disable(bool redraw) override;
  void OnFocusLost(SkinElement* next, int reason, bool wasActive) override;

  void SetRole(int role) { role_ = role; }
  int GetRole() const { return role_; }
  void BindOwner(ScrollingTextList* owner) { owner_ = owner; }
  void ForgetOwner() { owner_ = nullptr; }
  ScrollingTextList* GetOwner() const { return owner_; }
  bool HasAutomaticCoordinates() const { return automatic_; }

 private:
  bool OwnerAllows(bool show) const;

  std::string ownerName_;
  int role_ = 0;
  bool automatic_ = false;
  ScrollingTextList* owner_ = nullptr;
};
