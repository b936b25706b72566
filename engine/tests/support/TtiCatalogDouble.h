// A catalogue of traffic event types for tests: types by code, each with its icons, priority, zoom
// range, audio name and road-layer values settable by the test. Layer values follow the host's
// rule: a layer without a value of its own (none set, or a byte of 128 and above) answers the
// global value, and -1 when there is neither.
#pragma once

#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/TtiEventCatalog.h"

namespace ttidouble {

struct TtiType : TtiEventTypeInfo {
  std::int32_t GetBitmap(bool onRoute) const override { return onRoute ? onRouteIcon : icon; }
  std::uint8_t GetPriority() const override { return priority; }
  std::uint16_t GetZoomMin() const override { return zoomMin; }
  std::uint16_t GetZoomMax() const override { return zoomMax; }
  const char* GetAudio() const override { return audio.empty() ? nullptr : audio.c_str(); }
  std::int32_t GetLevelValue(std::uint8_t layer) const override {
    const std::int32_t own = layer < levels.size() ? static_cast<std::int8_t>(levels[layer]) : -1;
    return own < 0 ? std::int32_t{globalValue} : own;
  }
  std::int32_t GetDescription() const override { return description; }
  std::int32_t GetKeyword() const override { return keyword; }
  std::int32_t GetPosition(bool onRoute) const override { return onRoute ? onRoutePosition : position; }
  std::unique_ptr<TtiEventTypeInfo> Clone() const override {
    auto copy = std::make_unique<TtiType>();
    copy->icon = icon;
    copy->onRouteIcon = onRouteIcon;
    copy->zoomMin = zoomMin;
    copy->zoomMax = zoomMax;
    copy->priority = priority;
    copy->audio = audio;
    copy->keyword = keyword;
    copy->position = position;
    copy->onRoutePosition = onRoutePosition;
    return copy;
  }
  // Sets the value of one layer; the layers below it that have none hold 0xFF.
  TtiType& SetLevel(std::uint8_t layer, std::uint8_t value) {
    if (levels.size() <= layer) levels.resize(layer + 1u, 0xFF);
    levels[layer] = value;
    return *this;
  }

  std::int32_t icon = 1;
  std::int32_t onRouteIcon = 2;
  std::uint8_t priority = 128;
  std::uint16_t zoomMin = 1;
  std::uint16_t zoomMax = 65535;
  std::string audio;
  std::int32_t description = -1;
  std::int32_t keyword = -1;
  std::int32_t position = -1;
  std::int32_t onRoutePosition = -1;
  std::vector<std::uint8_t> levels;  // per road layer; 0xFF = none
  std::int8_t globalValue = -1;
};

class TtiCatalog : public TtiEventCatalog {
 public:
  TtiType& Add(std::int32_t code) { return types_[code]; }
  const TtiEventTypeInfo* FindEventType(std::int32_t code) override {
    const auto it = types_.find(code);
    return it == types_.end() ? nullptr : &it->second;
  }
  const TtiEventTypeInfo* GetEventTypeAt(std::int32_t index) override {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &std::next(types_.begin(), index)->second;
  }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(types_.size()); }
  bool StartIteration() override {
    at_ = types_.begin();
    return at_ != types_.end();
  }
  bool Next(std::int32_t& code, const TtiEventTypeInfo*& type) override {
    if (at_ == types_.end()) return false;
    code = at_->first;
    type = &at_->second;
    ++at_;
    return at_ != types_.end();
  }

 private:
  std::map<std::int32_t, TtiType> types_;
  std::map<std::int32_t, TtiType>::iterator at_ = types_.end();
};

}  // namespace ttidouble
