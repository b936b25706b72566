// Reviewed pictures of the screen for the guidance elements' tests, kept in mapview/tests/data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The screen's pixels that differ from the golden PNG of that name; -1 when the golden is missing
// or has another size. With VELOMAR_UPDATE_GOLDEN set the screen is written as the golden first.
// On a difference the screen is written as "<name>.actual.png" into the working folder.
int GoldenScreenDifferences(const std::string& goldenName);
// A PNG file of the host read as 8-bit RGB; false when it cannot be read.
bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);
// The composed screen's pixel at (x, y).
std::uint32_t ScreenPixelAt(int x, int y);
