// The offboard option "switch to the raster map by itself", which the map configuration screen
// shows beside the map settings. The offboard route options keep it; until they exist in the
// program the screen has none and shows the switch off.
#pragma once

class OffboardRasterSwitch {
 public:
  virtual ~OffboardRasterSwitch() = default;
  virtual int GetAutoSwitch() const = 0;
  virtual void SetAutoSwitch(int value) = 0;
  // Writes the offboard options.
  virtual void Save() = 0;
};
