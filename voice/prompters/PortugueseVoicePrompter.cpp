/*
 * Turns guidance notices into sequences of Portuguese recordings by choosing table rows and adding
 * them to a phrase list in speaking order. The base class filters events and the end of the route
 * through the constant tables given to the constructor, then calls Announce for the rest. Announce
 * handles type 6 itself and passes other notices to SayComposed, which calls the step functions of
 * this grammar and finally AddFollowUp. The steps share no state but the list, so what one step
 * leaves in it decides what the next may add.
 */
#include "voice/prompters/PortugueseVoicePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/PortuguesePhraseTable.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPrompterMaker.h"

namespace {

// Rows of the Portuguese table.
constexpr int kInTunnel = 10;
constexpr int kAfterTunnel = 11;
constexpr int kNow = 15;
constexpr int kAtRoundabout = 17;
constexpr int kTurnRight = 20;
constexpr int kSlightlyRight = 21;
constexpr int kSharplyRight = 22;
constexpr int kTurnLeft = 24;
constexpr int kSlightlyLeft = 25;
constexpr int kSharplyLeft = 26;
constexpr int kUTurn = 28;
constexpr int kIfPossible = 29;
constexpr int kStraightOn = 32;
constexpr int kForThat = 33;
constexpr int kChangeMotorway = 34;
constexpr int kChangeDirection = 35;
constexpr int kLeaveMotorway = 38;
constexpr int kFirst = 41;  // 41 to 55 the first to fifteenth
// The second and third road, apart from ordinals 42 and 43 that are reached by counting from
// kFirst. They are spoken with a side, as in rows 56 and 100 for the second road to the right.
constexpr int kSecond = 56;
constexpr int kThird = 57;
constexpr int kTurn = 58;
constexpr int kExit = 60;
constexpr int kAndThen = 63;
constexpr int kNext = 64;
constexpr int kFollowRoadFor = 65;
constexpr int kFollowRoad = 66;
constexpr int kKeepRight = 68;
constexpr int kKeepLeft = 69;
constexpr int kArrived = 72;
constexpr int kNotDirectly = 73;
constexpr int kGuidanceEnds = 74;
constexpr int kLoadedMap = 76;
constexpr int kLongTime = 77;
constexpr int kSpeedLimit = 79;
constexpr int kAfterRoundabout = 81;
constexpr int kOne = 82;  // 82 "one kilometre", 83 to 90 two to nine
constexpr int kKeepFollowing = 91;
constexpr int kDirectionOfArrow = 92;
constexpr int kConfirm = 93;
constexpr int kAmbiguous = 94;
constexpr int kCalculated = 95;
constexpr int kCalculating = 96;
constexpr int kLeftMap = 97;
constexpr int kPause = 98;
constexpr int kToTheLeft = 99;
constexpr int kToTheRight = 100;
constexpr int kKilometres = 101;
constexpr int kMetres = 102;
constexpr int kTurnAtRoundabout = 103;
constexpr int kRouteUpdated = 104;
constexpr int kDisruptions = 105;

// Type 7 puts its two rows into one list, while the true in type 14 makes each of its rows play as
// a closed announcement of its own. The eight rows in the last braces are matched by position to
// OneRowEvents, so swapping two of them compiles and plays the wrong recording.
constexpr auto kEvents = RecordedEvents(
    {7, kGuidanceEnds, kDirectionOfArrow}, {14, kCalculated, kDisruptions, true},
    {kCalculating, kCalculated, kConfirm, kAmbiguous, kNotDirectly, kDisruptions, kRouteUpdated, kSpeedLimit});
// Points into kEvents, and the base class keeps a reference to this object, so both need static
// storage.
constexpr EventPhrases kEventTable{kEvents.data(), kEvents.size()};

// Both ends count as inside the range.
bool In(int value, int first, int last) { return value >= first && value <= last; }

void AddFollowRoadPhrases(WavPhraseList& list, int subCode) {
  if (const int km = FollowRoadKilometres(subCode); km == 1) {
    // Row 82's recording says "one kilometre" in the singular: the plural row after it would be wrong.
    list.Add({kFollowRoadFor, kOne});
  } else if (km > 1) {
    // Counts up from row 82: 3 kilometres give 82 + 3 - 1 = row 84, then the plural unit. The
    // number rows stop at 90, so km must not exceed 9; 10 would land on row 91, a different
    // phrase.
    list.Add({kFollowRoadFor, kOne + km - 1, kKilometres});
  } else if (subCode == 34 || subCode == 53) {
    list.Add({kFollowRoadFor, kLongTime});
  } else {
    list.Add(kFollowRoad);
  }
}

// The one recording of verb and direction of a kind; -1 for a kind that has none.
int DirectionRow(int kind) {
  // The right turns run from slight to sharp, but the left turns run from sharp back to slight, so
  // kinds and rows cannot be converted by adding an offset.
  switch (kind) {
    case 0: return kStraightOn;
    case 1: return kSlightlyRight;
    case 2: return kTurnRight;
    case 3: return kSharplyRight;
    case 4: return kSharplyLeft;
    case 5: return kTurnLeft;
    case 6: return kSlightlyLeft;
    case 7: return kUTurn;
    case 28: return kKeepLeft;
    case 29: return kKeepRight;
    default: return -1;
  }
}

// After the second or third road only the side is said: to the right for a right turn, to the
// left for a left turn.
void AddRoadSide(WavPhraseList& list, int kind) {
  if (kind == 2) list.Add(kToTheRight);
  if (kind == 5) list.Add(kToTheLeft);
}

// The false lets a kind 27 notice go on to Announce after its two rows have been played. The base
// class keeps a reference to this object, so it must stay static.
constexpr RecordedVoicePrompter::EndOfRoute kEndOfRoute{
    kArrived, {kNotDirectly, kGuidanceEnds}, false, AddFollowRoadPhrases};

// Adds the timing that opens a sentence. A sub-code without a branch, such as 7 or 19, adds
// nothing, and ComposeMotorwayPhrases and SayComposed test for that with IsEmpty. Sub-code 9 gives
// row 4 + 1 = 5, then the unit and the pause.
void AddDistancePhrases(WavPhraseList& list, int subCode) {
  if (subCode == 1) {
    list.Add({kNow, kPause});
  } else if (subCode == 2) {
    list.Add({kNext, kPause});
  } else if (In(subCode, 3, 6)) {
    list.Add({subCode - 3, kMetres, kPause});  // rows 0 to 3: 50 to 200 metres
  } else if (In(subCode, 8, 11)) {
    list.Add({4 + (subCode - 8), kMetres, kPause});  // rows 4 to 7: 300 to 600 metres
  } else if (In(subCode, 12, 13)) {
    list.Add({8, kMetres, kPause});
  } else if (In(subCode, 14, 18) || subCode == 20) {
    list.Add({9, kMetres, kPause});
  } else if (subCode == 44 || subCode == 45) {
    list.Add(kNow);
  } else if (subCode == 51) {
    list.Add({kIfPossible, kPause});
  } else if (subCode == 52) {
    list.Add({kAfterRoundabout, kPause});
  } else if (subCode == 54 || subCode == 55) {
    list.Add({kInTunnel, kPause});
  } else if (subCode == 56) {
    list.Add({kInTunnel, kSecond, kPause});
  } else if (subCode == 57) {
    list.Add({kInTunnel, kThird, kPause});
  } else if (subCode == 58) {
    list.Add({kAfterTunnel, kPause});
  }
}

// Adds the distance itself, so the caller must pass an empty list or the timing is spoken twice.
void AddRoundaboutPhrases(WavPhraseList& list, int subCode, int kind) {
  AddDistancePhrases(list, subCode);
  list.Add({kAtRoundabout, kTurnAtRoundabout});
  // Kind 12 gives 41 + 2 = row 43, the third exit; kinds 10 to 24 exactly cover rows 41 to 55.
  // Other kinds leave the exit unnamed.
  if (In(kind, 10, 24)) list.Add({kFirst + (kind - 10), kExit});
}

void AddExitPhrases(WavPhraseList& list, int subCode, int kind) {
  AddTurnThenExit(list, subCode, kind, {{kTurnRight, kTurn}, kAndThen, kFirst, kExit, kStraightOn});
}

// Returns true when the sentence is finished, even if it is empty, and false to hand the notice
// back to the ordinary steps. Each false return clears the list first, because SayComposed does
// not, and the ordinary steps add the distance again.
bool ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                            bool changeDirection, bool changeMotorway) {
  AddDistancePhrases(list, subCode);
  // Without a timing the motorway notice has no main sentence at all.
  if (list.IsEmpty()) return true;
  // A change of direction wins over a change of motorway when both flags are set.
  const int follow = changeDirection ? kChangeDirection : changeMotorway ? kChangeMotorway : kKeepFollowing;
  if (type == 1) {
    // Straight on without staying on the motorway is no motorway manoeuvre here; the ordinary
    // sentence says the distance and straight on.
    if (kind == 0 && !keepOn) {
      list.Clear();
      return false;
    }
    if (kind == 0) {
      list.Add({follow, kForThat, kStraightOn});
    } else if (!keepOn) {
      list.Add(kLeaveMotorway);
      if (kind == 28) list.Add({kForThat, kKeepLeft});
      if (kind == 29) list.Add({kForThat, kKeepRight});
    } else {
      list.Add({follow, kForThat});
      if (kind == 1 || kind == 2 || kind == 29) list.Add(kKeepRight);
      if (kind == 5 || kind == 6 || kind == 28) list.Add(kKeepLeft);
    }
    return true;
  }
  if (type == 4) {
    // With sub-code 2 the exit is too near for details, so only the motorway instruction follows
    // the timing.
    if (subCode == 2) {
      list.Add(keepOn ? follow : kLeaveMotorway);
      return true;
    }
    if (keepOn) {
      list.Add({follow, kForThat});
    } else {
      list.Add({kLeaveMotorway, kAndThen});
    }
    if (kind == 0 || kind == 25) {
      list.Add(kStraightOn);
    } else if (In(kind, 10, 13)) {
      // After a distance in metres this makes the longest main sentence, 3 + 2 + 3 = 8 rows, still
      // within the ten that leave room for a follow-up.
      list.Add({kTurnAtRoundabout, kFirst + (kind - 10), kExit});
    }
    return true;
  }
  list.Clear();
  return false;
}

// Narrows type and kind to the same signed widths as Generate, so the kind numbers compare alike
// in main and follow-up sentences.
void AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp) {
  const int type = static_cast<std::int16_t>(followUp.GetType());
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int subCode = followUp.GetSubCode();
  if (type == 4) return;
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  phrases.Add(kAndThen);
  if (type == 1) {
    // Keeping to a side of a forked road is said as keeping to that side.
    const int direction = kind == 30 ? kKeepLeft : kind == 31 ? kKeepRight : DirectionRow(kind);
    if (subCode == 44 || subCode == 45) {
      phrases.Add(subCode == 44 ? kSecond : kThird);
      AddRoadSide(phrases, kind);
    } else if (subCode == 56 || subCode == 57) {
      phrases.Add({kInTunnel, kTurnAtRoundabout, subCode == 56 ? kSecond : kThird});
      AddRoadSide(phrases, kind);
    } else if (subCode != 58) {
      // Returning before Append also discards the joining row, so the announcement does not end on
      // a dangling "and then".
      if (direction < 0) return;
      if (subCode == 54 || subCode == 55) phrases.Add(kInTunnel);
      phrases.Add(direction);
    }
  } else if (type == 2 || type == 3) {
    phrases.Add({kAtRoundabout, kTurnAtRoundabout});
    if (In(kind, 10, 24)) phrases.Add({kFirst + (kind - 10), kExit});
  }
  list.Append(phrases);
}

// The side of the road in a tunnel, else the direction; false for a kind without one.
bool AddDirectionStep(WavPhraseList& list, int subCode, int kind) {
  // The distance step has already named the second or third road, so only the side is missing:
  // sub-code 56 with kind 2 gives rows 10, 56, 98 and 100.
  if (subCode == 56 || subCode == 57) {
    AddRoadSide(list, kind);
    return true;
  }
  const int direction = DirectionRow(kind);
  if (direction < 0) return false;
  list.Add(direction);
  return true;
}

}  // namespace

PortugueseVoicePrompter::PortugueseVoicePrompter()
    : RecordedVoicePrompter(PortuguesePhraseTable::Rows(), kEventTable, kEndOfRoute) {}

VoicePrompterMaker PortugueseVoicePrompter::Maker() { return WavPrompterMaker<PortugueseVoicePrompter>(); }

// Type 6 is caught first because its sub-codes choose map phrases here, not distances. Other
// sub-codes of type 6 leave the list empty.
void PortugueseVoicePrompter::Announce(const Notice& notice) {
  if (notice.type == 6) {
    WavPhraseList list;
    if (notice.subCode == 1) list.Add({kNow, kLoadedMap});
    if (notice.subCode == 2) list.Add({kNext, kLoadedMap});
    if (notice.subCode == 59) list.Add(kLeftMap);
    Play(list);
    return;
  }
  // The final false means that a kind without a direction loses only its main sentence; a
  // follow-up can still be spoken.
  static constexpr ComposedSteps kSteps{ComposeMotorwayPhrases, AddExitPhrases,   AddDistancePhrases,
                                        AddRoundaboutPhrases,   AddDirectionStep, false};
  SayComposed(notice, kSteps);
}

// Reached through PlayWithFollowUp, which has already checked that a follow-up exists and that the
// list has room.
void PortugueseVoicePrompter::AddFollowUp(WavPhraseList& list, const Notice&, const GuidanceNotice& followUp) const {
  AddFollowUpPhrases(list, followUp);
}
