// The text entry the map screen embeds: the map unit hands it out as its user data, so the
// "OpenKeyboard" action finds it, and lets it build and close the keyboard area. The program
// wires the entry, which lives with the destination input. User-interface thread.
#pragma once

#include "app/screen/AreaRect.h"
#include "app/screen/KeyboardRequest.h"

class IFunctionUnit;
class IInputArea;
class ISkinHost;
class PositionManager;
class SkinForm;

class MapKeyboardEntry {
 public:
  virtual ~MapKeyboardEntry() = default;
  // At each activation of the map unit: the skin host (its texts title the keyboards), the unit
  // and its position manager.
  virtual void BindToMapUnit(IFunctionUnit* unit, ISkinHost* host, PositionManager* positions) = 0;
  // When the map unit is deactivated: the entry stops following the position manager.
  virtual void UnbindFromMapUnit() = 0;
  virtual IInputArea* GetInputArea() = 0;
  virtual SkinForm* OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) = 0;
  virtual void CloseKeyboardArea(const KeyboardRequest& request, SkinForm* form) = 0;
};
