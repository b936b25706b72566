// Opens the GPS status (area 3) and GPS simulation (area 4) screens for the navigation unit, with
// the unit's position manager, the program's status table and track player, and the status record
// the status screen fills; and offers the screens' element class "HorizonElement".
#pragma once

#include <functional>

#include "devices/gpsscreens/GpsStatusRecord.h"
#include "guidanceui/NavigationMenu.h"

class AppElementFactory;
class TrackReplay;

class GpsScreenFactory : public NavigationAreaFactory {
 public:
  // The track player, asked when the simulation screen opens (may answer null).
  using PlayerSource = std::function<TrackReplay*()>;
  explicit GpsScreenFactory(PlayerSource player = {}) : player_(std::move(player)) {}

  SkinForm* CreateArea(int type, const AreaRect& rect, NavigationMenu& unit) override;
  void DestroyArea(int type, SkinForm* form) override;

  GpsStatusRecord& GetStatusRecord() { return status_; }

  // "HorizonElement".
  static void AddElementMakers(AppElementFactory& factory);

 private:
  PlayerSource player_;
  GpsStatusRecord status_;
  ISkinHost* host_ = nullptr;
};
