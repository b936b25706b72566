// The Finnish prompter: it speaks only from recordings. An ordinary sentence is the verb, the
// distance and the direction ("käänny 300 metrin päästä oikealle"); roundabouts name the exit; on
// a motorway the prompter says which way to keep or to leave; a follow-up manoeuvre is joined
// with "ja sitten heti".
#pragma once

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/RecordedVoicePrompter.h"

class FinnishVoicePrompter : public RecordedVoicePrompter {
 public:
  FinnishVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

 private:
  void Announce(const Notice& notice) override;
  void AddFollowUp(WavPhraseList& list, const Notice& main, const GuidanceNotice& followUp) const override;
};
