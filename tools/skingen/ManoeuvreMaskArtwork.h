// The masks of the bitmap manoeuvre icon and of the lane display in the default skin: 8-bit grey
// images whose grey value is the coverage, white where the shape is. The elements blend them in
// their street, arrow or background colour, so one picture serves every colour scheme.
//
// Legs and directions are numbered as the guidance numbers them: leg i points (i + 8) x 22.5
// degrees clockwise from straight up, so 0 is the approach from below, 4 left, 8 straight on and
// 12 right.
#pragma once

#include "tools/skingen/SkinArtwork.h"

// Tiles of a leg strip: one per leg or direction.
constexpr int kManoeuvreLegs = 16;

// The strips of kManoeuvreLegs square tiles, top to bottom by leg.
enum class LegStrip {
  kJunctionArrows,             // the route from the approach out along the leg; leg 0 turns back
  kJunctionRoads,              // the road of the leg from the junction's centre
  kRoundaboutCounterClockwise, // the route around the ring out along the leg
  kRoundaboutClockwise,
  kRoundaboutRoads,            // the road of the leg from the ring outwards
  kHoming,                     // an arrow to the destination, tile n/2 straight ahead
};

// The single pictures of the icon, square tiles top to bottom in this order.
enum class IconPicture {
  kDestinationReached,                  // a chequered flag
  kUturnLeftHandTraffic,                // up on the left, back down on the right
  kUturnRightHandTraffic,               // up on the right, back down on the left
  kKeepLeft,
  kKeepRight,
  kRoundaboutRing,
  kRoundaboutClockwiseFullTurn,         // all the way round and back the way it came
  kRoundaboutCounterClockwiseFullTurn,
};
constexpr int kIconPictures = 8;

// The lane arrows: the outline covers the whole arrow, the inline its inside, so that the outline
// in one colour and the inline in another show a framed arrow.
enum class LaneArrow { kInline, kOutline };

// The parts of the lane row, left to right in their image: the left, middle and right separators
// (each separatorWidth wide) and the more-lanes sign (moreWidth wide), all as high as the arrows.
enum class LanePart { kSeparatorLeft, kSeparatorMiddle, kSeparatorRight, kMoreLanes };

// size x (kManoeuvreLegs x size) pixels.
SurfacePtr DrawLegStrip(LegStrip strip, int size);
// size x (kIconPictures x size) pixels.
SurfacePtr DrawIconPictures(int size);
// width x (kManoeuvreLegs x height) pixels, a tile per direction.
SurfacePtr DrawLaneArrowStrip(LaneArrow arrow, int width, int height);
// (3 x separatorWidth + moreWidth) x height pixels.
SurfacePtr DrawLaneParts(int separatorWidth, int moreWidth, int height);
