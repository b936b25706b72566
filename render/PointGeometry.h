// Small geometry on point arrays of the renderer: rotation about a centre, the bounding-box test
// of a flagged polygon and the assembly of polygon rings.
#pragma once

#include "engine/layers/FlaggedPoint.h"
#include "render/ScreenPoint.h"

class IntRect;

// Rotates the points in place about (cx, cy) by whole degrees, in doubles, each coordinate
// rounded half away from zero.
void RotatePoints(double cx, double cy, int angle, ScreenPoint* points, int n);
// The same on flagged points: coordinates read and written by the flag rule, flags kept.
void RotateFlaggedPoints(double cx, double cy, int angle, FlaggedPoint* points, int n);

// Whether the bounding box of the n points overlaps the map rectangle (edges inclusive); false
// for fewer than 3 points.
bool FlaggedPolygonIntersects(const IntRect& rect, const FlaggedPoint* points, int n);

// Copies n points into out as one ring: both flags cleared, the end-of-ring flag on the last
// point. Returns the number of points written (a single point is a ring of its own; none gives 0).
int AssembleRing(FlaggedPoint* out, const ScreenPoint* in, int n);
