// The voice output's prompter as the power-save manager hands it the guidance's notices (the
// prompters of the languages implement it).
#pragma once

#include <cstdint>

class GuidanceNotice;

class VoicePrompter {
 public:
  virtual ~VoicePrompter() = default;
  // A notice to speak, with the road kind at the next manoeuvre (0 a motorway, 7 none, 8 before
  // the first update), the notice's type and the distance to the next manoeuvre in metres.
  virtual void Generate(const GuidanceNotice* notice, std::int8_t value, std::int16_t type, std::int32_t distance) = 0;
};
