// The RDS-TMC settings screen's controller (area 39 of the settings unit). From the settings
// unit's start to its end it listens to the TMC service and keeps the receiver's last station
// text and its two reception values, so that the screen shows them at once when it opens; while
// the screen is open it follows every report. It also gives the screen what its traffic options
// need: the destination input's route options (none: the screen offers no traffic policy) and the
// engine's guidance state, whose route request takes a new policy at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/TmcInputAdapter.h"
#include "app/screen/AreaDelegate.h"

class GuidanceInfo;
class ISkinHost;
class RouteOptions;
class SelectRdsTmc;
class SettingsAccess;

class SelectRdsTmcController : public AreaDelegate, public TmcInputListener {
 public:
  static constexpr int kArea = 39;
  static constexpr int kStationText = 10161;
  static constexpr int kReceptionIcon = 10164;
  static constexpr int kSignalIcon = 10222;

  explicit SelectRdsTmcController(SettingsAccess* settings) : settings_(settings) {}
  ~SelectRdsTmcController() override;
  SelectRdsTmcController(const SelectRdsTmcController&) = delete;
  SelectRdsTmcController& operator=(const SelectRdsTmcController&) = delete;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  // Not owned; null: none.
  void SetRouteOptions(RouteOptions* options) { routeOptions_ = options; }
  void SetGuidance(GuidanceInfo* guidance) { guidance_ = guidance; }

  // AreaDelegate. Reset forgets the station text.
  void Bind() override {}
  void Reset() override { station_.reset(); }
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  // TmcInputListener: the receiver's reports, on the user-interface thread.
  void OnData(TmcRecordList* /*records*/) override {}
  void OnStationInfo(const TmcNotification& notification) override;
  TmcInputAdapter* GetAdapter() override { return nullptr; }

  // The state of a reception icon of `states` states for the TMC health; `current` for a health
  // outside 0 to 4.
  static int ReceptionIconState(int health, int states, int current);
  // The state of a signal icon of `states` states for the RDS health (0 to 100): up to 10 the
  // first, at 100 the last, evenly stepped between. Kept within the icon's states; an icon of
  // fewer than two states keeps `current`.
  static int SignalIconState(int health, int states, int current);

  SettingsAccess* GetSettings() const { return settings_; }
  RouteOptions* GetRouteOptions() const { return routeOptions_; }
  GuidanceInfo* GetGuidance() const { return guidance_; }
  SelectRdsTmc* GetForm() const { return form_; }
  const std::optional<std::string>& GetStation() const { return station_; }
  std::int32_t GetTmcHealth() const { return tmcHealth_; }
  std::int32_t GetRdsHealth() const { return rdsHealth_; }

 private:
  void ShowStation(const std::string& text);
  void ShowHealth();

  SettingsAccess* settings_;
  std::optional<std::string> station_;
  std::int32_t rdsHealth_ = 0;
  std::int32_t tmcHealth_ = 0;
  SelectRdsTmc* form_ = nullptr;
  ISkinHost* host_ = nullptr;
  RouteOptions* routeOptions_ = nullptr;
  GuidanceInfo* guidance_ = nullptr;
};
