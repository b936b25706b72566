// One TMC message as received, from the radio or from the online service: its location reference
// (table, code, extent, direction), its events, its validity and the one or two messages it yields.
// A record has one owner at a time (the reader, the message book, a location request).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "engine/DateTime.h"
#include "traffic/tmc/TmcEventEntry.h"

class TrafficMessage;

class TmcMessageRecord {
 public:
  static constexpr int kNameSize = 16;  // 15 characters and a NUL
  static constexpr std::uint8_t kNoDirection = 255;

  TmcMessageRecord();
  TmcMessageRecord(const TmcMessageRecord&) = delete;
  TmcMessageRecord& operator=(const TmcMessageRecord&) = delete;
  // Deletes both messages.
  virtual ~TmcMessageRecord();

  // The key in the message book: the location code.
  virtual std::uint32_t GetKey() const { return loc; }
  // Back to the construction defaults, except that both times become 1970-01-01 00:00:00. The
  // messages are let go without being deleted: whoever resets a record has taken them over.
  virtual void Reset();

  std::uint8_t ltc = 0;  // location table country code
  std::uint8_t ltn = 0;  // location table number
  std::uint8_t le = 0;   // extent: location steps from the primary location
  std::uint8_t ld = kNoDirection;  // direction of the extent, 0 or 1
  std::uint16_t loc = 0;           // location code of the primary location
  char urgency = 'N';              // 'N' normal, 'U' urgent, 'X' extremely urgent
  std::uint8_t bothDirections = 0;
  std::uint8_t durationCode = 0;  // 0 to 7; gives the validity when ext is missing
  std::uint8_t withdrawn = 0;     // yields no message; only removes an earlier record of its key
  char name[kNameSize] = {};
  DateTime ext;  // end of validity; not valid until set
  DateTime crt;  // start of validity; not valid until set
  std::unique_ptr<TrafficMessage> secondMessage;  // the other direction's message, or null
  TmcEntryArray events;
  std::unique_ptr<TrafficMessage> message;  // the message the record yields, or null
  std::int32_t serviceLevel = 1;            // a single bit: 1, 2 or 4 (premium)
};

// A record from the online service, keyed by the service's message id.
class OnlineMessageRecord : public TmcMessageRecord {
 public:
  static constexpr int kTableVersionSize = 8;  // 7 characters and a NUL

  std::uint32_t GetKey() const override { return static_cast<std::uint32_t>(mId); }
  void Reset() override;

  std::int32_t mId = 0;  // the service's message id
  std::uint16_t v = 0;   // the message's version
  char ltv[kTableVersionSize] = {};  // location table version
};

std::ostream& operator<<(std::ostream& os, const TmcMessageRecord& r);
