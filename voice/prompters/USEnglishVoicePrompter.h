// The American English prompter: the British rules over the American table, with "follow the
// road" in kilometres from one kilometre on, imperial distances as fractions of a mile, no road
// numbers, signposts or street names, the recorded traffic row only and a simpler motorway
// phrasing. It speaks with an American voice, or the British one where the device has none.
#pragma once

#include "voice/prompters/EnglishVoicePrompter.h"

class USEnglishVoicePrompter : public EnglishVoicePrompter {
 public:
  USEnglishVoicePrompter();

  static constexpr const char* kUsLocale = "en-US";

  static VoicePrompterMaker Maker();
};
