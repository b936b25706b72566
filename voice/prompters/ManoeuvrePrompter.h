// The frame of the prompters that build one list of row ids for a notice and play it as
// recordings or as speech (German and the languages over its row numbers, English, French). It
// says the language's events and the end of the route from its rows, and a manoeuvre in the steps
// these languages share: before a motorway the motorway phrasing, a type 4 notice as a turn then
// the exit, else the language's own manoeuvre; then a follow-up. A language writes its rows and
// the phrases of each step.
#pragma once

#include <cstdint>

#include "voice/prompters/PhrasePlayer.h"

class GuidanceNotice;

class ManoeuvrePrompter : public PhrasePlayer {
 public:
  void Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t type, std::int32_t distance) override;

  // Fills a whole list with the turn before a motorway exit (type 4).
  virtual void AddTurnThenExitPhrases(int* ids, int subCode, int kind) = 0;
  // Fills a whole list with the motorway phrasing of a notice before a motorway; true when the
  // ordinary phrasing must be used instead.
  virtual bool ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                                      std::uint8_t changeDirection, std::uint8_t changeMotorway, const char* roadNumber,
                                      const GuidanceNotice& notice) = 0;

 protected:
  // The rows of the end of the route: kind 26 (the destination reached) and kind 27 (it cannot be
  // reached directly: two rows, after which the notice goes on unless `unreachableEnds`).
  struct EndRows {
    int arrived;
    int unreachable[2];
    bool unreachableEnds = false;
  };

  // Takes the table over, as PhrasePlayer does.
  explicit ManoeuvrePrompter(PhraseTable* table) : PhrasePlayer(table) {}

  virtual const EventPhrases& Events() const = 0;
  virtual EndRows EndOfRoute() const = 0;
  // Fill a whole list: "follow the road" (kind 32) and leaving the map area (type 6).
  virtual void AddFollowRoad(int* ids, int subCode, const GuidanceNotice& notice, std::int32_t distance) = 0;
  virtual void AddMapAreaPhrases(int* ids, int subCode) = 0;
  // The ordinary manoeuvre or roundabout (types 2 and 3) into a whole list; false when the notice
  // says nothing at all, not even a follow-up. `tunnel`: the sub-code places it in or after a
  // tunnel; `roadNumber` is "" without one.
  virtual bool AddManoeuvrePhrases(int* ids, int subCode, int kind, int type, bool tunnel, const char* roadNumber,
                                   const GuidanceNotice& notice) = 0;
  // The manoeuvre right after the announced one, from ids[at] on: the first end of the list, when
  // the announced sentence leaves it among the first eleven entries.
  virtual void AddFollowUp(int* ids, int at, const NoticeCodes& followUp) = 0;
};
