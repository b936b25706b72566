// The stop-over list of the current route: builds the list screen for the destination controller's
// area 47 and keeps the entry the list starts from. The indexes are only read when the list loads
// (the selected one written back as the list accepted it); choosing in the list changes nothing.
#pragma once

#include <cstdint>

#include "app/screen/AreaDelegate.h"

class ISkinHost;
class StopOverListScreen;

class StopOverListModel : public AreaDelegate {
 public:
  static constexpr const char* kFormName = "StopOverArea";

  StopOverListModel() = default;
  ~StopOverListModel() override;
  StopOverListModel(const StopOverListModel&) = delete;
  StopOverListModel& operator=(const StopOverListModel&) = delete;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void Bind() override {}
  void Reset() override {}
  // The list screen in the given area; null when the host cannot open it.
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  // Closes the form and deletes it.
  void DestroyForm(int type, SkinForm* form) override;
  StopOverListScreen* GetScreen() const { return screen_; }

  std::int32_t firstVisible = 0;
  std::int32_t selectedIndex = 0;

 private:
  StopOverListScreen* screen_ = nullptr;
  ISkinHost* host_ = nullptr;
};
