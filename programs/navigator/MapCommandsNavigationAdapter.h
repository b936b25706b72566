// The navigation menu unit as the map menu commands reach it: the map view library cannot name the
// guidance screens, so the program hands the commands this adapter.
#pragma once

#include "guidanceui/NavigationMenu.h"
#include "mapview/MapViewCommands.h"

class MapCommandsNavigationAdapter : public MapCommandsNavigation {
 public:
  explicit MapCommandsNavigationAdapter(NavigationMenu* menu) : menu_(menu) {}
  void ClearViewHistory() override {
    if (menu_ != nullptr) menu_->ClearViewHistory();
  }
  // The view switch "back".
  void GoBackOneView() override {
    if (menu_ != nullptr) menu_->SwitchView(22, false);
  }
  void StartTrafficListAtTop() override {
    if (menu_ == nullptr) return;
    menu_->StoreTrafficListSelection();
    menu_->SetTrafficListSelection(0);
    menu_->SetTrafficListTop(0);
  }

 private:
  NavigationMenu* menu_;
};
