// The Portuguese prompter: it speaks only from recordings. An ordinary sentence is the timing, a
// short pause and one recording of verb and direction ("a 300 metros, vire à direita");
// roundabouts name the exit; on a motorway the prompter says whether to follow, change or leave
// it; a follow-up manoeuvre is joined with "e depois".
#pragma once

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/RecordedVoicePrompter.h"

class PortugueseVoicePrompter : public RecordedVoicePrompter {
 public:
  PortugueseVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

 private:
  void Announce(const Notice& notice) override;
  void AddFollowUp(WavPhraseList& list, const Notice& main, const GuidanceNotice& followUp) const override;
};
