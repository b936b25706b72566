// Scanline polygon fill of the direct-pixel renderers: even-odd interior, clipped to the
// renderer's clip rectangle, no outline. A sweep over the rows with a y-sorted vertex order and an
// active edge list; the spans lie between pairs of edges sorted by x. The six point kinds differ
// in their coordinates and coverage rule:
//   FixedRings   Fixed8Point, several rings  rows at half units, spans at whole units
//   Float        FloatPoint, one ring        truncating
//   IntRings     Point, several rings        integer
//   Fixed        Fixed8Point, one ring       half units
//   FloatCentred FloatPoint, one ring        half units (pixel centres)
//   Int          Point, one ring             integer
// Under the integer and truncating rules an edge from row a to row b covers rows a to b - 1, so the
// bottom row of a polygon stays empty while its right column is filled.
// The Fill routines write each span from the renderer's brush row, the Blend routines blend every
// pixel of a span with the brush colour. All answer false, drawing nothing, when memory cannot be
// had (or, for the float kinds, when a coordinate is not finite); true otherwise.
#pragma once

#include "graphics/render/PolygonPoints.h"

class PolygonScratch;
struct Pixel444;
struct Pixel565;
struct Pixel24;
struct Pixel32;

template <class Fmt>
struct PolygonFill {
  static bool FillPolygonFixedRings(PolygonScratch& scratch, const Fixed8Point* points, unsigned count);
  static bool BlendPolygonFixedRings(PolygonScratch& scratch, const Fixed8Point* points, unsigned count);
  static bool FillPolygonFloat(PolygonScratch& scratch, const FloatPoint* points, unsigned count);
  static bool BlendPolygonFloat(PolygonScratch& scratch, const FloatPoint* points, unsigned count);
  static bool FillPolygonIntRings(PolygonScratch& scratch, const Point* points, unsigned count);
  static bool BlendPolygonIntRings(PolygonScratch& scratch, const Point* points, unsigned count);
  static bool FillPolygonFixed(PolygonScratch& scratch, const Fixed8Point* points, unsigned count);
  static bool BlendPolygonFixed(PolygonScratch& scratch, const Fixed8Point* points, unsigned count);
  static bool FillPolygonFloatCentred(PolygonScratch& scratch, const FloatPoint* points, unsigned count);
  static bool BlendPolygonFloatCentred(PolygonScratch& scratch, const FloatPoint* points, unsigned count);
  static bool FillPolygonInt(PolygonScratch& scratch, const Point* points, unsigned count);
  static bool BlendPolygonInt(PolygonScratch& scratch, const Point* points, unsigned count);
};

extern template struct PolygonFill<Pixel444>;
extern template struct PolygonFill<Pixel565>;
extern template struct PolygonFill<Pixel24>;
extern template struct PolygonFill<Pixel32>;
