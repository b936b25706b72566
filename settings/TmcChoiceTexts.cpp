/*
 * Splits skin texts at their commas into a stored value and a display text, and collects such
 * choices over a range of text ids read from an element's properties. Ids without a usable text
 * leave no gap in the result, so a position in it does not map to an id.
 */
#include "settings/TmcChoiceTexts.h"

#include <cstdlib>
#include <cstring>

#include "foundation/TextFunctions.h"
#include "settings/NumberedTexts.h"
#include "skin/SkinElement.h"

namespace {

// A longer range is a skin error (a typo in a property), cut so that the screen does not walk
// millions of ids.
constexpr long kMaxRange = 1000;

}  // namespace

std::optional<TmcChoice> ReadTmcChoice(const char* text) {
  const char* comma = text != nullptr ? std::strchr(text, ',') : nullptr;
  if (comma == nullptr) return std::nullopt;
  const char* end = std::strchr(comma + 1, ',');
  TmcChoice choice;
  choice.value.assign(text, comma);
  // Fields after the second are dropped: "A,B,C" gives value A and display B, while "A," still
  // counts, with an empty display.
  choice.display = end != nullptr ? std::string(comma + 1, end) : std::string(comma + 1);
  return choice;
}

std::optional<TmcChoice> TmcChoiceText(int id) { return ReadTmcChoice(SkinManagerText(id)); }

std::vector<TmcChoice> TmcChoiceRange(SkinElement* element) {
  std::vector<TmcChoice> choices;
  const char* firstText = element != nullptr ? element->GetProperty("firsttextid") : nullptr;
  const char* lastText = element != nullptr ? element->GetProperty("lasttextid") : nullptr;
  if (firstText == nullptr || *firstText == 0 || lastText == nullptr || *lastText == 0) return choices;
  const long first = std::strtol(firstText, nullptr, 10);
  long last = std::strtol(lastText, nullptr, 10);
  // First 10 and last 5000 give last 1009, exactly 1000 ids. A last below first walks none.
  if (last - first >= kMaxRange) last = first + kMaxRange - 1;
  for (long id = first; id <= last; ++id) {
    if (std::optional<TmcChoice> choice = TmcChoiceText(static_cast<int>(id))) choices.push_back(std::move(*choice));
  }
  return choices;
}

bool SameTmcText(const std::string& a, const std::string& b) { return StrCompareNoCasePos(a.c_str(), b.c_str()) == 0; }
