// How the guidance lists' entry factories put a row element into its list: named after the list
// with the row's number, in the list's frame, hidden until the list shows it, placed in the row's
// rectangle, created and loaded, made a child of the list that never takes the focus; and, once its content is set, sized to
// the row's width and to its text's height (at least the list's minimum row height).
#pragma once

#include "skin/SkinRect.h"

class SkinContainer;
class SkinElement;

namespace list_rows {

// Names, places, creates and loads the element and adds it to the list.
void Attach(SkinElement* element, SkinContainer* list, const SkinRect& rect, int number);
// Width of the rectangle; height the larger of minHeight and the element's text height + 1.
void Size(SkinElement* element, const SkinRect& rect, int minHeight);

}  // namespace list_rows
