// The Czech prompter: it speaks only from recordings. An ordinary sentence is the timing ("po 300
// metrech"), the verb and the direction; roundabouts name the exit; on a motorway the change of
// motorway or direction of travel is announced; a follow-up manoeuvre is joined with "pak" or
// "potom".
#pragma once

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/RecordedVoicePrompter.h"

class CzechVoicePrompter : public RecordedVoicePrompter {
 public:
  CzechVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

 private:
  void Announce(const Notice& notice) override;
  void AddFollowUp(WavPhraseList& list, const Notice& main, const GuidanceNotice& followUp) const override;
};
