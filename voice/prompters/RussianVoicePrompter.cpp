/*
 * Turns a guidance notice into a list of row numbers of the Russian recordings. Announce passes
 * SayInSteps a set of functions that append rows to a WavPhraseList, so the order in which they
 * append is the order of the words. The timing comes first and later code looks back at it: the
 * row for soon or now decides the verb and can cut the sentence short. ComposeMotorwayPhrases can
 * take over a whole sentence and reports by its result whether the ordinary steps are still
 * needed. The constants must match the row order in RussianPhraseTable.cpp.
 */
#include "voice/prompters/RussianVoicePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/ManoeuvreKinds.h"
#include "voice/prompters/RussianPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPrompterMaker.h"

namespace {

// Rows of the Russian table.
constexpr int kMotorwayFirstExit = 16;  // 16 to 19 the first to fourth motorway exit
constexpr int kFirst = 24;              // 24 to 38 the first to fifteenth
constexpr int kSecondOpportunity = 40;  // 40 to 42 at the second to fourth opportunity
constexpr int kChangeMotorway = 44;
constexpr int kLeaveMotorway = 45;
constexpr int kTurnBack = 46;
constexpr int kIn = 47;
constexpr int kLeftEnd = 48;
// Plays the same file as kRightMid, row 81, but is a row of its own, used where an exit follows
// the turn.
constexpr int kRightBeforeExit = 49;
constexpr int kExit = 50;
constexpr int kNow = 51;
constexpr int kThen = 52;
constexpr int kThenAtOnce = 53;
constexpr int kForThat = 54;
constexpr int kFollowTheDirection = 55;
constexpr int kTakeTheExit = 57;
constexpr int kTakeTheExitEnd = 58;
constexpr int kTheMotorway = 59;
constexpr int kSoon = 60;
constexpr int kSoonBeforeFuture = 61;
constexpr int kWillChangeDirection = 62;
constexpr int kWill = 63;
constexpr int kDriveNow = 64;
constexpr int kOfTheRoadEnd = 65;
constexpr int kOfTheRoadMid = 66;
constexpr int kFor = 67;
constexpr int kHalf = 69;
constexpr int kLeaveRoundabout = 70;
constexpr int kInTunnel = 71;
constexpr int kStraightOn = 72;
constexpr int kChangeDirection = 73;
constexpr int kKilometres = 74;
constexpr int kKilometre = 75;
constexpr int kKeepLeft = 76;
constexpr int kMetres = 79;
constexpr int kRightMid = 81;
constexpr int kRightEnd = 82;
constexpr int kTurn = 83;
constexpr int kContinue = 84;
constexpr int kKeepRight = 85;
constexpr int kCalculated = 87;
constexpr int kCalculating = 88;
constexpr int kSharply = 89;
constexpr int kVeryLong = 90;
constexpr int kLeaveNow = 91;
constexpr int kIfPossible = 94;
constexpr int kKeepFollowing = 95;
constexpr int kWillKeepFollowing = 96;
constexpr int kArrived = 97;
constexpr int kAmbiguous = 98;
constexpr int kGuidanceEnds = 99;
constexpr int kArrowDirection = 100;
constexpr int kConfirm = 101;
constexpr int kNotDirectly = 102;
constexpr int kTheDirection = 104;
constexpr int kOneKm = 106;  // 106 to 114 one to nine kilometres
constexpr int kFollowStart = 125;
constexpr int kFollowMid = 126;
constexpr int kRouteUpdated = 127;
constexpr int kNoAlternative = 128;
constexpr int kDisruptions = 129;
constexpr int kSpeedLimit = 130;

// Kept at namespace scope because kEventTable is given only a pointer to these elements and their
// count; the array must live as long as the prompters that use it.
constexpr auto kEvents = RecordedEvents(
    {7, kGuidanceEnds, kArrowDirection}, {14, kNoAlternative},
    {kCalculating, kCalculated, kConfirm, kAmbiguous, kNotDirectly, kDisruptions, kRouteUpdated, kSpeedLimit});
constexpr EventPhrases kEventTable{kEvents.data(), kEvents.size()};

// Adds nothing for other sub-codes, so JoinFollowUp can call it without a check. Sub-code 56 adds
// rows 71 and 25, in the tunnel and the second.
void AddTunnelPhrases(WavPhraseList& list, int subCode) {
  if (subCode == 54 || subCode == 55) list.Add({kInTunnel, kFirst});
  if (subCode == 56) list.Add({kInTunnel, kFirst + 1});
  if (subCode == 57) list.Add({kInTunnel, kFirst + 2});
}

// "Soon" said before a future verb takes its other recording; sub-code 2's timing is the only row.
void SaySoonBeforeFuture(WavPhraseList& list) {
  // Emptying the whole list loses nothing here: sub-code 2 has put in just kSoon, row 60, and row
  // 61 takes its place.
  list.Clear();
  list.Add(kSoonBeforeFuture);
}

void AddFollowRoadPhrases(WavPhraseList& list, int subCode) {
  // The count is turned into a row by kOneKm + km - 1: for 3 kilometres that is 106 + 3 - 1 = 108,
  // so the list becomes 55, 66, 67, 108, 74.
  if (InRange(subCode, 3, 6) || InRange(subCode, 8, 13)) {
    list.Add({kFollowStart, kTheDirection, kOfTheRoadEnd});
  } else if (const int km = FollowRoadKilometres(subCode); km > 0) {
    // After "на протяжении" the count and the kilometres are in the genitive: one kilometre in the
    // singular, more in the plural.
    list.Add({kFollowTheDirection, kOfTheRoadMid, kFor, kOneKm + km - 1, km == 1 ? kKilometre : kKilometres});
  } else if (subCode == 34 || subCode == 53) {
    list.Add({kVeryLong, kFollowMid, kTheDirection, kOfTheRoadEnd});
  } else {
    list.Add({kFollowTheDirection, kOfTheRoadEnd});
  }
}

void AddDistancePhrases(WavPhraseList& list, const RecordedVoicePrompter::Notice& notice) {
  const int subCode = notice.subCode;
  if (subCode == 1 || subCode == 44 || subCode == 45) {
    list.Add(kNow);
  } else if (subCode == 2) {
    list.Add(kSoon);
  } else if (subCode == 51) {
    list.Add(kIfPossible);
  } else if (InRange(subCode, 54, 57)) {
    AddTunnelPhrases(list, subCode);
  } else if (InRange(subCode, 3, 6)) {
    // The distance recordings start at row 0, so sub-code 5 gives row 2, 150 metres.
    list.Add({kIn, subCode - 3, kMetres});
  } else if (InRange(subCode, 8, 14)) {
    // The second run of distances starts at row 5: sub-code 8 gives 300 metres and sub-code 14
    // gives row 11, 900 metres.
    list.Add({kIn, subCode - 8 + 5, kMetres});
  } else if (InRange(subCode, 15, 20)) {
    // Six sub-codes share row 12, the 1000 recording.
    list.Add({kIn, 12, kMetres});
  } else {
    list.Add(kIn);
  }
}

// False when the kind has no direction: the caller drops what it was building. `startIndex` is
// where the sentence of the direction begins in the announcement: a turn that opens the
// announcement and is followed by another ends with the mid-sentence form.
bool AddDirectionPhrases(WavPhraseList& list, int kind, bool followUp, int startIndex) {
  // Kinds 30 and 31 are spoken only with followUp set, as keep left and keep right; without it
  // they reach the default and return false.
  if (followUp && kind == 30) kind = 28;
  if (followUp && kind == 31) kind = 29;
  // Only the right side has two endings here; the left uses kLeftEnd in both places. Kind 2 with
  // followUp at startIndex 0 gives rows 83 and 81, otherwise 83 and 82.
  const int right = followUp && startIndex == 0 ? kRightMid : kRightEnd;
  switch (kind) {
    case 0: return list.Add(kStraightOn);
    case 1: return list.Add({kTurn, kHalf, right});
    case 2: return list.Add({kTurn, right});
    case 3: return list.Add({kSharply, kTurn, right});
    case 4: return list.Add({kSharply, kTurn, kLeftEnd});
    case 5: return list.Add({kTurn, kLeftEnd});
    case 6: return list.Add({kTurn, kHalf, kLeftEnd});
    case 7: return list.Add(kTurnBack);
    case 28: return list.Add(kKeepLeft);
    case 29: return list.Add(kKeepRight);
    default: return false;
  }
}

void AddRoundaboutPhrases(WavPhraseList& list, int kind) {
  list.Add(kLeaveRoundabout);
  // Kinds 10 to 24 stand for the first to fifteenth exit: kind 12 gives row 26, the third. Other
  // kinds say only that the roundabout is left.
  if (InRange(kind, 10, 24)) list.Add({kFirst + (kind - 10), kExit});
}

// The exit sentence of a type 4 notice off the motorway.
void AddExitPhrases(WavPhraseList& list, const RecordedVoicePrompter::Notice& notice) {
  AddDistancePhrases(list, notice);
  if (list.IsEmpty()) return;
  // The timing row is at position 0 because this sentence is started with AddDistancePhrases. An
  // early "soon" notice names just the turn and leaves the exit for a later one.
  const bool soon = list[0] == kSoon;
  list.Add({kTurn, kRightBeforeExit});
  if (soon) return;
  list.Add(kThenAtOnce);
  if (InRange(notice.kind, 10, 13)) list.Add({kTakeTheExit, kFirst + (notice.kind - 10), kTakeTheExitEnd});
  if (notice.kind == 25) list.Add(kStraightOn);
}

// The verb that the timing asks for before the direction.
void AddVerbPhrases(WavPhraseList& list, int kind) {
  // The -1 keeps an empty list from being read and equals no row number, so none of the three
  // tests below matches. Kind 7, turning back, takes no future verb.
  const int first = list.IsEmpty() ? -1 : list[0];
  if (first == kSoon && kind != 7) list.Add(kWill);
  if (first == kIn && kind == 0) list.Add(kContinue);
  if (first == kNow && kind == 0) list.Add(kDriveNow);
}

void JoinFollowUp(WavPhraseList& list, int type, int subCode) {
  // Sub-codes 44 to 46 name the second to fourth opportunity: 45 gives row 41, the third. These
  // take kThen, while other follow-ups take kThenAtOnce.
  if (type == 1 && InRange(subCode, 44, 46)) {
    list.Add({kThen, kSecondOpportunity + (subCode - 44)});
    return;
  }
  list.Add(kThenAtOnce);
  if (type == 1) AddTunnelPhrases(list, subCode);
}

// False when the notice has no motorway sentence and the ordinary steps must run.
bool ComposeMotorwayPhrases(WavPhraseList& list, const RecordedVoicePrompter::Notice& notice,
                            const RecordedVoicePrompter::MotorwaySide& side) {
  const int kind = notice.kind;
  AddDistancePhrases(list, notice);
  // Without timing phrases the main sentence stays empty; only a follow-up can be heard.
  if (list.IsEmpty()) return true;
  // Must be read before more rows are added, since it looks at the last one. It picks the future
  // wording in the branches below.
  const bool soon = list[list.GetCount() - 1] == kSoon;
  if (notice.type == 4) {
    if (soon) {
      if (!side.keepOn) {
        list.Add(kLeaveMotorway);
      } else if (side.changeDirection) {
        list.Add({kWill, kWillChangeDirection});
      } else if (!side.changeMotorway) {
        SaySoonBeforeFuture(list);
        list.Add(kWillKeepFollowing);
      } else {
        list.Add({kWill, kChangeMotorway});
      }
      return true;
    }
    // Here the exit is close: first what happens on the motorway, then how to get there. Kind 11
    // ends with row 17, the second motorway exit, and row 58.
    if (!side.keepOn) {
      list.Add({kLeaveMotorway, kThenAtOnce});
    } else if (side.changeDirection) {
      list.Add({kChangeDirection, kForThat});
    } else if (side.changeMotorway) {
      list.Add({kChangeMotorway, kForThat});
    } else {
      list.Add({kKeepFollowing, kForThat});
    }
    list.Add(kTakeTheExit);
    if (kind == 0 || kind == 25) list.Add(kStraightOn);
    if (InRange(kind, 10, 13)) list.Add({kMotorwayFirstExit + (kind - 10), kTakeTheExitEnd});
    return true;
  }
  if (notice.type != 1) return false;
  const bool lane = IsRightKind(kind) || IsLeftKind(kind);
  if (kind != 0 && !lane) return false;
  if (!side.keepOn) {
    // Driving straight on while the route leaves the motorway has no sentence here, so the
    // ordinary steps speak it.
    if (kind == 0) return false;
    if (soon) {
      list.Add({kWill, kLeaveMotorway});
    } else {
      list.Add({kLeaveNow, kTheMotorway});
    }
    return true;
  }
  if (side.changeDirection) {
    // Kind 0 keeps the present form even when the timing is "soon"; only the lane kinds switch to
    // the future.
    if (kind != 0 && soon) {
      list.Add({kWill, kWillChangeDirection});
    } else {
      list.Add(kChangeDirection);
    }
  } else if (side.changeMotorway) {
    list.Add(kChangeMotorway);
  } else if (soon) {
    SaySoonBeforeFuture(list);
    list.Add(kWillKeepFollowing);
  } else {
    list.Add(kKeepFollowing);
  }
  list.Add(kForThat);
  if (kind == 0) {
    list.Add(kStraightOn);
  } else {
    list.Add(IsRightKind(kind) ? kKeepRight : kKeepLeft);
  }
  return true;
}

// AddFollowRoadPhrases is handed over as a function pointer, so its parameters must keep the form
// that EndOfRoute declares.
constexpr RecordedVoicePrompter::EndOfRoute kEndOfRoute{
    kArrived, {kNotDirectly, kGuidanceEnds}, true, AddFollowRoadPhrases};

}  // namespace

RussianVoicePrompter::RussianVoicePrompter()
    : RecordedVoicePrompter(RussianPhraseTable::Rows(), kEventTable, kEndOfRoute, true) {}

VoicePrompterMaker RussianVoicePrompter::Maker() { return WavPrompterMaker<RussianVoicePrompter>(); }

void RussianVoicePrompter::Announce(const Notice& notice) {
  // The steps are matched by position. AddExitPhrases and AddDistancePhrases have the same
  // signature, and so do AddRoundaboutPhrases and AddVerbPhrases, so swapping either pair still
  // compiles and speaks the wrong sentence.
  static constexpr SentenceSteps kSteps{ComposeMotorwayPhrases, AddExitPhrases,      AddDistancePhrases,
                                        AddRoundaboutPhrases,   AddVerbPhrases,      AddDirectionPhrases,
                                        JoinFollowUp};
  SayInSteps(notice, kSteps);
}
