// Small image and font files on the simulated device for the drawing tests.
#pragma once

#include <cstdint>
#include <vector>

// Writes the bytes to a device path ("\\folder\\name", folders made as needed); false on failure.
bool WriteDeviceBytes(const char* path, const std::vector<std::uint8_t>& bytes);
// A PNG of 1 (grey), 3 (RGB) or 4 (RGBA) channels; pixels row by row, top row first.
bool WriteDevicePng(const char* path, int width, int height, int channels, const std::vector<std::uint8_t>& pixels);
// A PNG file of the host read as 8-bit RGB; false when it cannot be read.
bool ReadHostPngRgb(const char* path, int& width, int& height, std::vector<std::uint8_t>& rgb);
// The screen's pixels that differ from the golden PNG of that name in skin/tests/data; -1 when
// the golden cannot be read or has another size. With VELOMAR_UPDATE_GOLDEN set in the
// environment the screen is written as the golden first.
int ScreenDifferences(const char* goldenName);
// A bitmap font made by the font generator (cells 14 high) at the device path, and its outline
// file when a second path is given; false when either cannot be made or written.
bool WriteGeneratedFont(const char* path, const char* outlinePath = nullptr);
