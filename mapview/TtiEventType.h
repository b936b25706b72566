// One traffic event type of the event type file: its map icons (on the route and off it), its
// pictures in the traffic list's icon strip, priority, zoom range in metres per pixel, audio
// file, description and keyword texts, and the speed value per road layer that decoded messages
// of the type carry into routing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/TtiEventCatalog.h"

class TtiEventType : public TtiEventTypeInfo {
 public:
  // A layer entry that no value set.
  static constexpr std::uint8_t kNoValue = 0xFF;

  std::int32_t GetBitmap(bool onRoute) const override { return onRoute ? onRouteIcon_ : icon_; }
  std::uint8_t GetPriority() const override { return priority_; }
  std::uint16_t GetZoomMin() const override { return zoomMin_; }
  std::uint16_t GetZoomMax() const override { return zoomMax_; }
  const char* GetAudio() const override { return hasAudio_ ? audio_.c_str() : nullptr; }
  // The layer's own value; a layer without one (or with a byte of 128 and above) answers the
  // global value, and -1 when there is neither.
  std::int32_t GetLevelValue(std::uint8_t layer) const override;
  std::int32_t GetDescription() const override { return description_; }
  std::int32_t GetKeyword() const override { return keyword_; }
  std::int32_t GetPosition(bool onRoute) const override { return onRoute ? onRoutePosition_ : position_; }
  // Everything but the description and the layer values, which a kept copy does not need.
  std::unique_ptr<TtiEventTypeInfo> Clone() const override;

  void SetBitmap(std::int32_t id, bool onRoute) { (onRoute ? onRouteIcon_ : icon_) = id; }
  void SetPosition(std::int32_t position, bool onRoute) { (onRoute ? onRoutePosition_ : position_) = position; }
  void SetPriority(std::uint8_t priority) { priority_ = priority; }
  void SetZoomMin(std::uint16_t zoom) { zoomMin_ = zoom; }
  void SetZoomMax(std::uint16_t zoom) { zoomMax_ = zoom; }
  // Copies the name; null or empty clears it.
  void SetAudio(const char* name);
  void SetKeyword(std::int32_t id) { keyword_ = id; }
  void SetDescription(std::int32_t id) { description_ = id; }
  // Sets one layer's byte; the layers below it without a value hold kNoValue.
  void SetLevelValue(std::uint8_t layer, std::uint8_t value);
  void SetGlobalValue(std::int8_t value) { globalValue_ = value; }
  std::int8_t GetGlobalValue() const { return globalValue_; }
  // The bytes per layer as set (kNoValue where none).
  const std::vector<std::uint8_t>& GetLevelValues() const { return levels_; }

 private:
  void CopyFrom(const TtiEventType& other);

  std::vector<std::uint8_t> levels_;
  std::int32_t onRouteIcon_ = -1;
  std::int32_t icon_ = -1;
  std::uint8_t priority_ = 128;
  std::uint16_t zoomMin_ = 1;
  std::uint16_t zoomMax_ = 1500;
  bool hasAudio_ = false;
  std::string audio_;
  std::int32_t description_ = -1;
  std::int32_t keyword_ = -1;
  std::int32_t onRoutePosition_ = -1;
  std::int32_t position_ = -1;
  std::int8_t globalValue_ = -1;
};
