// The Turkish prompter: it speaks only from recordings. A sentence is the distance, then the
// direction and the verb at the end ("50 metre içinde sağa dönünüz"); on the motorway the change of
// motorway or of the direction of travel is announced. A follow-up is joined with "ardından hemen".
#pragma once

#include <cstdint>

#include "app/frame/VoicePrompter.h"
#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/OwnedPhraseRows.h"

class GuidanceNotice;
class SoundService;
class WavPhraseList;

class TurkishVoicePrompter : public VoicePrompter {
 public:
  TurkishVoicePrompter();

  // The program's maker: the prompter with the choice's sound manager.
  static VoicePrompterMaker Maker();

  void SetSoundManager(SoundService* sound) { sound_ = sound; }
  SoundService* GetSoundManager() const { return sound_; }
  int GetRowCount() const { return rows_.GetCount(); }

  // The row's path, or null outside the table.
  const char* GetWav(int row) const;

  void Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t type, std::int32_t distance) override;

  // The sentence steps append to the list.
  static void AddDistancePhrases(WavPhraseList& list, int subCode);
  // False when the kind has no direction: the caller drops what it was building. `startIndex` is
  // where the sentence of the direction begins in the announcement: a turn that opens the
  // announcement and is followed by another ends with the mid-sentence form.
  static bool AddDirectionPhrases(WavPhraseList& list, int kind, bool followUp, int startIndex);
  static void AddRoundaboutPhrases(WavPhraseList& list, int kind);
  // The exit sentence of a type 4 notice off the motorway.
  static void AddExitPhrases(WavPhraseList& list, int subCode, int kind);
  // False when the notice has no motorway sentence and the ordinary steps must run.
  static bool ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                                     bool changeDirection, bool changeMotorway);
  static void AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp);

 private:
  void BuildPhraseTable();
  bool SpeakEvent(int type) const;
  bool SpeakSpecialKind(int kind, int subCode) const;
  void PlayPhrase(int row, bool last) const;
  void PlayPhraseList(const WavPhraseList& list) const;

  SoundService* sound_ = nullptr;
  OwnedPhraseRows rows_;
};
