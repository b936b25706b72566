/*
 * Turns a notice into a list of row numbers of the Turkish table, with the distance or the moment
 * first, then the direction and its verb. Announce hands the base class a set of step functions
 * that write into a phrase list. The steps read that list as well: empty after the distance step,
 * it means that the notice has no timing words, and a first entry of kSoon selects the shorter
 * motorway and exit sentences. Most phrase numbers are constants; ordinals, metres and kilometres
 * are computed from the first row of their run.
 */
#include "voice/prompters/TurkishVoicePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/ManoeuvreKinds.h"
#include "voice/prompters/TurkishPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPrompterMaker.h"

namespace {

// Rows of the Turkish table.
constexpr int kFirst = 16;  // 16 to 30 the first to fifteenth
constexpr int kTurnMid = 32;
constexpr int kLeaveMotorway = 33;
constexpr int kTurnBack = 34;
constexpr int kPlease = 35;
constexpr int kWithin = 36;
constexpr int kLeft = 37;
constexpr int kRight = 38;
constexpr int kNow = 39;
constexpr int kAfterThat = 40;
constexpr int kRightAfterThat = 41;
constexpr int kForThat = 42;
constexpr int kFollowTheRoad = 43;
constexpr int kTheMotorway = 44;
constexpr int kSoon = 45;
constexpr int kDirectionOfTravel = 46;
constexpr int kHalf = 47;
constexpr int kAtRoundabout = 48;
constexpr int kOfTheTunnel = 49;
constexpr int kStraight = 50;
constexpr int kKilometres = 51;
constexpr int kOnTheLeft = 52;
constexpr int kMetres = 53;
constexpr int kTurnEnd = 54;
constexpr int kDrive = 55;
constexpr int kOnTheRight = 56;
constexpr int kCalculated = 57;
constexpr int kCalculating = 58;
constexpr int kSharp = 59;
constexpr int kVeryLong = 60;
constexpr int kIfPossible = 63;
constexpr int kArrived = 64;
constexpr int kAmbiguous = 65;
constexpr int kGuidanceEnds = 66;
constexpr int kArrowDirection = 67;
constexpr int kConfirm = 68;
constexpr int kNoRecording = 69;  // the bare folder: the destination is not directly reachable
constexpr int kOneKm = 70;        // 70 to 78 one to nine kilometres
constexpr int kFollow = 89;
constexpr int kChangeMid = 90;
constexpr int kChangeEnd = 91;
constexpr int kKeepFollowingMotorway = 92;
constexpr int kKeep = 95;
constexpr int kTakeTheExit = 96;
constexpr int kRouteUpdated = 97;
constexpr int kNoAlternative = 98;
constexpr int kDisruptions = 99;
constexpr int kSpeedLimit = 100;

// kEventTable takes the address of this array, so the array needs static storage, which namespace
// scope gives it.
constexpr auto kEvents = RecordedEvents(
    {7, kGuidanceEnds, kArrowDirection}, {14, kNoAlternative},
    {kCalculating, kCalculated, kConfirm, kAmbiguous, kNoRecording, kDisruptions, kRouteUpdated, kSpeedLimit});
constexpr EventPhrases kEventTable{kEvents.data(), kEvents.size()};

// Codes 54 and 55 both say the first tunnel, 56 the second and 57 the third; other codes add
// nothing.
void AddTunnelPhrases(WavPhraseList& list, int subCode) {
  if (subCode == 54 || subCode == 55) list.Add({kOfTheTunnel, kWithin, kFirst});
  if (subCode == 56) list.Add({kOfTheTunnel, kWithin, kFirst + 1});
  if (subCode == 57) list.Add({kOfTheTunnel, kWithin, kFirst + 2});
}

// What a type 4 notice takes after its verb: straight on, or the numbered exit.
void AddExitTail(WavPhraseList& list, int kind) {
  if (kind == 0 || kind == 25) list.Add({kStraight, kDrive});
  // Kind 11 gives row 17, the second, and then the exit words; kind 14 adds nothing.
  if (InRange(kind, 10, 13)) list.Add({kFirst + (kind - 10), kTakeTheExit});
}

void AddFollowRoadPhrases(WavPhraseList& list, int subCode) {
  if (InRange(subCode, 3, 6) || InRange(subCode, 8, 13)) {
    list.Add({kFollowTheRoad, kFollow});
  } else if (const int km = FollowRoadKilometres(subCode); km > 0) {
    // Three kilometres give row 72. The kilometre recordings end at row 88, so a count above 19
    // would run into other phrases.
    list.Add({kFollowTheRoad, kOneKm + km - 1, kKilometres, kFollow});
  } else if (subCode == 34 || subCode == 53) {
    list.Add({kFollowTheRoad, kVeryLong, kFollow});
  } else {
    list.Add(kFollowTheRoad);
  }
}

// Codes outside the branches, 7 for example, leave the list as it was; the motorway and exit steps
// test for that.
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
    list.Add({subCode - 3, kMetres, kWithin});
  } else if (InRange(subCode, 8, 14)) {
    // Code 8 gives row 5, 300, and code 14 gives row 11, 900. Row 4, 250, is not reached from
    // here.
    list.Add({subCode - 8 + 5, kMetres, kWithin});
  } else if (InRange(subCode, 15, 20)) {
    list.Add({12, kMetres, kWithin});
  }
}

// False when the kind has no direction. `startIndex` is where the sentence of the direction begins
// in the announcement: a turn that opens the announcement and is followed by another ends with the
// mid-sentence form.
bool AddDirectionPhrases(WavPhraseList& list, int kind, bool followUp, int startIndex) {
  // With a follow-up, kinds 30 and 31 are spoken as 28 and 29; without one they reach the default
  // and answer false.
  if (followUp && kind == 30) kind = 28;
  if (followUp && kind == 31) kind = 29;
  // Kind 2 gives 38, 32 when a follow-up comes and the start index is 0; with a later start or no
  // follow-up it gives 38, 54.
  const int turn = followUp && startIndex == 0 ? kTurnMid : kTurnEnd;
  switch (kind) {
    case 0: return list.Add({kStraight, kDrive});
    case 1: return list.Add({kHalf, kRight, turn});
    case 2: return list.Add({kRight, turn});
    case 3: return list.Add({kRight, kSharp, turn});
    case 4: return list.Add({kLeft, kSharp, turn});
    case 5: return list.Add({kLeft, turn});
    case 6: return list.Add({kHalf, kLeft, turn});
    case 7: return list.Add({kPlease, kTurnBack});
    case 28: return list.Add(kOnTheLeft);
    case 29: return list.Add({kOnTheRight, kKeep});
    default: return false;
  }
}

void AddRoundaboutPhrases(WavPhraseList& list, int kind) {
  list.Add(kAtRoundabout);
  // Kinds 10 to 24 map to rows 16 to 30; for other kinds the exit words come without a number.
  if (InRange(kind, 10, 24)) list.Add(kFirst + (kind - 10));
  list.Add(kTakeTheExit);
}

// The exit sentence of a type 4 notice off the motorway.
void AddExitPhrases(WavPhraseList& list, const RecordedVoicePrompter::Notice& notice) {
  AddDistancePhrases(list, notice);
  if (list.IsEmpty()) return;
  // The distance step adds kSoon alone, so the first entry is enough to recognise it, provided
  // that the list was empty on entry. Reading that entry needs the empty test before it.
  const bool soon = list[0] == kSoon;
  list.Add({kTurnMid, kRight});
  if (soon) return;
  list.Add(kRightAfterThat);
  AddExitTail(list, notice.kind);
}

// False when the notice has no motorway sentence and the ordinary steps must run.
bool ComposeMotorwayPhrases(WavPhraseList& list, const RecordedVoicePrompter::Notice& notice,
                            const RecordedVoicePrompter::MotorwaySide& side) {
  const int kind = notice.kind;
  AddDistancePhrases(list, notice);
  // Without timing phrases the main sentence stays empty; only a follow-up can be heard.
  if (list.IsEmpty()) return true;
  if (notice.type == 4) {
    if (list[0] == kSoon) {
      if (!side.keepOn) {
        list.Add(kLeaveMotorway);
      } else if (side.changeDirection || side.changeMotorway) {
        list.Add({side.changeDirection ? kDirectionOfTravel : kTheMotorway, kChangeEnd});
      } else {
        list.Add(kFollow);
      }
      return true;
    }
    if (!side.keepOn) {
      list.Add({kLeaveMotorway, kRightAfterThat});
    } else if (side.changeDirection) {
      list.Add({kDirectionOfTravel, kChangeMid, kForThat});
    } else if (side.changeMotorway) {
      list.Add({kChangeEnd, kForThat});
    } else {
      list.Add({kFollow, kForThat});
    }
    AddExitTail(list, kind);
    return true;
  }
  // From here on false can be answered with the distance phrases already in the list, so false
  // does not mean that the list is untouched.
  if (notice.type != 1) return false;
  if (kind == 0) {
    if (!side.keepOn) return false;
    // Direction of travel is tested before the motorway, so it wins when both flags are set.
    if (side.changeDirection) {
      list.Add({kDirectionOfTravel, kChangeMid, kForThat});
    } else if (side.changeMotorway) {
      list.Add({kTheMotorway, kChangeMid, kForThat});
    } else {
      list.Add({kFollow, kForThat});
    }
    list.Add({kStraight, kDrive});
    return true;
  }
  if (!IsRightKind(kind) && !IsLeftKind(kind)) return false;
  if (!side.keepOn) {
    // Code 3 with a right kind gives 0, 53, 36, 33: 50, metres, within, leave the motorway. The
    // side is not spoken.
    list.Add(kLeaveMotorway);
    return true;
  }
  if (side.changeDirection) {
    list.Add({kDirectionOfTravel, kChangeMid});
  } else if (side.changeMotorway) {
    list.Add({kTheMotorway, kChangeMid});
  } else {
    list.Add(kKeepFollowingMotorway);
  }
  // With changeMotorway alone, code 3 and a right kind, the whole list is 0, 53, 36, 44, 90, 42,
  // 56, 95.
  list.Add({kForThat, IsRightKind(kind) ? kOnTheRight : kOnTheLeft, kKeep});
  return true;
}

void JoinFollowUp(WavPhraseList& list, int type, int subCode) {
  if (type == 1 && InRange(subCode, 44, 46)) {
    // Codes 44, 45 and 46 give rows 17, 18 and 19, the second to the fourth.
    list.Add({kAfterThat, kFirst + 1 + (subCode - 44)});
    return;
  }
  list.Add(kRightAfterThat);
  if (type == 1) AddTunnelPhrases(list, subCode);
}

constexpr RecordedVoicePrompter::EndOfRoute kEndOfRoute{kArrived, {kNoRecording, -1}, true, AddFollowRoadPhrases};

}  // namespace

TurkishVoicePrompter::TurkishVoicePrompter()
    : RecordedVoicePrompter(TurkishPhraseTable::Rows(), kEventTable, kEndOfRoute, true) {}

VoicePrompterMaker TurkishVoicePrompter::Maker() { return WavPrompterMaker<TurkishVoicePrompter>(); }

void TurkishVoicePrompter::Announce(const Notice& notice) {
  // The steps are matched by position. AddExitPhrases and AddDistancePhrases have the same
  // signature, so swapping them would still compile and change the announcements. The null leaves
  // one step without a function.
  static constexpr SentenceSteps kSteps{ComposeMotorwayPhrases, AddExitPhrases,      AddDistancePhrases,
                                        AddRoundaboutPhrases,   nullptr,             AddDirectionPhrases,
                                        JoinFollowUp};
  SayInSteps(notice, kSteps);
}
