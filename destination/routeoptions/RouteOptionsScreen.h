// The route options screen: how the next route is calculated (fastest or shortest, toll roads,
// ferries, road class 0, traffic information and its interval, the corridors, the vehicle). It
// edits a RouteOptions record it does not own and mirrors every choice into the settings section
// "RouteOptions" (read at every load, written at every unload), so that the owner's options always
// match the registry once the screen was shown.
//
// The skin decides which controls the form has: most options are a drop-down (found by id) or a
// toggle (found by name); an option the form offers neither way is forced to a fixed value. Every
// read and change of the options holds their lock, which may be recursive: the load holds it while
// it passes messages to HandleMessage.
#pragma once

#include <cstdint>
#include <string>

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class DestinationRecord;
class DropDown;
class RouteOptions;
class SettingsAccess;
class SkinElement;
class TmcComponent;

class RouteOptionsScreen : public ScreenForm, public SkinMessageHandler {
 public:
  // Element ids of the controls.
  static constexpr int kTrafficCheckBox = 195;    // "VInfoCheckBox": state 0 = traffic information on
  static constexpr int kTollCheckBox = 197;       // "OmitTollRoadsCheckBox": state 1 = toll roads allowed
  static constexpr int kOptimisationToggle = 199; // "ShortestOrFastestPath": state 0 = fastest
  static constexpr int kCorridorToggle = 201;     // "RequestKorridorInfo": state 0 = on
  static constexpr int kAbroadToggle = 203;       // "RequestKorridorInfoAbroad": state 0 = on
  static constexpr int kFastestRadio = 206;
  static constexpr int kShortestRadio = 207;
  static constexpr int kTrafficRadio = 208;
  static constexpr int kOptimisationMirror = 210; // follows 199 the other way round
  static constexpr int kFerriesToggle = 220;      // "Ferries": state 0 = allowed
  static constexpr int kRoadClassToggle = 222;    // "RoadClass0": state 0 = used
  static constexpr int kModeButton = 10065;       // three states: 0 car or motorbike, 1 bicycle, 2 pedestrian
  static constexpr int kModeList = 10070;         // the list of the navigation-mode drop-down
  static constexpr int kIntervalDropDown = 10072; // index i: traffic information every i x 900 s, 0 off
  static constexpr int kModeDropDown = 10073;     // car, bicycle, pedestrian, motorbike
  static constexpr int kOptimisationDropDown = 10074;  // fastest, shortest, the third choice
  static constexpr int kTollDropDown = 10206;     // allowed, avoided
  static constexpr int kRoadClassDropDown = 10207;  // used, avoided
  static constexpr int kFerriesDropDown = 10208;  // allowed, avoided
  static constexpr int kTrafficModeDropDown = 10251;  // off, on avoiding jams, on without avoiding
  // The seconds of one step of the interval drop-down.
  static constexpr int kIntervalStep = 900;
  // The user event after which the drop-downs' choices are taken.
  static constexpr std::int32_t kStoreEvent = 32781;
  // The city that stands for the home destination.
  static constexpr const char* kHomeCity = "++PORTALHOME++";

  RouteOptionsScreen() = default;

  // Set by the creator before the form is loaded; none is owned. Without a destination (the
  // settings' screen) no destination line is shown; without settings nothing is read or written;
  // without a TMC component traffic reception counts as unavailable.
  void SetDestination(const DestinationRecord* destination) { destination_ = destination; }
  void SetRouteOptions(RouteOptions* options) { options_ = options; }
  void SetSettings(SettingsAccess* settings) { settings_ = settings; }
  void SetTmc(TmcComponent* tmc) { tmc_ = tmc; }

  void OnLoad() override;
  void OnUnload() override;
  void OnUserEvent(SEV_USER* event) override;
  // The form's store step: the drop-downs' choices into the options.
  void OnStore() override { ApplyDropDowns(); }
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  void ApplyDropDowns();
  void ReadSettings();
  void WriteSettings();
  void UpdateVisibility();

  int GetNaviModeIndex() const { return naviModeIndex_; }
  int GetSavedRoadClassIndex() const { return savedRoadClassIndex_; }

  // The destination in one line: the home text, a POI's name and city, the street and city, the
  // first of city, postcode and name, or the text for none. Line breaks written into the separator
  // ("\n" and "\r", as two characters or as control characters) become one blank each.
  static std::string DestinationLine(const DestinationRecord& destination, const char* separator,
                                     const char* homeText, const char* noneText);

 private:
  class OptionsLock;

  SkinElement* Find(int id) const;
  SkinElement* Find(const char* name) const;
  DropDown* FindDropDown(int id) const;
  static int Selected(DropDown* dropDown);
  static void Select(DropDown* dropDown, int index);
  // Passes a message of the type for the element to HandleMessage.
  void Pass(SkinElement* element, int type);
  // Sets the toggle's state (it is a multi-state button) and repaints it.
  static void SetToggleState(SkinElement* element, int state);
  // Loads one toggle: passes the message that stands for the current value and sets its state.
  void LoadToggle(SkinElement* toggle, bool onMessage34, int stateWhenOn34);
  bool TrafficAvailable();
  // Shows or hides an option's control and the label its "label" property names.
  void ShowOption(SkinElement* control, bool visible);
  void ShowDestination();
  void LoadControls();
  void ApplyModeRule(int index);
  void MarkChanged();

  // The index a traffic drop-down showed at load, until the user moves it (kChosen): what the load
  // showed is no choice. Traffic information on without an interval shows "off" in the interval
  // drop-down, and off shows no jam mode: taken as choices, they would switch traffic information
  // off or change the jam mode by merely opening and closing the screen.
  static constexpr int kChosen = -2;
  bool TakeChoice(int index, int& shown);

  const DestinationRecord* destination_ = nullptr;
  RouteOptions* options_ = nullptr;
  SettingsAccess* settings_ = nullptr;
  TmcComponent* tmc_ = nullptr;
  std::int32_t naviModeIndex_ = 0;
  std::int32_t savedRoadClassIndex_ = 0;
  int shownInterval_ = -1;
  int shownTrafficMode_ = -1;
  bool loaded_ = false;
};
