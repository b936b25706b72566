// The Polish prompter: it speaks only from recordings. A sentence is the timing, then the verb and
// the direction ("po 50 metrach skręć w prawo"); a distance has one recording after "po" and one
// after "za", the latter on the motorway and at roundabouts. A follow-up is joined with "a zaraz
// potem".
#pragma once

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/RecordedVoicePrompter.h"

class PolishVoicePrompter : public RecordedVoicePrompter {
 public:
  // Its own copy of the Polish table, made with the prompter.
  PolishVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

 private:
  void Announce(const Notice& notice) override;
};
