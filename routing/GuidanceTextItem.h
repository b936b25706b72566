// The text items that a route segment keeps for the guidance and that the guidance copies into
// its snapshot: signs (text, value) and names (text, value, second text, flag).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

struct GuidanceTextItem {
  GuidanceTextItem() = default;
  GuidanceTextItem(const char* t, std::int32_t v) { Set(t, v); }
  // Replaces the owned text (null gives an empty text) and the value.
  void Set(const char* t, std::int32_t v) {
    text = t != nullptr ? t : "";
    value = v;
  }
  bool operator==(const GuidanceTextItem&) const = default;

  std::string text;
  std::int32_t value = 0;
};

struct GuidanceNameItem {
  bool operator==(const GuidanceNameItem&) const = default;

  std::string text;
  std::int32_t value = 0;
  std::string secondText;
  std::uint8_t flag = 0;
};

std::ostream& operator<<(std::ostream& os, const GuidanceTextItem& item);
std::ostream& operator<<(std::ostream& os, const GuidanceNameItem& item);
