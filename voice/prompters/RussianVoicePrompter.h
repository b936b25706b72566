// The Russian prompter: it speaks only from recordings. A sentence is the timing, then the verb and
// the direction ("через 50 метров поверните направо"); on the motorway the change of motorway or
// of the direction of travel is announced. A follow-up is joined with "затем сразу".
#pragma once

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/RecordedVoicePrompter.h"

class RussianVoicePrompter : public RecordedVoicePrompter {
 public:
  // Its own copy of the Russian table, made with the prompter.
  RussianVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

 private:
  void Announce(const Notice& notice) override;
};
