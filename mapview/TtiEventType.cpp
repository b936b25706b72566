/*
 * Keeps the logic of an event type that is more than a plain store: the layer value with its
 * fallback, the audio name, and the copy.
 */
#include "mapview/TtiEventType.h"

std::int32_t TtiEventType::GetLevelValue(std::uint8_t layer) const {
  // The byte is read as signed: 0x7F gives 127, while 0x80 and kNoValue become negative and fall
  // back to the global value.
  const std::int32_t own = layer < levels_.size() ? static_cast<std::int8_t>(levels_[layer]) : -1;
  return own < 0 ? std::int32_t{globalValue_} : own;
}

void TtiEventType::SetAudio(const char* name) {
  hasAudio_ = name != nullptr && *name != 0;
  audio_ = hasAudio_ ? name : "";
}

void TtiEventType::SetLevelValue(std::uint8_t layer, std::uint8_t value) {
  if (levels_.size() <= layer) levels_.resize(layer + 1u, kNoValue);
  levels_[layer] = value;
}

void TtiEventType::CopyFrom(const TtiEventType& other) {
  onRouteIcon_ = other.onRouteIcon_;
  icon_ = other.icon_;
  onRoutePosition_ = other.onRoutePosition_;
  position_ = other.position_;
  zoomMax_ = other.zoomMax_;
  zoomMin_ = other.zoomMin_;
  priority_ = other.priority_;
  keyword_ = other.keyword_;
  SetAudio(other.GetAudio());
}

std::unique_ptr<TtiEventTypeInfo> TtiEventType::Clone() const {
  auto copy = std::make_unique<TtiEventType>();
  copy->CopyFrom(*this);
  return copy;
}
