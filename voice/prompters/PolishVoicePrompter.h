// The Polish prompter: it speaks only from recordings. A sentence is the timing, then the verb and
// the direction ("po 50 metrach skręć w prawo"); a distance has one recording after "po" and one
// after "za", the latter on the motorway and at roundabouts. A follow-up is joined with "a zaraz
// potem".
#pragma once

#include <cstdint>

#include "app/frame/VoicePrompter.h"
#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/OwnedPhraseRows.h"

class GuidanceNotice;
class SoundService;
class WavPhraseList;

class PolishVoicePrompter : public VoicePrompter {
 public:
  PolishVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

  void SetSoundManager(SoundService* sound) { sound_ = sound; }
  SoundService* GetSoundManager() const { return sound_; }
  int GetRowCount() const { return rows_.GetCount(); }

  // The row's path, or null outside the table.
  const char* GetWav(int row) const;

  void Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t type, std::int32_t distance) override;

  // The sentence steps append to the list. The distance takes the "za" form on the motorway
  // (next road kind 0) and for roundabout notices (types 2 and 3), else the "po" form.
  static void AddDistancePhrases(WavPhraseList& list, int subCode, int type, int roadKind);
  // False when the kind has no direction: the caller drops what it was building.
  static bool AddDirectionPhrases(WavPhraseList& list, int kind, bool followUp);
  static void AddRoundaboutPhrases(WavPhraseList& list, int kind);
  // False when the notice has no motorway sentence and the ordinary steps must run.
  static bool ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                                     bool changeDirection, bool changeMotorway);
  static void AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp);

 private:
  void BuildPhraseTable();
  bool SpeakEvent(int type) const;
  void PlayPhrase(int row, bool last) const;
  void PlayPhraseList(const WavPhraseList& list) const;

  SoundService* sound_ = nullptr;
  OwnedPhraseRows rows_;
};
