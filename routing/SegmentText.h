// One text entry of a segment's name data (a road number or a direction text) with a type and a
// stage. An entry is usable when its stage has reached its required stage, which lets the route
// builder hold back road numbers that a run of segments does not confirm.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

class SegmentText {
 public:
  SegmentText() = default;
  virtual ~SegmentText() = default;

  // Sets text (copied; null gives an empty text), type and value together.
  void Set(const char* text, std::uint8_t type, std::int32_t value);
  // Replaces the text; the entry's own text handed back changes nothing.
  void SetText(const char* text);
  void SetType(std::uint8_t t) { type = t; }
  void ResetStage() { stage = 1; }
  void AdvanceStage() { ++stage; }
  // The stage an entry needs to be used (the builder raises it to the count of a run).
  void SetRequiredStage(std::int32_t s) { requiredStage = s; }
  bool IsUsable() const { return stage >= requiredStage; }
  std::int32_t GetStage() const { return stage; }
  const char* GetText() const { return text.c_str(); }

  std::string text;
  std::uint8_t type = 0;
  std::int32_t stage = 2;
  std::int32_t requiredStage = 0;
  std::int32_t value = 0;
};

std::ostream& operator<<(std::ostream& os, const SegmentText& t);
