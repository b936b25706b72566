// The Danish prompter, which speaks Danish, Swedish or Norwegian from recordings over one of three
// tables with the same numbering. The word order is verb, direction, distance ("drej til højre
// efter 200 meter"); before a follow-up the Swedish and Norwegian tables switch to the distances
// recorded for the middle of a sentence. On a motorway every notice gets its motorway sentence.
#pragma once

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/RecordedVoicePrompter.h"

class UnitManager;

class DanishVoicePrompter : public RecordedVoicePrompter {
 public:
  DanishVoicePrompter();

  // The program's maker: the prompter with the choice's table, the sound manager and the unit
  // manager.
  static VoicePrompterMaker Maker();

  // 1 Swedish, 2 Norwegian, any other value Danish.
  void SelectLanguageTable(int variant);
  // Kept for the creator; the Nordic phrases have no unit choice.
  void SetUnitManager(UnitManager* units) { unitManager_ = units; }
  UnitManager* GetUnitManager() const { return unitManager_; }
  const WavPhraseRows& GetTable() const { return GetRows(); }

  // The sentence builders append to the list. The distance: the preposition (at the start of a
  // sentence, after a motorway verb, or before an end or mid-sentence recording by the flag) and
  // the distance recording, or the tunnel's words.
  void AddDistancePhrases(WavPhraseList& list, int subCode, bool prepositionFlag, bool midWanted) const;
  void AddRoundaboutPhrases(WavPhraseList& list, int subCode, int kind, bool followUp) const;
  void ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool followUp, bool keepOn,
                              bool changeDirection, bool changeMotorway) const;
  static void AddFollowUpPhrases(WavPhraseList& list, int mainKind, const GuidanceNotice& followUp);

 private:
  void Announce(const Notice& notice) override;
  void AddFollowUp(WavPhraseList& list, const Notice& main, const GuidanceNotice& followUp) const override;
  // The ordinary sentence; false when the kind is not spoken.
  bool AddManoeuvrePhrases(WavPhraseList& list, int subCode, int kind, bool followUp) const;

  UnitManager* unitManager_ = nullptr;
};
