#include "search/SpellerSource.h"

const SpellerSource* SpellerSource::GetRoot() const {
  const SpellerSource* node = this;
  while (node->parent_ != nullptr) node = node->parent_;
  return node;
}

std::uint32_t AddCounts(std::uint32_t a, std::uint32_t b) {
  if (a >= SpellerSource::kTooMany || b >= SpellerSource::kTooMany) return SpellerSource::kTooMany;
  return a + b >= SpellerSource::kTooMany ? SpellerSource::kTooMany : a + b;
}

void SpellerSource::AppendForcedChars(std::vector<std::uint8_t>& chars, bool includeSelf) {
  if (includeSelf) chars.push_back(character_);
}

std::string SpellerSource::GetText() const {
  std::string text;
  bool fromBelow = false;
  for (const SpellerSource* node = this; node != nullptr && node->parent_ != nullptr; node = node->parent_) {
    // Name ends (character 0) add nothing, and a proxy reached from its sub-block's root shares
    // that root's character. Depths are bounded where nodes are made, so a damaged index cannot
    // make this endless.
    if (node->character_ != 0 && !(fromBelow && node->HasNoOwnChar())) text.push_back(static_cast<char>(node->character_));
    fromBelow = true;
  }
  return std::string(text.rbegin(), text.rend());
}
