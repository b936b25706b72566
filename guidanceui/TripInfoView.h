// The trip view ("TripInfoView"): the trip computer's distance ("TDist"), top speed ("TMax"),
// average speed ("TAve") and driving time ("TTime"), and a "Reset" button that empties the trip.
// A value that cannot be shown yet reads "---".
#pragma once

#include <cstdint>
#include <string>

#include "app/screen/ScreenForm.h"
#include "guidanceui/TripComputer.h"
#include "skin/SkinMessageHandler.h"

class SkinContainer;
class UnitManager;

class TripInfoView : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr const char* kFormName = "TripInfoView";
  static constexpr const char* kResetButton = "Reset";
  static constexpr const char* kNoValue = "---";

  explicit TripInfoView(TripComputer& trip) : trip_(trip) {}

  void OnLoad() override { Refresh(); }
  void OnUnload() override {}
  void OnStore() override { Refresh(); }
  // Writes the four texts.
  void Refresh();
  // A tap on "Reset" empties the trip and shows it; nothing else is handled.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  // The units; the program's by default.
  void SetUnits(UnitManager* units) { units_ = units; }

  // The texts of a trip in that unit mode at that time (seconds since 1970).
  struct Texts {
    std::string distance, maxSpeed, averageSpeed, time;
    bool operator==(const Texts&) const = default;
  };
  static Texts Format(const TripComputer::Trip& trip, bool imperial, const char* longUnit, std::uint32_t now);

 private:
  TripComputer& trip_;
  UnitManager* units_ = nullptr;
};
