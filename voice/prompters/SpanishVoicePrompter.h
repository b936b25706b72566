// The Spanish prompter: its own table and order. Every announcement is one phrase list: the event
// or the distance first, then the manoeuvre, then the tunnel words, then a follow-up after "justo
// despues". Motorway manoeuvres say whether to leave, turn round, change or follow the motorway.
// A turn followed at once by an exit, and a motorway exit (type 4), join the exit after "justo
// despues" with the words of the roundabout exits. With speech the traffic notice is followed by
// a sentence about the disruption, its extent in miles with imperial units.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/PhrasePlayer.h"
#include "voice/prompters/TrafficSentence.h"

class GuidanceNotice;
class TtiEventCatalog;
class UnitManager;

class SpanishVoicePrompter : public PhrasePlayer {
 public:
  static constexpr const char* kLocale = "es-ES";

  explicit SpanishVoicePrompter(TtiEventCatalog* eventTypes = nullptr, SkinTextLookup texts = {});

  // The program's maker: the prompter with the event types, the choice's sound manager, speech
  // voice and unit manager.
  static VoicePrompterMaker Maker(std::function<TtiEventCatalog*()> eventTypes);

  void SetUnitManager(UnitManager* units) { unitManager_ = units; }
  UnitManager* GetUnitManager() const { return unitManager_; }

  void Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t type, std::int32_t distance) override;
  std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message) const override;

  // The phrase-list builders: each writes at ids[index] and answers the next free index.
  // The events, arrival, "follow the road" and the map area; goOn is set for a manoeuvre.
  int AddEventPhrases(int* ids, int index, int subCode, const GuidanceNotice& notice, bool* goOn);
  int AddManoeuvrePhrases(int* ids, int index, int subCode, int kind, int type, const GuidanceNotice& notice);
  // Answers the index unchanged when the ordinary phrasing is to be used instead.
  int AddMotorwayPhrases(int* ids, int index, int subCode, int kind, int type, const GuidanceNotice& notice);
  // A turn to the right followed at once by an exit, off the motorway (type 4).
  int AddTurnThenExitPhrases(int* ids, int index, int subCode, int kind);
  int AddFollowUpPhrases(int* ids, int index, const GuidanceNotice& followUp);

 private:
  bool IsImperial() const;
  int AddRoadPhrases(int* ids, int index, const GuidanceNotice& notice);
  int AddExitPhrases(int* ids, int index, int kind);

  TtiEventCatalog* eventTypes_;
  SkinTextLookup texts_;
  UnitManager* unitManager_ = nullptr;
};
