// The Dutch prompter: the German rules over the Dutch table, whose rows follow the German
// numbers. A distance is its number and "meter" without a leading word, turns end with their
// direction, keeping left and right have rows of their own, road numbers are said as text, and
// the motorway phrasing and the traffic sentence are its own.
#pragma once

#include "voice/prompters/GermanVoicePrompter.h"

class NetherlandVoicePrompter : public GermanVoicePrompter {
 public:
  static constexpr const char* kLocale = "nl-NL";

  explicit NetherlandVoicePrompter(TtiEventCatalog* eventTypes = nullptr, SkinTextLookup texts = {});

  // The program's maker: the prompter with the event types, the choice's sound manager and speech
  // voice.
  static VoicePrompterMaker Maker(std::function<TtiEventCatalog*()> eventTypes);

  std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message) const override;
  bool ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn, std::uint8_t changeDirection,
                              std::uint8_t changeMotorway, const char* roadNumber, const GuidanceNotice& notice) override;

 protected:
  const EventPhrases& Events() const override;
  void AddFollowRoadPhrases(int* ids, int subCode, const GuidanceNotice& notice) override;
  int AddDistance(int* ids, int index, int subCode) override;
  int AddRoundabout(int* ids, int index, int kind) override;
  int UTurnRow(int subCode) const override;

 private:
  // The road number after "de " (following it) or "naar de " (changing to it), the signpost and
  // the closing verb; false, with nothing added, without a road number.
  bool AddMotorwayRoad(int* ids, int* index, bool changeMotorway, const char* roadNumber, const GuidanceNotice& notice);
};
