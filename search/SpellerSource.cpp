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
