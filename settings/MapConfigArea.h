// The map configuration screen (settings area 20): rotation mode, day/night design, smart centring
// and power saving of the map settings store, the display units and time format of the unit
// manager, and the offboard raster-map switch. A skin gives each setting as a drop-down with a
// fixed id or as a button with a fixed name; the drop-down wins where both exist. Changes are kept
// in the store and reach the map when the screen closes, which saves the store (also when nothing
// changed), the unit manager and the offboard options.
#pragma once

#include <cstdint>

#include "app/screen/ScreenForm.h"
#include "skin/SkinMessageHandler.h"

class MapConfigStore;
class OffboardRasterSwitch;
class SkinElement;

class MapConfigArea : public ScreenForm, public SkinMessageHandler {
 public:
  // Drop-downs.
  static constexpr int kRotationList = 10165;
  static constexpr int kDesignList = 10200;
  static constexpr int kAutoSwitchList = 10201;
  static constexpr int kUnitList = 10209;
  static constexpr int kPowerSaveList = 10212;
  static constexpr int kTimeFormatList = 10220;
  // Buttons.
  static constexpr int kAutoSwitchButton = 211;
  static constexpr int kPowerSaveToggle = 212;
  static constexpr int kUnitToggle = 213;
  static constexpr int kSmartCenterToggle = 305;
  static constexpr int kRotationButton = 307;
  static constexpr int kDesignButton = 308;

  // The offboard switch may be null: shown as 0, changes kept nowhere.
  MapConfigArea(MapConfigStore& store, OffboardRasterSwitch* offboard) : store_(store), offboard_(offboard) {}

  int OnShow() override;
  void OnHide() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  bool OnElementEvent(SkinElement* element, int message);

  // Rotation modes by position: 0, 1, 2, 3 are 5, 9, 17, 10; any other position 5.
  static std::int32_t RotationOfPosition(int position);
  // 9 → 1, 17 → 2, 10 → 3, any other mode 0.
  static int PositionOfRotation(std::int32_t rotation);
  // Drop-down positions 0, 1, 2 are designs 1, 2, 3, any other 0.
  static std::uint8_t DesignOfPosition(int position);
  // Button states 0, 1, 2, 3 are designs 1, 2, 3, 0.
  static std::uint8_t DesignOfState(int state);
  // Design 2 → 1, 3 → 2, any other 0 (drop-down position and button state alike).
  static int PositionOfDesign(std::int32_t design);
  // An N-state button reports the state it left as 33 + state: the new state follows it, back to
  // 0 past the last of `states`.
  static int NewStateOfMessage(int message, int states);

 private:
  // The drop-down's selected position, -1 without a list.
  static int SelectedPosition(SkinElement* dropDown);
  static void SelectPosition(SkinElement* dropDown, int position);
  static void SelectState(SkinElement* button, int state);
  SkinElement* Find(int id);
  SkinElement* Find(const char* name);

  MapConfigStore& store_;
  OffboardRasterSwitch* offboard_;
};
