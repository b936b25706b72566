// The traffic message detail ("TTIDetailArea" for a message chosen in the list, and
// "TrafficWarningDetailArea" for the current warning; the navigation unit's areas 7 and 8): the
// road number, the event icon, the section, and one text with the location, the event texts, the
// message's own text, the distance to its start and the expected delay. Filled once when the form
// loads, from the navigation unit's copy of the message. Skin texts used as formats are filled
// through the checked formatter. User-interface thread.
#pragma once

#include <string>

#include "app/screen/ScreenForm.h"

class GuidanceInfo;
class TrafficMessage;
class TtiEventCatalog;
class UnitManager;

class TrafficMessageView : public ScreenForm {
 public:
  static constexpr const char* kDetailFormName = "TTIDetailArea";
  static constexpr const char* kWarningFormName = "TrafficWarningDetailArea";
  static constexpr int kMaxEvents = 10;
  static constexpr int kBetweenText = 10211;
  static constexpr int kAndText = 10212;

  TrafficMessageView(GuidanceInfo* info, const TrafficMessage* message, TtiEventCatalog* eventTypes);

  // The unit manager of the distance texts; without one the program's.
  void SetUnitManager(UnitManager* units) { units_ = units; }

  void OnLoad() override;

  // The text of "TTIText" for the message, with the element's formats (null: the defaults).
  std::string ComposeText(SkinElement* element) const;

 private:
  std::string DistanceText(std::int32_t kilometres) const;

  GuidanceInfo* guidanceInfo_;
  const TrafficMessage* message_;
  TtiEventCatalog* eventTypes_;
  UnitManager* units_ = nullptr;
};
