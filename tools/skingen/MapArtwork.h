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

// The map mode icon in kMapModeStates frames, one per mode code of the map view controller, frame
// 6 - code: frames 5, 4, 3 the free map, the map following the vehicle and the autozooming map
// (a crosshair, an arrow in a ring, the arrow with a magnifier), frames 2, 1, 0 the same pictures
// in the north-up variant (blue ring instead of black).
constexpr int kMapModeStates = 6;
constexpr const char* kModeIconFile = "MapMode.png";
SurfacePtr DrawModeIconStrip(int size);
// The road text's two marks: frame 0 beside the current road (a road seen from above), frame 1
// beside the next road (an arrow bending right).
constexpr int kRoadMarkStates = 2;
constexpr const char* kRoadMarkFile = "RoadMarks.png";
SurfacePtr DrawRoadMarkStrip(int size);
// The telephone button: frame 0 a call in progress (green handset), frame 1 the dialer idle (grey).
constexpr int kTelephoneStates = 2;
constexpr const char* kTelephoneFile = "Telephone.png";
SurfacePtr DrawTelephoneStrip(int size);
// A small decorative animation over the map: a bird beating its wings in kGimmickStates frames.
constexpr int kGimmickStates = 4;
constexpr const char* kGimmickFile = "MapBird.png";
SurfacePtr DrawGimmickStrip(int size);
// The sky of the 3D map by day and by night (stars), width x height, the lighter end at the bottom
// where the horizon lies. Not transparent: the sky covers the far part of the view.
constexpr const char* kDaySkyFile = "SkyDay.png";
constexpr const char* kNightSkyFile = "SkyNight.png";
SurfacePtr DrawSky(int width, int height, bool night);

// The item display's fixed bitmaps, registered as skin bitmaps 20 and 21: an information icon of
// kItemInfoSize square, and a strip kItemStripHeight high whose map element icon (a road with a
// name sign, kItemRoadWidth x kItemRoadHeight) lies at (0, kItemRoadTop) on magenta.
constexpr int kItemInfoSize = 30;
constexpr int kItemRoadWidth = 30, kItemRoadHeight = 18, kItemRoadTop = 828, kItemStripHeight = 846;
constexpr const char* kItemInfoFile = "DynMapInfo.png";
constexpr const char* kItemStripFile = "DynMapIcons.png";
SurfacePtr DrawItemInfoIcon();
SurfacePtr DrawItemIconStrip();
