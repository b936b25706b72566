/*
 * Chooses the colours of a signpost box and paints the box with them. The colours are copied out
 * of the table or the element, so painting no longer needs the records they were chosen by.
 */
#include "mapview/SignpostFrame.h"

#include "mapview/SignpostObservable.h"
#include "mapview/SignpostStyleTable.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinElement.h"
#include "skin/SkinPen.h"

SignpostColours ResolveSignpostColours(SignpostObservable& signposts, const SignpostStyleTable* styles,
                                       SkinElement& element, const Colour& ownText) {
  SignpostColours colours;
  if (styles == nullptr) {
    colours.borderWidth = element.GetBorderWidth();
    colours.border = element.GetBorderColour();
    colours.background = element.GetBackgroundColour();
    colours.text = ownText;
    return colours;
  }
  // The current road's key comes first and the sign's second; swapping them would select another
  // country row or colour group.
  const SignpostStyle& style =
      styles->Lookup(signposts.GetCurrentRoadRecord().GetKey(), signposts.GetSignRecord().GetKey());
  colours.borderWidth = style.borderWidth;
  colours.border = style.border;
  colours.background = style.background;
  colours.text = style.text;
  return colours;
}

void PaintSignpostFrame(SkinCanvas& canvas, const SkinRect& rect, const SignpostColours& colours, int corner) {
  const SkinBrush fill(colours.background, SkinBrush::kSolid);
  const int width = colours.borderWidth;
  canvas.SetPen(nullptr);
  canvas.SetBrush(&fill);
  if (width > 0) {
    canvas.DrawRoundRect(rect, SkinPoint{corner, corner});
    const SkinPen outline(width, colours.border, SkinPen::kSolid);
    canvas.SetPen(&outline);
    canvas.SetBrush(nullptr);
    // The outline moves in by its full width on each side: width 2 turns 0 to 99 into 2 to 97,
    // which leaves a rim of background around the border.
    const SkinRect inset{rect.x1 + width, rect.x2 - width, rect.y1 + width, rect.y2 - width};
    canvas.DrawRoundRect(inset, SkinPoint{corner, corner});
  } else {
    canvas.DrawRect(rect);
  }
  canvas.SetPen(nullptr);
  canvas.SetBrush(nullptr);
}
