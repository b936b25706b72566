// Whether an element's text has room where the element draws it, and which part of the screen its
// lines cover: a translation longer than the words the skin was drawn for is cut at the element's
// edge, shortened with the mark, or runs into its neighbour's text.
#pragma once

#include <string>
#include <vector>

#include "skin/SkinRect.h"

class SkinElement;

struct TextPlacement {
  SkinElement* element = nullptr;
  std::string text;  // the text as the element holds it (the whole text of a shortened one)
  SkinRect ink;      // the screen rectangle the text's lines cover, aligned as drawn
  bool fits = true;  // the lines lie within the element, whose edges cut what lies beyond
  // The text was shortened to its room and ends with the mark; inWord: the cut fell inside its
  // first word, so that the words shown cannot tell it from another name.
  bool shortened = false;
  bool inWord = false;
};

// The placement of the element's text; false for an element that draws no text (none, blanks
// only, hidden, without room, or a container, which carries its frame's title without drawing it).
bool PlaceElementText(SkinElement& element, TextPlacement& placement);

// The placements of the texts the element draws in its own way (SkinElement::GetDrawnTexts): a
// list's rows, a drop-down's choice.
std::vector<TextPlacement> PlaceDrawnTexts(SkinElement& element);

// What does not fit among the texts the visible elements below top draw: one line per text that is
// cut or shortened inside its first word ("cut NAME \"text\""), per text shortened at a word's end
// with the mark ("short NAME \"text\""), and per pair of texts of one form whose lines cover the
// same pixels ("overlap NAME \"text\" NAME \"text\""); a form shown over another covers that one's
// texts. An element that fills its rectangle (opaque background) hides the texts drawn before it
// that it covers whole, and one it covers in part is named ("covered NAME \"text\" by NAME").
// Empty when every text shows whole.
std::vector<std::string> TextFitProblems(SkinElement& top);
