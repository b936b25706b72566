// The state pictures of the turn-by-turn screen, each a strip of tiles stacked top to bottom in
// the order of the element's states, 24-bit on the page colour the screen shows them on:
//   the distance bar (how far the next manoeuvre still is: state 0 the nearest, one more lit
//   segment per state),
//   the GPS signal and the traffic receiver's reception (rising bars, state n the first n lit),
//   the battery (the first half of the states its charge, the second half the charging
//   animation, in green),
//   the direction of the next manoeuvre (an arrow to the left, to the right, straight on, and
//   nothing).
#pragma once

#include "tools/skingen/SkinArtwork.h"

constexpr int kDistanceBarStates = 9;
// The route calculation progress box: a state per tenth, none to all.
constexpr int kCalcProgressStates = 11;
constexpr int kSignalStates = 5;
constexpr int kBatteryStates = 8;
constexpr int kDirectionStates = 4;

// width x (states x height) each. Null when a surface cannot be made.
SurfacePtr DrawDistanceBarStrip(int width, int height, int states);
// The route calculation's progress: a bar of states - 1 segments, state k lighting the first k, one
// state below the other.
SurfacePtr DrawProgressStrip(int width, int height, int states);
SurfacePtr DrawSignalStrip(int size, int states, ArtColour lit);
SurfacePtr DrawBatteryStrip(int width, int height, int states);
// size x (kDirectionStates x size).
SurfacePtr DrawDirectionStrip(int size);
