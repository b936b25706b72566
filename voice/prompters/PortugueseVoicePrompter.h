// The Portuguese prompter: it speaks only from recordings. An ordinary sentence is the timing, a
// short pause and one recording of verb and direction ("a 300 metros, vire à direita");
// roundabouts name the exit; on a motorway the prompter says whether to follow, change or leave
// it; a follow-up manoeuvre is joined with "e depois".
#pragma once

#include <cstdint>

#include "app/frame/VoicePrompter.h"
#include "app/frame/VoicePrompterMakers.h"

class GuidanceNotice;
class SoundService;
class WavPhraseList;

class PortugueseVoicePrompter : public VoicePrompter {
 public:
  PortugueseVoicePrompter() = default;

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

  void SetSoundManager(SoundService* sound) { sound_ = sound; }
  SoundService* GetSoundManager() const { return sound_; }

  // The row's path, or null outside the table.
  static const char* GetWav(int row);

  void Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t type, std::int32_t distance) override;

  // The sentence builders append to the list.
  static void AddDistancePhrases(WavPhraseList& list, int subCode);
  static void AddRoundaboutPhrases(WavPhraseList& list, int subCode, int kind);
  static void AddExitPhrases(WavPhraseList& list, int subCode, int kind);
  // False when the notice has no motorway sentence and the ordinary steps must run.
  static bool ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                                     bool changeDirection, bool changeMotorway);
  static void AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp);

 private:
  SoundService* sound_ = nullptr;
};
