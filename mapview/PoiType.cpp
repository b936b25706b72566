#include "mapview/PoiType.h"

#include <algorithm>

void PoiType::GetLabelOffsets(int& left, int& top, int& right, int& bottom) const {
  left = textRect_.left;
  top = textRect_.top;
  right = textRect_.right;
  bottom = textRect_.bottom;
}

void PoiType::AddCode(const PoiKey& key) {
  const bool held = std::any_of(codes_.begin(), codes_.end(), [&](const PoiKey& k) { return k.code == key.code; });
  if (!held) codes_.push_back(key);
}

void PoiType::AddRange(const PoiTypeRange& range) {
  const auto& ranges = ranges_.Ranges();
  const bool held = std::any_of(ranges.begin(), ranges.end(), [&](const PoiTypeRange& r) { return r.SameCodes(range); });
  if (!held) ranges_.Add(range);
}

void PoiType::Assign(std::optional<std::string>& field, const char* text) {
  if (text == nullptr || *text == 0) {
    field.reset();
  } else {
    field = text;
  }
}
