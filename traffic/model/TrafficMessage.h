// One traffic situation as the whole system exchanges it. Sources create and own messages; the
// message store only indexes them by id. A message owns its text and its detail, and copying a
// message copies both.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "engine/DateTime.h"
#include "traffic/model/TrafficEvent.h"
#include "traffic/model/TrafficMessageDetail.h"

class TrafficSource;

class TrafficMessage {
 public:
  static constexpr int kNameSize = 64;  // 63 characters and a NUL

  // What delivered a message (kind).
  static constexpr std::int32_t kKindOnline = 1;
  static constexpr std::int32_t kKindTmc = 3;
  static constexpr std::int32_t kKindSegment = 4;

  TrafficMessage();
  // Defaults, then a full assignment.
  TrafficMessage(const TrafficMessage& other);
  // summaryOnly true copies the plain fields and only the summary of the detail (speeds per road
  // class, speed cap, minimum speed); false is the full copy.
  TrafficMessage(const TrafficMessage& other, bool summaryOnly);
  // The plain fields, then the detail: copied in full when other has one, deleted when it has none.
  TrafficMessage& operator=(const TrafficMessage& other);
  virtual ~TrafficMessage();

  // Keeps the current buffer when both texts are equal (or both null); else frees it and stores a
  // heap copy of text (nothing for null).
  void SetText(const char* text);
  const char* GetText() const { return text_.get(); }
  // A null name changes nothing; else at most 63 characters and a NUL.
  void SetName(const char* name);
  // The message has a detail whose speeds per road class are known.
  bool IsRouteRelevant() const;
  // One of the events is of type 14 (road closed) or 15 (road blocked).
  bool HasCode14Or15Event() const;

  std::int32_t id = 0;                // key in the store; 0 = not in the store
  TrafficSource* source = nullptr;    // delivering source; not owned
  std::uint16_t group = 0;            // map country code of the location
  char name[kNameSize] = {};
  std::uint8_t shown = 0;             // the traffic warning has been shown
  std::uint8_t announced = 0;         // announced as the next message ahead
  std::uint8_t superseded = 0;        // being replaced by an update of itself
  TrafficEventList events;
  std::unique_ptr<TrafficMessageDetail> detail;  // null when the message is not located
  std::int32_t kind = 0;              // kKind*; 0 not set
  std::int32_t priority = 0;          // 0 normal, 1 urgent, 2 extremely urgent (3 from storage)
  DateTime startTime;                 // validity; 1970-01-01 00:00:00 = not set
  DateTime endTime;
  std::int32_t serviceLevel = 1;      // 1, 2 or 4 (premium)

 private:
  void CopyPlainFields(const TrafficMessage& other);

  std::unique_ptr<char[]> text_;  // free text of the message
};

std::ostream& operator<<(std::ostream& os, const TrafficMessage& m);
