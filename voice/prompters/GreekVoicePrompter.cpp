/*
 * Turns guidance notices into Greek sentences by collecting row numbers of the Greek recordings in
 * a phrase list. Notices about the map area (type 6) are composed and played directly in Announce;
 * the others go to SayComposed, which receives the functions here as the steps for motorway, exit,
 * distance, roundabout and direction. A second manoeuvre is built separately and appended behind
 * its own opening words. The functions keep no state between calls: what they pass on is the list
 * itself, and the order in which they add to it is the order of the words.
 */
#include "voice/prompters/GreekVoicePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/GreekPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPrompterMaker.h"

namespace {

// Rows of the Greek table.
constexpr int kInTunnelStart = 10;
constexpr int kAfterTunnelStart = 11;
constexpr int kMetres = 12;
constexpr int kNow = 15;
constexpr int kInRoundabout = 17;
constexpr int kKilometre = 18;
constexpr int kKilometres = 19;
constexpr int kRight = 20;
constexpr int kHalfRight = 21;
constexpr int kInTunnelMid = 22;
constexpr int kAfterTunnelMid = 23;
constexpr int kLeft = 24;
constexpr int kHalfLeft = 25;
constexpr int kSharp = 26;
constexpr int kTurnBack = 28;
constexpr int kIfPossible = 29;
constexpr int kDrive = 31;
constexpr int kStraightOn = 32;
constexpr int kForThat = 33;
constexpr int kChangeMotorway = 34;
constexpr int kMotorwayMid = 37;
constexpr int kLeave = 38;
constexpr int kMotorwayEnd = 39;
constexpr int kFirst = 41;  // 41 to 55 the first to fifteenth
constexpr int kTheSecond = 56;
constexpr int kTheThird = 57;
constexpr int kTurn = 58;
constexpr int kTakeExit = 60;
constexpr int kThenAtOnce = 63;
constexpr int kSoon = 64;
constexpr int kCourseOfRoadEnd = 65;
constexpr int kFollow = 66;
constexpr int kKeep = 67;
constexpr int kCourseOfRoadMid = 68;
constexpr int kSpeedLimit = 69;
constexpr int kArrived = 72;
constexpr int kNotDirectly = 73;
constexpr int kGuidanceEnds = 74;
constexpr int kYouAreLeaving = 75;
constexpr int kLoadedMap = 76;
constexpr int kVeryLong = 77;
constexpr int kChange = 78;
constexpr int kDirection = 79;
constexpr int kOfTravel = 80;
constexpr int kAfterRoundabout = 81;  // names no recording
constexpr int kForOne = 82;           // 82 to 90 for one to nine
constexpr int kKeepFollowing = 91;
constexpr int kDirectionOfArrow = 92;
constexpr int kConfirm = 93;
constexpr int kAmbiguous = 94;
constexpr int kCalculated = 95;
constexpr int kCalculating = 96;
constexpr int kLeftMap = 97;
constexpr int kRouteUpdated = 98;
constexpr int kDisruptions = 99;
constexpr int kNoAlternative = 100;

constexpr auto kEvents = RecordedEvents(
    {7, kGuidanceEnds, kDirectionOfArrow}, {14, kNoAlternative},
    {kCalculating, kCalculated, kConfirm, kAmbiguous, kNotDirectly, kDisruptions, kRouteUpdated, kSpeedLimit});
// Holds a pointer into kEvents and its length, so kEvents has to stay an object with static
// lifetime and cannot become a temporary.
constexpr EventPhrases kEventTable{kEvents.data(), kEvents.size()};

// Both ends belong to the range.
bool In(int value, int first, int last) { return value >= first && value <= last; }

void AddFollowRoadPhrases(WavPhraseList& list, int subCode) {
  if (In(subCode, 4, 6) || In(subCode, 8, 13)) {
    list.Add({kFollow, kCourseOfRoadEnd});
  } else if (const int km = FollowRoadKilometres(subCode); km > 0) {
    // The rows run from one to nine kilometres, so three gives row 82 + 3 - 1 = 84 with the
    // plural, and one gives row 82 with the singular. The count must not exceed 9, since 10 would
    // reach row 91, which is another phrase.
    list.Add({kFollow, kCourseOfRoadMid, kForOne + km - 1, km == 1 ? kKilometre : kKilometres});
  } else if (subCode == 34 || subCode == 53) {
    list.Add({kFollow, kCourseOfRoadMid, kVeryLong});
  } else {
    list.Add({kFollow, kCourseOfRoadMid});
  }
}

// The verb and direction of a kind with the ordinal word of the second or third road placed
// inside (ordinal -1: none); false for a kind that has none.
bool AddDirectionPhrases(WavPhraseList& list, int kind, int ordinal) {
  WavPhraseList phrases;
  // The word order is verb, ordinal, side: kind 2 with the second road gives rows 58, 56, 20.
  // Kinds that pass -1 as the verb keep their whole phrase in the side part, so an ordinal comes
  // before it.
  const auto add = [&phrases, ordinal](int verb, std::initializer_list<int> side) {
    if (verb >= 0) phrases.Add(verb);
    if (ordinal >= 0) phrases.Add(ordinal);
    phrases.Add(side);
  };
  switch (kind) {
    case 0: add(-1, {kDrive, kStraightOn}); break;
    case 1: add(kTurn, {kHalfRight}); break;
    case 2: add(kTurn, {kRight}); break;
    case 3: add(kTurn, {kSharp, kRight}); break;
    case 4: add(kTurn, {kSharp, kLeft}); break;
    case 5: add(kTurn, {kLeft}); break;
    case 6: add(kTurn, {kHalfLeft}); break;
    case 7: add(-1, {kTurnBack}); break;
    case 28: add(kKeep, {kLeft}); break;
    case 29: add(kKeep, {kRight}); break;
    // Leaves before the append, so the caller's list is unchanged for a kind without a direction.
    default: return false;
  }
  list.Append(phrases);
  return true;
}

// Kinds 10 to 24 map onto rows 41 to 55, so kind 12 gives row 43, the third. Other kinds give -1,
// and the callers then leave the ordinal out.
int ExitOrdinal(int kind) { return In(kind, 10, 24) ? kFirst + (kind - 10) : -1; }

constexpr RecordedVoicePrompter::EndOfRoute kEndOfRoute{
    kArrived, {kNotDirectly, kGuidanceEnds}, false, AddFollowRoadPhrases};

// Sub-codes without a branch, such as 0 or 7, add nothing. ComposeMotorwayPhrases depends on this
// to recognise a notice without a timing.
void AddDistancePhrases(WavPhraseList& list, int subCode) {
  if (subCode == 1 || subCode == 44 || subCode == 45) {
    list.Add(kNow);
  } else if (subCode == 2) {
    list.Add(kSoon);
  } else if (In(subCode, 3, 6)) {
    // Sub-code 5 gives row 2, the recording for 150 metres.
    list.Add({subCode - 3, kMetres});  // rows 0 to 3: in 50 to 200 metres
  } else if (In(subCode, 8, 11)) {
    list.Add({4 + (subCode - 8), kMetres});  // rows 4 to 7: in 300 to 600 metres
  } else if (In(subCode, 12, 13)) {
    list.Add({8, kMetres});
  } else if (In(subCode, 14, 18) || subCode == 20) {
    list.Add({9, kMetres});
  } else if (subCode == 51) {
    list.Add(kIfPossible);
  } else if (subCode == 52) {
    list.Add(kAfterRoundabout);
  } else if (In(subCode, 54, 57)) {
    list.Add(kInTunnelStart);
  } else if (subCode == 58) {
    list.Add(kAfterTunnelStart);
  }
}

// Adds the distance itself, so it must not be added beforehand. Sub-code 5 with kind 12 gives rows
// 2, 12, 17, 60, 43.
void AddRoundaboutPhrases(WavPhraseList& list, int subCode, int kind) {
  AddDistancePhrases(list, subCode);
  list.Add({kInRoundabout, kTakeExit});
  if (const int ordinal = ExitOrdinal(kind); ordinal >= 0) list.Add(ordinal);
}

void AddExitPhrases(WavPhraseList& list, int subCode, int kind) {
  AddTurnThenExit(list, subCode, kind, {{kRight, kTurn}, kThenAtOnce, kFirst, kTakeExit, kStraightOn});
}

// True means the list is final, even if empty; false comes with a cleared list, ready for another
// phrasing. This is the reverse of the answer described for the German prompter's method. The list
// must arrive empty, or the check for a missing timing below would not work.
bool ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                            bool changeDirection, bool changeMotorway) {
  AddDistancePhrases(list, subCode);
  // Without a timing the motorway notice has no main sentence at all.
  if (list.IsEmpty()) return true;
  const int follow = changeMotorway ? kChangeMotorway : kKeepFollowing;
  if (type == 1) {
    if (kind == 0 && !keepOn) {
      list.Clear();
      return false;
    }
    if (!keepOn) {
      list.Add({kLeave, kMotorwayEnd});
      return true;
    }
    // A change of direction takes precedence over a change of motorway. With sub-code 5, kind 2,
    // and only keepOn and changeMotorway set, the whole sentence is rows 2, 12, 34, 37, 33, 67,
    // 20.
    if (changeDirection) {
      list.Add({kChange, kDirection, kOfTravel});
    } else {
      list.Add({follow, kMotorwayMid});
    }
    list.Add(kForThat);
    if (kind == 0) {
      list.Add({kDrive, kStraightOn});
    } else if (kind == 1 || kind == 2 || kind == 29) {
      list.Add({kKeep, kRight});
    } else if (kind == 5 || kind == 6 || kind == 28) {
      list.Add({kKeep, kLeft});
    }
    return true;
  }
  // Has to stand before the general type 4 branch, which would also match. The early notice ends
  // after the motorway part and gives no instruction on how to drive.
  if (type == 4 && subCode == 2) {
    if (!keepOn) {
      list.Add({kLeave, kMotorwayEnd});
    } else if (changeDirection) {
      list.Add({kChange, kDirection, kOfTravel});
    } else {
      list.Add({follow, kMotorwayEnd});
    }
    return true;
  }
  if (type == 4) {
    if (!keepOn) {
      list.Add({kLeave, kMotorwayMid});
    } else if (changeDirection) {
      list.Add({kChange, kDirection, kOfTravel});
    } else {
      list.Add({follow, kMotorwayMid});
    }
    list.Add(kForThat);
    if (kind == 0 || kind == 25) {
      list.Add({kDrive, kStraightOn});
    } else if (In(kind, 10, 13)) {
      // Kind 11 gives rows 60 and 42, the second exit.
      list.Add({kTakeExit, kFirst + (kind - 10)});
    }
    return true;
  }
  // Removes the distance added at the top, so that it does not remain in front of another
  // phrasing.
  list.Clear();
  return false;
}

void AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp) {
  const int type = static_cast<std::int16_t>(followUp.GetType());
  // The narrowing to a signed byte turns 255 into -1, which matches no direction and no exit.
  int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int subCode = followUp.GetSubCode();
  if (type == 4) return;
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  phrases.Add(kThenAtOnce);
  if (type == 1) {
    if (In(subCode, 54, 57)) phrases.Add(kInTunnelMid);
    if (subCode == 58) phrases.Add(kAfterTunnelMid);
    // Sub-codes 44 and 56 select the second road, 45 and 57 the third. For sub-code 56 with kind 1
    // the follow-up becomes rows 63, 22, 58, 56, 21.
    const int ordinal = subCode == 44 || subCode == 56 ? kTheSecond : subCode == 45 || subCode == 57 ? kTheThird : -1;
    // AddDirectionPhrases has no case for kinds 30 and 31, so they are spoken as keep left and
    // keep right. Without this step such a follow-up would be dropped.
    if (kind == 30) kind = 28;
    if (kind == 31) kind = 29;
    // Returning here also discards the opening words already collected, so they are not left
    // without a manoeuvre.
    if (!AddDirectionPhrases(phrases, kind, ordinal)) return;
  } else if (type == 2 || type == 3) {
    phrases.Add({kInRoundabout, kTakeExit});
    if (const int ordinal = ExitOrdinal(kind); ordinal >= 0) phrases.Add(ordinal);
  }
  list.Append(phrases);
}

// The direction, with the ordinal of the second or third road in a tunnel.
bool AddDirectionStep(WavPhraseList& list, int subCode, int kind) {
  return AddDirectionPhrases(list, kind, subCode == 56 ? kTheSecond : subCode == 57 ? kTheThird : -1);
}

}  // namespace

GreekVoicePrompter::GreekVoicePrompter() : RecordedVoicePrompter(GreekPhraseTable::Rows(), kEventTable, kEndOfRoute) {}

VoicePrompterMaker GreekVoicePrompter::Maker() { return WavPrompterMaker<GreekVoicePrompter>(); }

void GreekVoicePrompter::Announce(const Notice& notice) {
  // Handled before the composed steps because these sentences have no distance or direction. The
  // three sub-codes exclude one another, so at most one sentence enters the list.
  if (notice.type == 6) {
    WavPhraseList list;
    if (notice.subCode == 1) list.Add({kYouAreLeaving, kNow, kLoadedMap});
    if (notice.subCode == 2) list.Add({kYouAreLeaving, kSoon, kLoadedMap});
    if (notice.subCode == 59) list.Add(kLeftMap);
    Play(list);
    return;
  }
  // The entries are matched by position, so their order must follow the fields of ComposedSteps.
  static constexpr ComposedSteps kSteps{ComposeMotorwayPhrases, AddExitPhrases,   AddDistancePhrases,
                                        AddRoundaboutPhrases,   AddDirectionStep, false};
  SayComposed(notice, kSteps);
}

// The main notice is left unnamed because the follow-up's wording depends only on its own type,
// kind and sub-code.
void GreekVoicePrompter::AddFollowUp(WavPhraseList& list, const Notice&, const GuidanceNotice& followUp) const {
  AddFollowUpPhrases(list, followUp);
}
