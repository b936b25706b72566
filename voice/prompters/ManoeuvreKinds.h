// What the phrase rules read from a manoeuvre's kind and sub-code.
#pragma once

inline bool InRange(int value, int first, int last) { return value >= first && value <= last; }

// Kinds 1, 2 and 29 bear or keep right, 5, 6 and 28 left: on a motorway they are said as the lane
// to keep to.
inline bool IsRightKind(int kind) { return kind == 1 || kind == 2 || kind == 29; }
inline bool IsLeftKind(int kind) { return kind == 5 || kind == 6 || kind == 28; }
