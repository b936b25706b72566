// The box of a signpost in its country's colours, shared by the signs and the distance box beside
// them so that both look alike: the colours come from the national table for the current road and
// the sign, or from the element's own "border", "bordercolor", "bgcolor" and text colour when
// there is no table.
#pragma once

#include "foundation/Colour.h"
#include "skin/SkinRect.h"

class SignpostObservable;
class SignpostStyleTable;
class SkinCanvas;
class SkinElement;

struct SignpostColours {
  int borderWidth = 0;
  Colour border;
  Colour background;
  Colour text;
};

// With the observable's lock held. ownText is the element's own text colour (elements that write
// the sign's colour into their text colour keep their own apart).
SignpostColours ResolveSignpostColours(SignpostObservable& signposts, const SignpostStyleTable* styles,
                                       SkinElement& element, const Colour& ownText);

// Fills the rectangle with the background, rounded by corner, and draws the border inside it; a
// border of width 0 fills a plain rectangle. Leaves the canvas with neither pen nor brush.
void PaintSignpostFrame(SkinCanvas& canvas, const SkinRect& rect, const SignpostColours& colours, int corner);
