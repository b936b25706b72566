// The list elements of the choice screens: a list box, or a drop-down with its list, whose
// entries carry a number besides their text (the entry's user data).
#pragma once

#include <vector>

#include "settings/NumberedTexts.h"

class ListBox;
class SkinElement;

// The list of a list box or of a drop-down; null for any other element.
ListBox* ValueListOf(SkinElement* element);
// Replaces the entries and selects the one whose value is `current`, else the first. A drop-down
// shows the selection again. Nothing happens for an element without a list.
void FillValueList(SkinElement* element, const std::vector<NumberedText>& entries, int current);
// The value of the selected entry; false when there is no list or no selection.
bool SelectedValue(SkinElement* element, int& value);
