// The choices of the shell's screens are numbered skin texts "<number>,<label>": the number is read
// as a decimal integer from the start of the text.
#pragma once

#include <string>

class ListBox;

struct ChoiceText {
  int value = 0;
  std::string label;

  // False for a null text or one without a comma. `labelToNextComma` cuts the label at a second
  // comma (the MP3 popup's texts); otherwise the label keeps its commas.
  static bool Parse(const char* text, bool labelToNextComma, ChoiceText& choice);
};

// Adds an entry per skin text from `firstId` on, up to the first missing id (texts without a comma
// skipped), and selects the one whose value equals `value` (the last such, else the first entry).
// The index selected, -1 for an empty list.
int FillChoiceList(ListBox& list, int firstId, int value, bool labelToNextComma);
// The value of the list's selected entry; false without a selection.
bool SelectedChoice(ListBox& list, int& value);
