#include "settings/NumberedTexts.h"

#include <cstdlib>
#include <cstring>

#include "foundation/SkinManager.h"
#include "skin/SkinElement.h"

namespace {

// A range of more ids than this is a skin error, not a list; it is cut so that a typo in a
// property does not make the screen walk millions of ids.
constexpr long kMaxRange = 1000;

}  // namespace

std::vector<NumberedText> ReadNumberedTexts(const char* firstId, const char* lastId, const SkinTextLookup& lookup) {
  std::vector<NumberedText> texts;
  if (!firstId || !*firstId || !lastId || !*lastId || !lookup) return texts;
  const long first = std::strtol(firstId, nullptr, 10);
  long last = std::strtol(lastId, nullptr, 10);
  if (last - first >= kMaxRange) last = first + kMaxRange - 1;
  for (long id = first; id <= last; ++id) {
    const char* text = lookup(static_cast<int>(id));
    const char* comma = text ? std::strchr(text, ',') : nullptr;
    if (!comma) continue;
    texts.push_back({static_cast<int>(std::strtol(text, nullptr, 10)), std::string(comma + 1)});
  }
  return texts;
}

std::vector<NumberedText> ReadNumberedTexts(SkinElement* element, const char* firstProperty, const char* lastProperty,
                                            const SkinTextLookup& lookup) {
  if (!element) return {};
  return ReadNumberedTexts(element->GetProperty(firstProperty), element->GetProperty(lastProperty), lookup);
}

const char* SkinManagerText(int id) {
  SkinManager* skin = SkinManager::Instance();
  return skin ? skin->GetText(id) : nullptr;
}
