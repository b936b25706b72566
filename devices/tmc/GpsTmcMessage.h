// The 164-byte message record that the receiver library fills, read and written field by field
// (little-endian). Bytes not listed here are not used.
#pragma once

#include <cstdint>

struct GpsTmcMessage {
  static constexpr int kEvents = 5;

  struct Event {
    std::uint16_t code = 0;  // 0 ends the list
    std::uint16_t quantifier = 0;
    std::uint32_t extra1 = 0;
    std::int16_t label = 0;  // 0 to 12; others mean none
    std::uint16_t extra2 = 0;
  };
  struct Time {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
  };

  std::uint8_t auxiliary = 0;      // offset 16, carried as it is
  Event events[kEvents];           // extra1 at 20 + 6i, label at 24 + 6i, code at 118 + 2i,
                                   // quantifier at 128 + 2i, extra2 at 138 + 2i
  Time start;                      // month 104, day 106, hour and minute 108
  Time stop;                       // month 110, day 112, hour and minute 114
  std::uint16_t location = 0;      // 116
  std::int8_t direction = 0;       // 152
  std::uint8_t letterCode = 0;     // 153: 0, 1, 2
  std::uint8_t country = 0;        // 154: location table country code
  std::uint8_t extent = 0;         // 155
  std::uint8_t durationCode = 0;   // 156
  std::uint8_t tableNumber = 0;    // 158
  std::uint8_t serviceKind = 0;    // 160: 0, 1, 2

  // `bytes` holds kRecordBytes (GpsTmcApi.h).
  static GpsTmcMessage Read(const std::uint8_t* bytes);
  // Writes the fields above; the other bytes stay as they are.
  void Write(std::uint8_t* bytes) const;
};
