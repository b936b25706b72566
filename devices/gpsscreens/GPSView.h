// The GPS status screen ("GPSView", the navigation unit's area 3): position, UTC time, speed,
// course, altitude, HDOP, fix status, satellites and a signal icon, and a compass turned by the
// fixes. Fixes arrive on the reporting device's thread: they are copied under the view's lock and
// a redraw is posted to the user-interface thread, where every element is changed. Closing drops
// the redraws still queued. Skin texts used as formats are filled through the checked formatter.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "app/PositionRecord.h"
#include "app/screen/ScreenForm.h"
#include "foundation/ElementCallback.h"
#include "foundation/Colour.h"
#include "mapview/HeadingSource.h"
#include "skin/PriorityStateTable.h"

class GpsStatusRecord;
class NStateIcon;
class PositionManager;
class SkinContainer;
class UnitManager;

class GPSView : public ScreenForm, public PositionListener, public PriorityStateObserver, public ElementCallback {
 public:
  static constexpr const char* kFormName = "GPSView";
  static constexpr std::int32_t kRedraw = 481;
  static constexpr std::int32_t kStatusLost = 482;
  static constexpr const char* kUnknown = "?????????";
  static constexpr int kNoFixText = 20006, kLowerFixText = 20007, kValidFixText = 20008, kSatellitesText = 20118;

  // Any of them may be null.
  GPSView(PositionManager* positions, GpsStatusRecord* status, PriorityStateTable* table);
  ~GPSView() override;

  void SetUnitManager(UnitManager* units) { units_ = units; }

  void OnLoad() override;
  void OnUnload() override;
  // Reporting thread.
  void OnPosition(const PositionRecord& record) override;
  // Any thread, under the table's lock.
  void OnSlotChanged(int slot) override;
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;

  // User-interface thread: the record from the kept fix, then the texts.
  void FillStatus();
  void UpdateTexts();
  HeadingSource& GetHeadingSource() { return heading_; }

  // The signal icon's state for a quality (percent, when valid) or a satellite count, clamped to
  // the icon's states.
  static int SignalState(int states, bool qualityValid, int quality, int satellites);
  // Altitude in whole metres as shown: down to a multiple of 5.
  static int ShownAltitude(int metres) { return metres / 5 * 5; }

 private:
  SkinElement* Find(int id) const;
  void SetText(int id, const std::string& text, const Colour* colour = nullptr);
  void ShowElement(int id, bool shown);
  UnitManager* Units() const;
  // The compass at the kept fix's course and validity, without turning.
  void PlaceCompass();

  PositionManager* positions_;
  GpsStatusRecord* status_;
  PriorityStateTable* table_;
  UnitManager* units_ = nullptr;
  std::mutex lock_;
  PositionRecord fix_;
  // Under the lock: a fix was told since the view began to open.
  bool fixSinceOpening_ = false;
  HeadingSource heading_;
  SkinContainer* root_ = nullptr;
  Colour normalColour_;
  Colour invalidColour_;
  std::string speedFormat_;
  std::string altitudeFormat_;
  AttachableObserver* compass_ = nullptr;
  bool open_ = false;
};
