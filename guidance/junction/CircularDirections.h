// Arithmetic on compass directions in whole degrees (0 to 359, clockwise from north) as the arm
// geometry layers combine them.
#pragma once

// |a - b| folded onto 0 to 180.
int CircularDistance(int a, int b);
// The integer mean of a and b, turned round by 180 degrees when the two lie more than 180 degrees
// apart numerically, so that the mean of 350 and 10 is 0 and not 180.
int CircularMean(int a, int b);
