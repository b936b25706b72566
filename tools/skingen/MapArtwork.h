// The map screen's pictures in the default skin: the vehicle on the map for each kind of vehicle,
// the north arrow and the compass rose. Each is a strip of square frames one below the other,
// drawn with hard edges on magenta, the colour the skin names transparent for them, so that the
// map shows around them.
//
// - A plan-view vehicle strip has kVehicleStates frames: frame i shows the vehicle, seen from
//   above, turned counter-clockwise by i * 360 / kVehicleStates degrees, frame 0 pointing up.
// - A 3D vehicle picture is one frame: the vehicle seen from behind and above.
// - The north arrow has kNorthArrowStates frames: frame k shows north turned k * 360 / n degrees
//   clockwise.
// - The compass rose has kCompassStates frames turned the same way.
#pragma once

#include "tools/skingen/SkinArtwork.h"

enum class VehicleArt { kCar, kPedestrian, kBicycle, kMotorcycle };
constexpr int kVehicleArts = 4;
constexpr int kVehicleStates = 16;
constexpr int kNorthArrowStates = 8;
constexpr int kCompassStates = 16;
constexpr ArtColour kMapArtTransparent{255, 0, 255};

// The files in each size's folder: "Vehicle2D_Car.png", "Vehicle3D_Car.png", ...
const char* VehicleStripFile(VehicleArt vehicle, bool perspective);
constexpr const char* kNorthArrowFile = "NorthArrow.png";
constexpr const char* kCompassFile = "CompassRose.png";

// The status icons over the map: the GPS signal in kMapSignalStates frames (no bar to all four
// bars) and the battery in kMapBatteryStates frames (the lower half its charge on battery, the upper
// half the charging steps).
constexpr int kMapSignalStates = 4;
constexpr int kMapBatteryStates = 6;
constexpr const char* kSignalFile = "GpsSignal.png";
constexpr const char* kBatteryFile = "Battery.png";

// 24-bit strips; null when a surface cannot be made.
SurfacePtr DrawVehicleStrip(VehicleArt vehicle, bool perspective, int size);
SurfacePtr DrawNorthArrowStrip(int size);
SurfacePtr DrawCompassStrip(int size);
SurfacePtr DrawSignalStrip(int size);
SurfacePtr DrawBatteryStrip(int size);
