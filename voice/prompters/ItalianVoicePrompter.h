// The Italian prompter: the German rules over the Italian table, whose rows follow the German
// numbers. Distances carry their unit ("tra 200 metri"), "follow the road" goes by the distance
// class, roundabout exits say their article and ordinal, road numbers are said as text, and the
// motorway phrasing and the traffic sentence are its own.
#pragma once

#include "voice/prompters/GermanVoicePrompter.h"

class UnitManager;

class ItalianVoicePrompter : public GermanVoicePrompter {
 public:
  static constexpr const char* kLocale = "it-IT";

  explicit ItalianVoicePrompter(TtiEventCatalog* eventTypes = nullptr, SkinTextLookup texts = {});

  // The program's maker: the prompter with the event types, the choice's sound manager, speech
  // voice and unit manager.
  static VoicePrompterMaker Maker(std::function<TtiEventCatalog*()> eventTypes);

  // Kept as the application hands it over; the Italian phrasing does not depend on it.
  void SetUnitManager(UnitManager* units) { unitManager_ = units; }
  UnitManager* GetUnitManager() const { return unitManager_; }

  std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message) const override;
  bool ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn, std::uint8_t changeDirection,
                              std::uint8_t changeMotorway, const char* roadNumber, const GuidanceNotice& notice) override;

 protected:
  const EventPhrases& Events() const override;
  void AddFollowRoadPhrases(int* ids, int subCode, const GuidanceNotice& notice) override;
  void AddMapAreaPhrases(int* ids, int subCode) override;
  int AddDistance(int* ids, int index, int subCode) override;
  int AddRoundabout(int* ids, int index, int kind) override;
  int AddExitPart(int* ids, int index, int kind) override;

 private:
  // Staying on the motorway: the direction change, the road to change to or follow, or the
  // change of motorway.
  int AddStay(int* ids, int index, bool changeDirection, bool changeMotorway, const char* roadNumber,
              const GuidanceNotice& notice);

  UnitManager* unitManager_ = nullptr;
};
