// The map display settings as the program asks for them: the power-save manager reads the power
// saving choice, the map screen the rotation, design and smart centring, and the settings unit
// loads them at its start and saves them when it goes. The settings unit owns the one store and
// registers it with the application object (NavAppObject::SetMapSettings).
#pragma once

#include <cstdint>

class MapViewController;

class MapSettings {
 public:
  virtual ~MapSettings() = default;
  // The map view controller's rotation mode (5, 9, 10 or 17).
  virtual std::int32_t GetRotation() const = 0;
  // The day/night switch's mode: 1 automatic, 2 day, 3 night.
  virtual std::int32_t GetDesign() const = 0;
  virtual bool IsSmartCenterOn() const = 0;
  virtual bool IsPowerSaveOn() const = 0;
  // Reads the settings again.
  virtual void Reload() = 0;
  // Writes the settings and forgets the map view it applied them to.
  virtual void SaveAndDetach() = 0;
  // The map view's controller, to which the settings are applied from now on (read again and
  // applied at once); null forgets it.
  virtual void Attach(MapViewController* controller) = 0;
  // Forgets the controller when it is the attached one (the map view is going).
  virtual void Detach(const MapViewController* controller) = 0;
};
