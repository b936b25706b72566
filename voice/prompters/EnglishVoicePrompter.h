// The British English prompter: English word order puts the distance after the manoeuvre ("turn
// right after 200 meters"), road numbers are said as text, and a follow-up is joined with "then"
// and "immediately". With imperial units the short distances are said in yards (the numbers stay
// those of the metres) and "follow the road" in miles. The American prompter is this one with its
// own table, mile fractions, no road names and a simpler motorway phrasing.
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
class UnitManager;

class EnglishVoicePrompter : public ManoeuvrePrompter {
 public:
  static constexpr const char* kLocale = "en-GB";

  explicit EnglishVoicePrompter(TtiEventCatalog* eventTypes = nullptr, SkinTextLookup texts = {});

  static VoicePrompterMaker Maker(std::function<TtiEventCatalog*()> eventTypes);

  void SetUnitManager(UnitManager* units) { unitManager_ = units; }
  UnitManager* GetUnitManager() const { return unitManager_; }
  // A unit manager is set and its unit mode is imperial.
  bool IsImperial() const;

  // The spoken sentence about the message; null without one or for the American prompter.
  std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message) const override;

  // The phrase-list builders: each writes at ids[index] and answers the next free index. The
  // tunnel phrases rewrite the list from its start.
  int AddDistancePhrases(int* ids, int index, int subCode, int kind) const;
  int AddRoadPhrases(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice, bool* said);
  int AddMotorwayRoadPhrases(int* ids, int index, const char* roadNumber, bool changeMotorway,
                             const GuidanceNotice& notice, bool* said);
  // Fill a whole list. The motorway phrasing answers true when the ordinary phrasing must be
  // used instead.
  void AddRoundaboutPhrases(int* ids, int subCode, int kind) const;
  void AddTurnThenExitPhrases(int* ids, int subCode, int kind) override;
  bool ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                              std::uint8_t changeDirection, std::uint8_t changeMotorway, const char* roadNumber,
                              const GuidanceNotice& notice) override;

 protected:
  // The American prompter: its table and its rules.
  EnglishVoicePrompter(PhraseTable* table, bool american);

 private:
  int AddLeaveBlock(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice);
  int AddStayBlock(int* ids, int index, bool changeMotorway, const char* roadNumber, const GuidanceNotice& notice);
  int AddFollowRoadPhrases(int* ids, int subCode, std::int32_t distance) const;

  const EventPhrases& Events() const override;
  EndRows EndOfRoute() const override;
  void AddFollowRoad(int* ids, int subCode, const GuidanceNotice& notice, std::int32_t distance) override;
  void AddMapAreaPhrases(int* ids, int subCode) override;
  bool AddManoeuvrePhrases(int* ids, int subCode, int kind, int type, bool tunnel, const char* roadNumber,
                           const GuidanceNotice& notice) override;
  void AddFollowUp(int* ids, int at, const NoticeCodes& followUp) override;

  bool american_;
  UnitManager* unitManager_ = nullptr;
  TtiEventCatalog* eventTypes_;
  SkinTextLookup texts_;
};
