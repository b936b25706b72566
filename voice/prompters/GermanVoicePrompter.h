// The German prompter, and the default one: it turns a guidance notice into a phrase list of the
// German table (events by notice type, arrival, "follow the road", leaving the map area,
// manoeuvres with distance, direction, road number, signpost or street, the motorway phrasing,
// roundabout exits and a follow-up manoeuvre after "danach gleich") and plays it. With speech it
// also speaks a sentence about a traffic disruption on the route.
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

class GermanVoicePrompter : public ManoeuvrePrompter {
 public:
  static constexpr const char* kLocale = "de-DE";

  // The traffic event types (null: none) and the skin texts (empty: the skin manager's) that the
  // traffic sentence is made of.
  explicit GermanVoicePrompter(TtiEventCatalog* eventTypes = nullptr, SkinTextLookup texts = {});

  // The program's maker: the prompter with the event types that `eventTypes` gives when it is
  // made, the choice's sound manager and speech voice.
  static VoicePrompterMaker Maker(std::function<TtiEventCatalog*()> eventTypes);

  TtiEventCatalog* GetEventTypes() const { return eventTypes_; }

  // The spoken sentence about the message (code page 1252); null without a message.
  std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message) const override;

  // The phrase-list builders: each writes at ids[index] and answers the next free index.
  static int AddDistancePhrases(int* ids, int index, int subCode);
  static int AddRoundaboutPhrases(int* ids, int index, int kind);
  static int AddNumberPhrases(int* ids, int index, int number);
  static int AddLetterPhrase(int* ids, int index, char character);
  virtual int AddRoadPhrases(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice, bool* said);
  int AddMotorwayRoadPhrases(int* ids, int index, const char* roadNumber, bool changeMotorway,
                             const GuidanceNotice& notice, bool* said);
  // Fill a whole list. The motorway phrasing answers true when the ordinary phrasing must be
  // used instead.
  void AddTurnThenExitPhrases(int* ids, int subCode, int kind) override;
  bool ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                              std::uint8_t changeDirection, std::uint8_t changeMotorway, const char* roadNumber,
                              const GuidanceNotice& notice) override;

 protected:
  // The rows where the languages that number their rows as German does differ in a manoeuvre:
  // the row that closes a turn (none: -1), keep left and keep right, and those of the follow-up
  // kinds 28 to 31; and whether the road after a turn is said as text (the onto word and the road
  // number, the signpost or the street) instead of spelled.
  struct ManoeuvreRows {
    int closing;
    int keepLeft;
    int keepRight;
    int followUpKeep[4];
    bool roadAsText = false;
  };

  // For a language over the German row numbers: its table and rows.
  GermanVoicePrompter(PhraseTable* table, const ManoeuvreRows& rows, TtiEventCatalog* eventTypes,
                      SkinTextLookup texts);

  // The parts of the algorithm in which such a language says other rows.
  const EventPhrases& Events() const override;
  virtual void AddFollowRoadPhrases(int* ids, int subCode, const GuidanceNotice& notice);
  void AddMapAreaPhrases(int* ids, int subCode) override;
  virtual int AddDistance(int* ids, int index, int subCode);
  virtual int AddRoundabout(int* ids, int index, int kind);
  // The exit after a turn or on a motorway: straight on or the exit's ordinal.
  virtual int AddExitPart(int* ids, int index, int kind);
  virtual int UTurnRow(int subCode) const;

  // The row of the distance class among ten rows of 50, 100, 150, 200, 300 ... 700 and 1000 m
  // (800 m is said as 700, up to 1500 m as 1000); -1 for the other sub-codes.
  static int MetreRow(int subCode);
  // The signpost when it is set and in the table's language.
  bool HasSignpost(const GuidanceNotice& notice) const;
  // "<word>", the road number (copied) and the signpost (unchanged) as dynamic strings, when
  // there is a road number or a signpost in the table's language.
  int AddTowardsStrings(int* ids, int index, const char* word, const char* roadNumber, const GuidanceNotice& notice);

  TtiEventCatalog* eventTypes_;
  SkinTextLookup texts_;

 private:
  int AddExitBlock(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice);
  // The direction, the road phrases or the follow phrase of a motorway manoeuvre that stays on it.
  int AddStayOnMotorway(int* ids, int index, bool changeDirection, bool changeMotorway, const char* roadNumber,
                        const GuidanceNotice& notice);
  EndRows EndOfRoute() const override;
  void AddFollowRoad(int* ids, int subCode, const GuidanceNotice& notice, std::int32_t distance) override;
  bool AddManoeuvrePhrases(int* ids, int subCode, int kind, int type, bool tunnel, const char* roadNumber,
                           const GuidanceNotice& notice) override;
  void AddFollowUp(int* ids, int at, const NoticeCodes& followUp) override;

  ManoeuvreRows rows_;
};
