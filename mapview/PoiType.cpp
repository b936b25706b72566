/*
 * Collects what the category file says of one type, dropping repeated codes and ranges through
 * hash maps kept beside the ordered lists.
 */
#include "mapview/PoiType.h"


void PoiType::GetLabelOffsets(int& left, int& top, int& right, int& bottom) const {
  left = textRect_.left;
  top = textRect_.top;
  right = textRect_.right;
  bottom = textRect_.bottom;
}

PoiType::PoiType() {
  heldCodes_.GrowWithContents(true);
  heldRanges_.GrowWithContents(true);
}

void PoiType::AddCode(const PoiKey& key) {
  // A code not met before gets a false entry here, so one look-up both tests and records it.
  bool& held = heldCodes_[static_cast<std::int32_t>(key.code)];
  if (!held) codes_.push_back(key);
  held = true;
}

void PoiType::AddRange(const PoiTypeRange& range) {
  bool& held = heldRanges_[CodePair(range)];
  if (!held) ranges_.Add(range);
  held = true;
}

void PoiType::Assign(std::optional<std::string>& field, const char* text) {
  if (text == nullptr || *text == 0) {
    field.reset();
  } else {
    field = text;
  }
}
