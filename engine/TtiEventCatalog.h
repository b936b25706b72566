// The host's catalogue of traffic event types, as the engine reads it: per event code the symbol
// the map shows for a message (a different one for a message on the route), the scale range at
// which it is shown, its priority and its value per road layer (what decoded messages cost).
#pragma once

#include <cstdint>
#include <memory>

class TtiEventTypeInfo {
 public:
  virtual ~TtiEventTypeInfo() = default;
  // The icon id for a message on the route (onRoute) or off it: negative = the type is not shown
  // for such a message, 0 = no symbol.
  virtual std::int32_t GetBitmap(bool onRoute) const = 0;
  virtual std::uint8_t GetPriority() const = 0;
  virtual std::uint16_t GetZoomMin() const = 0;
  virtual std::uint16_t GetZoomMax() const = 0;
  // The audio file name of the type, or null.
  virtual const char* GetAudio() const = 0;
  // The type's value for a road layer (a signed byte: negative = no value): the layer's own value,
  // else the type's global value, else -1.
  virtual std::int32_t GetLevelValue(std::uint8_t layer) const = 0;
  // The skin text numbers of the type's description (with one place for the distance) and of the
  // keyword the voice speaks; -1 for none.
  virtual std::int32_t GetDescription() const = 0;
  virtual std::int32_t GetKeyword() const = 0;
  // The picture of the type in the traffic list's icon strip, for a message on the route or off
  // it; negative = no picture.
  virtual std::int32_t GetPosition(bool onRoute) const = 0;
  // A copy for the caller to keep: icons, positions, zoom range, priority, keyword and audio; the
  // description and the layer values stay unset.
  virtual std::unique_ptr<TtiEventTypeInfo> Clone() const = 0;
};

class TtiEventCatalog {
 public:
  virtual ~TtiEventCatalog() = default;
  // Null when the code has no type.
  virtual const TtiEventTypeInfo* FindEventType(std::int32_t code) = 0;
  virtual const TtiEventTypeInfo* GetEventTypeAt(std::int32_t index) = 0;
  virtual std::int32_t GetCount() = 0;
  // Starts the built-in walk over all types; false when there are none.
  virtual bool StartIteration() = 0;
  // The next type and its code; answers whether more follow (the type handed out is valid in
  // every call, the last one included).
  virtual bool Next(std::int32_t& code, const TtiEventTypeInfo*& type) = 0;
};
