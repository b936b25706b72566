// The host's catalogue of traffic event types, as the engine reads it: per event code the symbol
// the map shows for a message (a different one for a message on the route) and the scale range at
// which it is shown.
#pragma once

#include <cstdint>

class TtiEventTypeInfo {
 public:
  virtual ~TtiEventTypeInfo() = default;
  // The icon id for a message on the route (onRoute) or off it: negative = the type is not shown
  // for such a message, 0 = no symbol.
  virtual std::int32_t GetBitmap(bool onRoute) const = 0;
  virtual std::uint8_t GetPriority() const = 0;
  virtual std::uint16_t GetZoomMin() const = 0;
  virtual std::uint16_t GetZoomMax() const = 0;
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
