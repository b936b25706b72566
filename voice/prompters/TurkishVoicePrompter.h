// The Turkish prompter: it speaks only from recordings. A sentence is the distance, then the
// direction and the verb at the end ("50 metre içinde sağa dönünüz"); on the motorway the change of
// motorway or of the direction of travel is announced. A follow-up is joined with "ardından hemen".
#pragma once

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/RecordedVoicePrompter.h"

class TurkishVoicePrompter : public RecordedVoicePrompter {
 public:
  // Its own copy of the Turkish table, made with the prompter.
  TurkishVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

 private:
  void Announce(const Notice& notice) override;
};
