// The Greek prompter: it speaks only from recordings. An ordinary sentence is the timing, the verb
// and the direction ("σε 300 μέτρα στρίψτε δεξιά"); roundabouts name the exit; on a motorway the
// prompter says whether to follow, change or leave it; a follow-up manoeuvre is joined with
// "και αμέσως μετά".
#pragma once

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/RecordedVoicePrompter.h"

class GreekVoicePrompter : public RecordedVoicePrompter {
 public:
  GreekVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

 private:
  void Announce(const Notice& notice) override;
  void AddFollowUp(WavPhraseList& list, const Notice& main, const GuidanceNotice& followUp) const override;
};
