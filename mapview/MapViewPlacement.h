// Where the last rendered bitmap goes on screen between two renders, and where the vehicle arrow
// and the raw position dot are drawn, both through the view geometry of the front canvas. Offsets
// are where the element draws the bitmap's corner: (-10, -10) shows the picture as rendered.
#pragma once

#include <cstdint>

class PerspectiveView;

namespace MapViewPlacement {

constexpr int kMargin = 10;  // bitmap pixels beyond the view on every side

// Tracking off or no valid fix: the old bitmap moves by the screen distance from the wanted centre
// to the rendered one.
void ShiftForCentres(const PerspectiveView& g, std::int32_t renderedX, std::int32_t renderedY,
                     std::int32_t wantedX, std::int32_t wantedY, int& outX, int& outY);
// Tracking, heading up: the vehicle goes to the view centre's pixel, lowered by marginY with
// look-ahead.
void ShiftHeadingUp(const PerspectiveView& g, std::int32_t vehicleX, std::int32_t vehicleY, int lookAheadY, int& outX,
                    int& outY);
// Tracking, north up: the point marginX, marginY pixels ahead of the vehicle along its course goes
// to the view centre's pixel.
void ShiftNorthUp(const PerspectiveView& g, std::int32_t vehicleX, std::int32_t vehicleY, int course, int marginX,
                  int marginY, int& outX, int& outY);

// The four corners of the vehicle arrow (tip first) in bitmap pixels before the offset: in the
// plan view the tip at the vehicle and the body turned by the course against the map heading; in
// the tilted view a flat arrow at the settings' vehicle point projected through the camera.
// False when nothing remains to draw.
bool VehicleArrow(PerspectiveView& g, bool perspective, std::int32_t fixX, std::int32_t fixY,
                  std::int32_t settingsVehicleX, std::int32_t settingsVehicleY, int lastCourse, float xs[4],
                  float ys[4]);
// A map point in bitmap pixels; false when the tilted view clips it away.
bool ProjectPoint(PerspectiveView& g, bool perspective, std::int32_t x, std::int32_t y, float& outX, float& outY);
// The map point (map units) under a bitmap pixel of the flat view.
void UnprojectPoint(const PerspectiveView& g, float x, float y, float& outX, float& outY);

}  // namespace MapViewPlacement
