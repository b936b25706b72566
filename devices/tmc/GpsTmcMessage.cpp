/*
 * Translates between the receiver library's flat record and GpsTmcMessage by fixed offsets. Read
 * and Write mirror each other through the same byte helpers, so an offset changed in one must
 * change in the other.
 */
#include "devices/tmc/GpsTmcMessage.h"

namespace {

// Builds the value byte by byte, so `at` needs no alignment: bytes 0x34, 0x12 give 0x1234.
std::uint16_t Get16(const std::uint8_t* p, int at) {
  return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}
// Each byte is widened to unsigned first; as an int, a top byte of 0x80 or more would be shifted
// into the sign bit.
std::uint32_t Get32(const std::uint8_t* p, int at) {
  return static_cast<std::uint32_t>(p[at]) | (static_cast<std::uint32_t>(p[at + 1]) << 8) |
         (static_cast<std::uint32_t>(p[at + 2]) << 16) | (static_cast<std::uint32_t>(p[at + 3]) << 24);
}
void Put16(std::uint8_t* p, int at, std::uint16_t v) {
  p[at] = static_cast<std::uint8_t>(v);
  p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The month and the day are bytes in 16-bit fields; hour and minute share one.
void ReadTime(const std::uint8_t* p, int at, GpsTmcMessage::Time& t) {
  t.month = p[at];
  t.day = p[at + 2];
  t.hour = p[at + 4];
  t.minute = p[at + 5];
}
void WriteTime(std::uint8_t* p, int at, const GpsTmcMessage::Time& t) {
  // Writing 16 bits also zeroes the high byte, which ReadTime skips.
  Put16(p, at, t.month);
  Put16(p, at + 2, t.day);
  p[at + 4] = t.hour;
  p[at + 5] = t.minute;
}

}  // namespace

GpsTmcMessage GpsTmcMessage::Read(const std::uint8_t* p) {
  GpsTmcMessage m;
  m.auxiliary = p[16];
  for (int i = 0; i < kEvents; ++i) {
    Event& e = m.events[i];
    // One event is spread over several arrays: for i = 1, extra1 is at 26, label at 30, code at
    // 120, quantifier at 130 and extra2 at 140. Slots after a zero code are copied too.
    e.extra1 = Get32(p, 20 + 6 * i);
    e.label = static_cast<std::int16_t>(Get16(p, 24 + 6 * i));
    e.code = Get16(p, 118 + 2 * i);
    e.quantifier = Get16(p, 128 + 2 * i);
    e.extra2 = Get16(p, 138 + 2 * i);
  }
  ReadTime(p, 104, m.start);
  ReadTime(p, 110, m.stop);
  m.location = Get16(p, 116);
  m.direction = static_cast<std::int8_t>(p[152]);
  m.letterCode = p[153];
  m.country = p[154];
  m.extent = p[155];
  m.durationCode = p[156];
  m.tableNumber = p[158];
  m.serviceKind = p[160];
  return m;
}

void GpsTmcMessage::Write(std::uint8_t* p) const {
  p[16] = auxiliary;
  for (int i = 0; i < kEvents; ++i) {
    const Event& e = events[i];
    Put32(p, 20 + 6 * i, e.extra1);
    Put16(p, 24 + 6 * i, static_cast<std::uint16_t>(e.label));
    Put16(p, 118 + 2 * i, e.code);
    Put16(p, 128 + 2 * i, e.quantifier);
    Put16(p, 138 + 2 * i, e.extra2);
  }
  WriteTime(p, 104, start);
  WriteTime(p, 110, stop);
  Put16(p, 116, location);
  p[152] = static_cast<std::uint8_t>(direction);
  p[153] = letterCode;
  p[154] = country;
  p[155] = extent;
  p[156] = durationCode;
  p[158] = tableNumber;
  p[160] = serviceKind;
}
