// The weight tables of the manoeuvre filter rules (the straight-on test and the drawing-category
// filter). Road classes are 0 to 7, lower is more important.
#pragma once

// Weight of another arm of class a against the route's next link of class b: 29 for equal
// classes, falling towards the less important side, up to 60 for arms much more important than the
// next link. 0 when either class is above 7 (or negative).
int RoadClassPairWeight(int classA, int classB);

// 0 and 1 give 5, 2 gives 7, 3 gives 8, 4 and above 10.
int RoadClassWeight(int roadClass);

// Deviation from straight ahead in tenths of a degree, weighed by whole tens of degrees: up to 49
// degrees 10, then 15, 17, 21, 24 and from 90 degrees 26.
int AngleBandWeight(int tenthsOfDegree);

// Classes 0 to 7 give 1, 2, 4, 4, 5, 6, 7, 7; 8 to 16 give 29, 5, 4, 2, 2, 2, 2, 2, 40 (the
// values that follow the class column in the table); anything else 0.
int MinorClassLimit(int roadClass);
