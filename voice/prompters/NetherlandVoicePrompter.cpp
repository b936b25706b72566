/*
 * Phrases guidance in Dutch as lists of row ids, taking from the German prompter whatever it does
 * not override. Dutch puts the verb late, so several sentences are built around a closing row: the
 * road comes first and "gaan " or "verder volgen " ends the phrase. Each step appends at the next
 * free index and passes on the one after it. The motorway step returns true only after clearing
 * its list, which hands the notice back to the ordinary phrasing.
 */
#include "voice/prompters/NetherlandVoicePrompter.h"

#include <iterator>
#include <new>
#include <utility>

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/DutchPhraseTable.h"
#include "voice/prompters/FollowRoadDistance.h"
#include "voice/prompters/PrompterMaker.h"

namespace {

// Rows of the Dutch table.
constexpr int kMetres = 12;
constexpr int kRoundabout = 17;
constexpr int kStraightOn = 32;
constexpr int kThereby = 33;
constexpr int kChangeMotorway = 34;
constexpr int kChangeDirection = 35;
constexpr int kThenDriveRight = 36;
constexpr int kThenDriveLeft = 37;
constexpr int kLeaveMotorway = 38;
constexpr int kTakeExit = 60;
constexpr int kThenAtOnce = 63;
constexpr int kSoon = 64;
constexpr int kFollowRoad = 65;
constexpr int kFollow = 66;
constexpr int kKeepRight = 70;
constexpr int kKeepLeft = 71;
constexpr int kVeryLong = 77;
constexpr int kKilometre = 80;
constexpr int kTrafficOnRoute = 99;

bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

}  // namespace

// Where the Italian prompter passes its pause row, -1 stands here. The four-row array holds two
// different pairs, 71 and 70, then 69 and 68. A failed allocation leaves the table null, which
// AddMotorwayRoad checks for.
NetherlandVoicePrompter::NetherlandVoicePrompter(TtiEventCatalog* eventTypes, SkinTextLookup texts)
    : GermanVoicePrompter(new (std::nothrow) DutchPhraseTable, {-1, kKeepLeft, kKeepRight, {71, 70, 69, 68}, true}, eventTypes,
                          std::move(texts)) {}

VoicePrompterMaker NetherlandVoicePrompter::Maker(std::function<TtiEventCatalog*()> eventTypes) {
  return PrompterMakerOf<NetherlandVoicePrompter>(std::move(eventTypes));
}

const EventPhrases& NetherlandVoicePrompter::Events() const {
  // The event numbers and rows match the Italian ones except for event 17, which uses row 79 here.
  static constexpr EventPhrase kEvents[] = {{7, 74, 92}, {15, 98}, {14, 95, 99, true}, {8, 96}, {9, 95},
                                            {11, 94},    {10, 93}, {12, 73},           {17, 79}};
  static constexpr EventPhrases kPhrases{kEvents, std::size(kEvents), kTrafficOnRoute};
  return kPhrases;
}

void NetherlandVoicePrompter::AddFollowRoadPhrases(int* ids, int subCode, const GuidanceNotice&) {
  int i = PutPhrase(ids, 0, kFollowRoad);
  const int km = FollowRoadKilometres(subCode);
  if (km > 0) {
    i = PutPhrase(ids, PutPhrase(ids, i, 81 + km), kKilometre);  // 82 "1" to 90 "9"
  } else if (subCode == 34 || subCode == 53) {
    i = PutPhrase(ids, i, kVeryLong);
  }
  // The verb closes every variant: 3 km gives 65, 84, 80, 66, the very long stretch 65, 77, 66,
  // and any other sub-code 65, 66.
  PutPhrase(ids, i, kFollow);
}

int NetherlandVoicePrompter::AddDistance(int* ids, int index, int subCode) {
  const int row = MetreRow(subCode);
  // The number row comes first and the unit second, so this must be tried before the shared German
  // distance phrases.
  if (row >= 0) return PutPhrase(ids, PutPhrase(ids, index, row), kMetres);
  // No "if possible" row: a manoeuvre at sub-code 51 is said without it.
  if (subCode == 51) return index;
  return AddDistancePhrases(ids, index, subCode);
}

int NetherlandVoicePrompter::AddRoundabout(int* ids, int index, int kind) {
  index = PutPhrase(ids, index, kRoundabout);
  if (kind >= 10 && kind <= 24) index = PutPhrase(ids, index, kind + 31);
  // The exit row ends the sentence with or without an ordinal: kind 12 gives 17, 43, 60, a kind
  // outside 10 to 24 just 17, 60.
  return PutPhrase(ids, index, kTakeExit);
}

// "Keer om indien mogelijk" says the U-turn with its condition.
int NetherlandVoicePrompter::UTurnRow(int subCode) const { return subCode == 51 ? 29 : 28; }

bool NetherlandVoicePrompter::AddMotorwayRoad(int* ids, int* index, bool changeMotorway, const char* roadNumber,
                                              const GuidanceNotice& notice) {
  PhraseTable* table = GetTable();
  // Returning before anything is written leaves both the list and *index untouched, so the caller
  // can put its fallback row in the same place.
  if (!IsSet(roadNumber) || table == nullptr) return false;
  // For a road number "A2" without signpost words this builds "naar de A2 gaan " when changing and
  // "de A2 verder volgen " when following. The index is written back only once the verb is in.
  int i = PutPhrase(ids, *index, table->AddDynamic(changeMotorway ? "naar de " : "de ", true));
  i = table->AddSignpostPhrases(ids, PutPhrase(ids, i, table->AddDynamic(roadNumber, true)), notice, nullptr);
  *index = PutPhrase(ids, i, table->AddDynamic(changeMotorway ? "gaan " : "verder volgen ", true));
  return true;
}

bool NetherlandVoicePrompter::ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                                                     std::uint8_t changeDirection, std::uint8_t changeMotorway,
                                                     const char* roadNumber, const GuidanceNotice& notice) {
  const bool leave = keepOn == 0;
  const int d = AddDistance(ids, 0, subCode);
  // Without timing words the list is still empty, and false means that the ordinary phrasing is
  // not tried either.
  if (d == 0) return false;
  // Type 1 with kind 0 goes back to the ordinary phrasing only when leaving; when staying it is
  // phrased below with kStraightOn. The list is cleared because it already holds the timing.
  if ((type == 1 && kind == 0 && leave) || (type != 1 && type != 4)) {
    ClearPhraseList(ids);
    return true;
  }
  int i = d;
  if (type == 4 && ids[d - 1] == kSoon) {
    if (leave) {
      AddTowardsStrings(ids, PutPhrase(ids, i, kLeaveMotorway), "richting ", roadNumber, notice);
    } else {
      if (!AddMotorwayRoad(ids, &i, changeMotorway != 0, roadNumber, notice)) i = PutPhrase(ids, i, kChangeMotorway);
      PutPhrase(ids, i, kChangeDirection);
    }
    return false;
  }
  if (leave) {
    i = PutPhrase(ids, i, kLeaveMotorway);
    if (type == 4) {
      // A type 4 notice names the exit in place of the road and direction, so it returns before
      // the towards strings.
      AddExitPart(ids, PutPhrase(ids, i, kThenAtOnce), kind);
      return false;
    }
    i = AddTowardsStrings(ids, i, "richting ", roadNumber, notice);
    // When leaving, only kinds 28 and 29 add a side; the wider groups of kinds below apply to
    // staying.
    if (kind == 28) PutPhrase(ids, i, kThenDriveLeft);
    if (kind == 29) PutPhrase(ids, i, kThenDriveRight);
    return false;
  }
  if (changeDirection != 0) {
    // A change of direction takes precedence: the road number is then not said at all.
    i = PutPhrase(ids, i, kChangeDirection);
  } else if (!AddMotorwayRoad(ids, &i, changeMotorway != 0, roadNumber, notice)) {
    i = PutPhrase(ids, i, kChangeMotorway);
  }
  if (type == 4) {
    AddExitPart(ids, PutPhrase(ids, i, kThereby), kind);
  } else if (kind == 0) {
    // Kinds 1, 2, 5, 6, 28 and 29 take a single lane row without kThereby; any remaining kind adds
    // nothing after the road.
    PutPhrase(ids, PutPhrase(ids, i, kThereby), kStraightOn);
  } else if (kind == 1 || kind == 2 || kind == 29) {
    PutPhrase(ids, i, kThenDriveRight);
  } else if (kind == 5 || kind == 6 || kind == 28) {
    PutPhrase(ids, i, kThenDriveLeft);
  }
  return false;
}

std::unique_ptr<char[]> NetherlandVoicePrompter::ComposeTrafficSentence(const TrafficMessage* message) const {
  // The opening is a literal instead of a table row, so this sentence does not depend on the
  // table. Dutch keeps "kilometer" unchanged after a number, so singular and plural are the same
  // word.
  static constexpr TrafficSentenceWords kWords{"Let op: De route kent verkeersproblemen!", "op de ", "kilometer ",
                                               "kilometer "};
  return ::ComposeTrafficSentence(message, eventTypes_, texts_, kWords);
}
