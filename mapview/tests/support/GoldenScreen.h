// Reviewed pictures of the screen for the guidance elements' tests, kept in mapview/tests/data.
#pragma once

#include <string>

// The screen's pixels that differ from the golden PNG of that name; -1 when the golden is missing
// or has another size. With VELOMAR_UPDATE_GOLDEN set the screen is written as the golden first.
// On a difference the screen is written as "<name>.actual.png" into the working folder.
int GoldenScreenDifferences(const std::string& goldenName);
