// The conversions between metres, map units and pixels that the map view state and its controller
// share: a ground distance at a map latitude in map units, a point some pixels ahead along a
// compass heading, headings brought into range and whole-degree rotations of float points.
#pragma once

#include <cstdint>

// The largest resolution a view can carry (map units per pixel, 16 bits).
constexpr std::uint32_t kMaxResolution = 65535;

// |round(metres / cos(latitude at y))|, halves away from zero, clamped to 65535 in double
// precision (also where the cosine is 0), so the result always fits a view's resolution.
std::uint32_t MetresToMapUnits(std::uint32_t metres, std::int32_t y);
// Whether |round(metres / cos(latitude at y))| fits a view's resolution, that is stays below 65536.
bool MetresFitResolution(std::uint32_t metres, std::int32_t y);
// |round(units * cos(latitude at y))|, halves away from zero, clamped to 65535: the scale in metres
// per pixel of a resolution.
std::uint32_t MapUnitsToMetres(std::uint32_t units, std::int32_t y);

// The cosine of whole degrees from the sine table (SinDegrees gives the sine).
double CosOfDegrees(int angle);

// The point marginX and marginY pixels of the resolution ahead of (x, y) along a compass heading
// (0 north, 90 east): x + trunc(resolution * marginX * cos(90 - heading)), y likewise with the
// sine; sine and cosine of whole degrees from the sine table.
void OffsetAlongHeading(std::int32_t& outX, std::int32_t& outY, std::int32_t x, std::int32_t y, int resolution,
                        int heading, int marginX, int marginY);

// A heading brought into 0..360 as the stored view and the animation keep it: a negative value
// v becomes v + 360 * (1 - v / 360) (integer division), a value above 360 becomes v mod 360;
// 0 to 360 stay.
int NormaliseHeading(int heading);

// Turns n float points about (cx, cy) by whole degrees (clockwise on screen, y down); each result
// is rounded half away from zero to a whole pixel.
void RotatePoints(float cx, float cy, int angle, float* xs, float* ys, int n);
