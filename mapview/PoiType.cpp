#include "mapview/PoiType.h"


void PoiType::GetLabelOffsets(int& left, int& top, int& right, int& bottom) const {
  left = textRect_.left;
  top = textRect_.top;
  right = textRect_.right;
  bottom = textRect_.bottom;
}

void PoiType::AddCode(const PoiKey& key) {
  if (heldCodes_.insert(key.code).second) codes_.push_back(key);
}

void PoiType::AddRange(const PoiTypeRange& range) {
  if (heldRanges_.insert(CodePair(range)).second) ranges_.Add(range);
}

void PoiType::Assign(std::optional<std::string>& field, const char* text) {
  if (text == nullptr || *text == 0) {
    field.reset();
  } else {
    field = text;
  }
}
