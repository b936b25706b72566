// The American English prompter: the British rules over the American table, with "follow the
// road" in kilometres from one kilometre on, imperial distances as fractions of a mile, no road
// numbers, signposts or street names, the recorded traffic row only and a simpler motorway
// phrasing. It speaks with the British voice.
#pragma once

#include "voice/prompters/EnglishVoicePrompter.h"

class USEnglishVoicePrompter : public EnglishVoicePrompter {
 public:
  USEnglishVoicePrompter();

  static VoicePrompterMaker Maker();
};
