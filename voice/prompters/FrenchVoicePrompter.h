// The French prompter: the distance comes first ("a 200 metres"), then the manoeuvre ("tourner a
// droite"), then the road number, signpost or street ("vers la A7", "direction ..."); a follow-up
// is joined with "puis". With speech it also speaks a sentence about a traffic disruption.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/frame/VoicePrompterMakers.h"
#include "voice/prompters/ManoeuvrePrompter.h"
#include "voice/prompters/TrafficSentence.h"

class GuidanceNotice;
class TrafficMessage;
class TtiEventCatalog;

class FrenchVoicePrompter : public ManoeuvrePrompter {
 public:
  static constexpr const char* kLocale = "fr-FR";

  explicit FrenchVoicePrompter(TtiEventCatalog* eventTypes = nullptr, SkinTextLookup texts = {});

  static VoicePrompterMaker Maker(std::function<TtiEventCatalog*()> eventTypes);

  // The spoken sentence about the message; null without one.
  std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message) const override;

  // The phrase-list builders: each writes at ids[index] and answers the next free index.
  static int AddDistancePhrases(int* ids, int index, int subCode);
  int AddRoadPhrases(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice, bool* said);
  int AddMotorwayRoadPhrases(int* ids, int index, const char* roadNumber, bool changeMotorway,
                             const GuidanceNotice& notice, bool* said);
  // Fill a whole list. The motorway phrasing answers true when the ordinary phrasing must be
  // used instead.
  static void AddRoundaboutPhrases(int* ids, int subCode, int kind);
  void AddTurnThenExitPhrases(int* ids, int subCode, int kind) override;
  bool ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                              std::uint8_t changeDirection, std::uint8_t changeMotorway, const char* roadNumber,
                              const GuidanceNotice& notice) override;

 private:
  int AddLeaveBlock(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice, bool spaced);
  // The manoeuvre of a kind, or inside a tunnel its side; false for a kind that is not spoken.
  static bool AddManoeuvre(int* ids, int& index, int kind, int subCode, bool followUp);

  const EventPhrases& Events() const override;
  EndRows EndOfRoute() const override;
  void AddFollowRoad(int* ids, int subCode, const GuidanceNotice& notice, std::int32_t distance) override;
  void AddMapAreaPhrases(int* ids, int subCode) override;
  bool AddManoeuvrePhrases(int* ids, int subCode, int kind, int type, bool tunnel, const char* roadNumber,
                           const GuidanceNotice& notice) override;
  void AddFollowUp(int* ids, int at, const NoticeCodes& followUp) override;

  TtiEventCatalog* eventTypes_;
  SkinTextLookup texts_;
};
