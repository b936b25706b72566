// The sine of a whole angle in degrees from a table of 181 values (0 to 180 degrees); the cosine
// is SinDegrees(angle + 90). Used by the graphics library and by traffic.
#pragma once

// Any angle, negative ones too, is first brought into 0 to 359.
double SinDegrees(int angle);
