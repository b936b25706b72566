// The Danish prompter, which speaks Danish, Swedish or Norwegian from recordings over one of three
// tables with the same numbering. The word order is verb, direction, distance ("drej til højre
// efter 200 meter"); before a follow-up the Swedish and Norwegian tables switch to the distances
// recorded for the middle of a sentence. On a motorway every notice gets its motorway sentence.
#pragma once

#include <cstdint>

#include "app/frame/VoicePrompter.h"
#include "app/frame/VoicePrompterMakers.h"

class GuidanceNotice;
class SoundService;
class UnitManager;
class WavPhraseList;
class WavPhraseRows;

class DanishVoicePrompter : public VoicePrompter {
 public:
  DanishVoicePrompter();

  // The program's maker: the prompter with the choice's table, the sound manager and the unit
  // manager.
  static VoicePrompterMaker Maker();

  // 1 Swedish, 2 Norwegian, any other value Danish.
  void SelectLanguageTable(int variant);
  void SetSoundManager(SoundService* sound) { sound_ = sound; }
  // Kept for the creator; the Nordic phrases have no unit choice.
  void SetUnitManager(UnitManager* units) { unitManager_ = units; }
  SoundService* GetSoundManager() const { return sound_; }
  UnitManager* GetUnitManager() const { return unitManager_; }
  const WavPhraseRows& GetTable() const { return *table_; }

  // The row's path in the selected table, or null outside it.
  const char* GetWav(int row) const;

  void Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t type, std::int32_t distance) override;

  // The sentence builders append to the list. The distance: the preposition (at the start of a
  // sentence, after a motorway verb, or before an end or mid-sentence recording by the flag) and
  // the distance recording, or the tunnel's words.
  void AddDistancePhrases(WavPhraseList& list, int subCode, bool prepositionFlag, bool midWanted) const;
  void AddRoundaboutPhrases(WavPhraseList& list, int subCode, int kind, bool followUp) const;
  void ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool followUp, bool keepOn,
                              bool changeDirection, bool changeMotorway) const;
  static void AddFollowUpPhrases(WavPhraseList& list, int mainKind, const GuidanceNotice& followUp);

 private:
  void Play(int row, bool last) const;
  // The ordinary sentence; false when the kind is not spoken.
  bool AddManoeuvrePhrases(WavPhraseList& list, int subCode, int kind, bool followUp) const;

  SoundService* sound_ = nullptr;
  UnitManager* unitManager_ = nullptr;
  const WavPhraseRows* table_;
};
