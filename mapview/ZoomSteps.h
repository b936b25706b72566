// The zoom steps of the map in metres per pixel, coarsest first: the scales the user's zoom steps
// stop at and the scale bar's lengths come from. One table, so that both always agree.
#pragma once

#include <cstdint>

constexpr int kFirstZoomStep = 0;   // 15000 m/px
constexpr int kLastZoomStep = 17;   // 1 m/px
constexpr int kZoomStepCount = kLastZoomStep + 1;

// The first index whose step is not greater than the scale; kZoomStepCount for scale 0.
int ZoomStepIndex(std::uint32_t scale);
// The step at an index; 0 outside kFirstZoomStep..kLastZoomStep.
std::uint32_t ZoomStepValue(int index);
