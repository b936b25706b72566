// The choices of the RDS-TMC screens come from skin texts "value,display text": the value is what
// is stored, the display text what a list shows. A text that is missing or has no second field is
// no choice. Values and display texts compare without regard to letter case (Latin-1 folding).
#pragma once

#include <optional>
#include <string>
#include <vector>

class SkinElement;

struct TmcChoice {
  std::string value;
  std::string display;
};

// The first two comma-separated fields of the text; none for a null text or a single field.
std::optional<TmcChoice> ReadTmcChoice(const char* text);
// The choice of skin text `id` (the skin manager's texts).
std::optional<TmcChoice> TmcChoiceText(int id);
// The choices of the text ids that the element's properties "firsttextid" and "lasttextid" name,
// in id order; empty when either is missing or empty.
std::vector<TmcChoice> TmcChoiceRange(SkinElement* element);
bool SameTmcText(const std::string& a, const std::string& b);
