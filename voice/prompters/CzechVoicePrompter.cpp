/*
 * Turns guidance notices into lists of row numbers of the Czech table and leaves the playing to
 * the base class. Announce passes SayComposed a set of step functions for motorway, timing,
 * roundabout and direction, and AddFollowUp supplies the wording of a second manoeuvre. The step
 * functions keep no state: each appends rows to the list it is given, so the order of the Add
 * calls is the word order of the sentence. The row constants must match the table, because a wrong
 * number is still a valid row and would speak another word.
 */
#include "voice/prompters/CzechVoicePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/CzechPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPrompterMaker.h"

namespace {

// Rows of the Czech table.
constexpr int kMetres = 10;
constexpr int kNow = 12;
constexpr int kTurn = 13;
constexpr int kDrive = 14;
constexpr int kStraightOn = 15;
constexpr int kKeep = 16;
constexpr int kLeftAfterKeep = 17;
constexpr int kRightAfterKeep = 18;
constexpr int kPlease = 19;
constexpr int kTurnBack = 20;
constexpr int kSlightly = 21;
constexpr int kShortly = 22;
constexpr int kRight = 23;
constexpr int kSharply = 24;
constexpr int kIfPossible = 25;
constexpr int kLeft = 26;
constexpr int kAfter = 27;
constexpr int kAt = 28;
constexpr int kRoundabout = 29;         // "kruhovém"
constexpr int kRoundaboutSecond = 45;   // "objezdu"
constexpr int kTake = 30;
constexpr int kThe = 31;
constexpr int kExit = 32;
constexpr int kFirst = 33;              // 33 to 44 the first to twelfth
// The ordinals are not contiguous: row 45 holds the second half of the roundabout's name, so the
// thirteenth exit cannot follow the twelfth and starts a block of its own.
constexpr int kThirteenth = 113;        // 113 to 115 the thirteenth to fifteenth
constexpr int kYouWillChange = 46;
constexpr int kMotorwayMid = 47;
constexpr int kMotorwayEnd = 48;
constexpr int kYouWillContinueOn = 49;
constexpr int kDirectionOfTravel = 51;
constexpr int kTherefore = 52;
constexpr int kLeave = 53;
constexpr int kAfterThat = 54;
constexpr int kFollowRoad = 57;
constexpr int kOnThisRoadEnd = 58;
constexpr int kKeepMotorway = 59;
constexpr int kCalculating = 61;
constexpr int kCalculated = 62;
constexpr int kArrived = 63;
constexpr int kGuidanceEnds = 67;
constexpr int kOnThisRoadMid = 68;
constexpr int kOneKm = 69;              // 69 to 78 one to ten
constexpr int kForALongTime = 79;
constexpr int kKilometre = 80;
constexpr int kKilometresFew = 81;
constexpr int kKilometresMany = 82;
constexpr int kDirectionOfArrow = 83;
constexpr int kThen = 84;
constexpr int kImmediately = 85;
constexpr int kRightAway = 86;
constexpr int kConfirm = 87;
constexpr int kAmbiguous = 88;
constexpr int kKeepThen = 89;
constexpr int kContinue = 92;
constexpr int kTheSecond = 98;
constexpr int kTheThird = 99;
constexpr int kNoAlternative = 100;
constexpr int kRouteUpdated = 101;
constexpr int kDisruptions = 102;
constexpr int kNotDirectly = 103;
constexpr int kSpeedLimit = 104;

constexpr auto kEvents = RecordedEvents(
    {7, kGuidanceEnds, kDirectionOfArrow, true}, {14, kNoAlternative},
    {kCalculating, kCalculated, kConfirm, kAmbiguous, kNotDirectly, kDisruptions, kRouteUpdated, kSpeedLimit});
// A constexpr pointer may only refer to an object of static storage, so kEvents has to stay at
// namespace scope.
constexpr EventPhrases kEventTable{kEvents.data(), kEvents.size()};

// "Follow the road" for the distance class of the sub-code.
void AddFollowRoadPhrases(WavPhraseList& list, int subCode) {
  const auto in = [subCode](int first, int last) { return subCode >= first && subCode <= last; };
  // This test comes before the kilometre lookup, so these codes name no length whatever
  // FollowRoadKilometres would return for them.
  if (in(4, 6) || in(8, 13) || in(35, 41)) {
    list.Add({kFollowRoad, kOnThisRoadEnd});
  } else if (const int km = FollowRoadKilometres(subCode); km > 0) {
    // One kilometre, two to four, five and more: three forms of the word.
    const int unit = km == 1 ? kKilometre : km <= 4 ? kKilometresFew : kKilometresMany;
    // For 3 km the rows are 57, 68, 71 and 81. The numbers end at row 78, so km must not exceed
    // 10: 11 would reach row 79, which is the phrase for a long time.
    list.Add({kFollowRoad, kOnThisRoadMid, kOneKm + km - 1, unit});
  } else {
    list.Add({kFollowRoad, kForALongTime, kOnThisRoadEnd});
  }
}

// The verb and direction of a manoeuvre kind; false for a kind that has none.
bool AddDirectionPhrases(WavPhraseList& list, int kind) {
  // Roundabout kinds 10 to 24 fall to the default and add nothing. Kinds 30 and 31 share the
  // wording of 28 and 29.
  switch (kind) {
    case 0: return list.Add({kDrive, kStraightOn});
    case 1: return list.Add({kTurn, kSlightly, kRight});
    case 2: return list.Add({kTurn, kRight});
    case 3: return list.Add({kTurn, kSharply, kRight});
    case 4: return list.Add({kTurn, kSharply, kLeft});
    case 5: return list.Add({kTurn, kLeft});
    case 6: return list.Add({kTurn, kSlightly, kLeft});
    case 7: return list.Add({kPlease, kTurnBack});
    case 28:
    case 30: return list.Add({kKeep, kLeftAfterKeep});
    case 29:
    case 31: return list.Add({kKeep, kRightAfterKeep});
    default: return false;
  }
}

// The exit's ordinal for a roundabout kind; -1 when the kind names none.
int ExitOrdinal(int kind) {
  // Kind 10 gives row 33 and kind 21 row 44; kind 22 then jumps to row 113.
  if (kind >= 10 && kind <= 21) return kFirst + (kind - 10);
  if (kind >= 22 && kind <= 24) return kThirteenth + (kind - 22);
  return -1;
}

constexpr RecordedVoicePrompter::EndOfRoute kEndOfRoute{
    kArrived, {kNotDirectly, kGuidanceEnds}, true, AddFollowRoadPhrases};

void AddDistancePhrases(WavPhraseList& list, int subCode) {
  const auto in = [subCode](int first, int last) { return subCode >= first && subCode <= last; };
  // Codes 44 and 45 count as "now" here; their second or third road is named only in a follow-up.
  if (subCode == 1 || subCode == 44 || subCode == 45) {
    list.Add(kNow);
  } else if (subCode == 2) {
    list.Add(kShortly);
  } else if (subCode == 51) {
    list.Add(kIfPossible);
  } else if (in(3, 6)) {
    list.Add({kAfter, subCode - 3, kMetres});  // rows 0 to 3: 50 to 200 metres
  } else if (in(8, 11)) {
    // Code 7 lies between the two ranges, so the offset grows from 3 to 4: code 6 gives row 3 and
    // code 8 gives row 4.
    list.Add({kAfter, 4 + (subCode - 8), kMetres});  // rows 4 to 7: 300 to 600 metres
  } else if (in(12, 13)) {
    list.Add({kAfter, 8, kMetres});  // 700 metres
  } else if (in(14, 18) || subCode == 20) {
    list.Add({kAfter, 9});  // 1000 metres, said without the unit
  } else {
    list.Add(kAfter);
  }
}

// Kind 12 with sub-code 4 gives rows 27, 1, 10 for the timing, then 28, 29, 45, 30, 31, the
// ordinal 35 and 32. Without an ordinal the sentence still closes with the exit.
void AddRoundaboutPhrases(WavPhraseList& list, int subCode, int kind) {
  AddDistancePhrases(list, subCode);
  list.Add({kAt, kRoundabout, kRoundaboutSecond, kTake, kThe});
  const int ordinal = ExitOrdinal(kind);
  if (ordinal >= 0) list.Add(ordinal);
  list.Add(kExit);
}

// Each refusal comes before the first Add, so false means that the list is unchanged.
bool ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                            bool changeDirection, bool changeMotorway) {
  if (type != 1) return false;
  // Sharp turns (3 and 4), turning back (7) and kinds 30 and 31 have no motorway sentence.
  const bool turning = kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 28 || kind == 29;
  if (kind == 0 && !keepOn) return false;
  if (kind != 0 && !turning) return false;
  AddDistancePhrases(list, subCode);
  if (turning && !keepOn) {
    list.Add({kLeave, kMotorwayEnd});
    return true;
  }
  // Staying on the motorway: a change of the direction of travel or of the motorway is
  // announced, else "you will continue on the motorway".
  const int motorway = kind == 0 ? kMotorwayMid : kMotorwayEnd;
  // The direction of travel wins when both changes are set. Kind 29 with keepOn, changeMotorway
  // and sub-code 8 gives 27, 4, 10, then 46, 48, then 59, 52, 18.
  if (changeDirection) {
    list.Add({kYouWillChange, kDirectionOfTravel});
  } else if (changeMotorway) {
    list.Add({kYouWillChange, motorway});
  } else {
    list.Add({kYouWillContinueOn, motorway});
  }
  if (kind == 0) {
    list.Add({kTherefore, kContinue, kStraightOn});
  } else {
    const bool right = kind == 1 || kind == 2 || kind == 29;
    list.Add({kKeepMotorway, kTherefore, right ? kRightAfterKeep : kLeftAfterKeep});
  }
  return true;
}

void AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp) {
  // The casts read the low 16 and 8 bits as signed numbers, so a kind byte of 0xFF becomes -1 and
  // matches none of the ranges below.
  const int type = static_cast<std::int16_t>(followUp.GetType());
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int subCode = followUp.GetSubCode();
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  if (type == 2 || type == 3) {
    phrases.Add(kAt);
    // The main sentence's builder is reused with its timing, so a change there also alters the
    // follow-up.
    AddRoundaboutPhrases(phrases, subCode, kind);
    list.Append(phrases);
    return;
  }
  if (type != 1) return;
  const bool keep = kind >= 28 && kind <= 31;
  if (kind == 0) {
    phrases.Add({kThen, kDrive, kStraightOn});
  } else if (kind >= 1 && kind <= 6) {
    // Only the verb is added yet, because the second or third road may have to come between it and
    // the side.
    phrases.Add({kThen, kTurn});
  } else if (kind == 7) {
    phrases.Add({kAfterThat, kTurnBack});
  } else if (keep) {
    phrases.Add({kAfterThat, kKeepThen, kind == 28 || kind == 30 ? kLeftAfterKeep : kRightAfterKeep});
  } else {
    return;
  }
  if (subCode == 44 || subCode == 45) {
    // Going straight on or turning back has no second or third road. Returning drops the rows in
    // phrases, and the caller's list stays as it was.
    if (kind == 0 || kind == 7) return;
    phrases.Add({kRightAway, subCode == 44 ? kTheSecond : kTheThird});
    // Kind 5 with code 44 gives 84, 13, 86, 98, 26. Keeping kinds match neither test, as their
    // side was added with the verb.
    if (kind >= 1 && kind <= 3) phrases.Add(kRight);
    if (kind >= 4 && kind <= 6) phrases.Add(kLeft);
  } else if (IsTunnelCode(subCode)) {
    return;
  } else {
    phrases.Add(kImmediately);
    if (kind >= 1 && kind <= 6) {
      // The direction without the verb: half right, right, sharp right, sharp left, left, half left.
      static constexpr int kSides[6][2] = {{kSlightly, kRight}, {kRight, -1},     {kSharply, kRight},
                                           {kSharply, kLeft},   {kLeft, -1},      {kSlightly, kLeft}};
      // Kinds start at 1, hence the subtraction: kind 3 reads entry 2, sharply right. A second
      // value of -1 marks a side of one word and must not reach Add.
      const int* side = kSides[kind - 1];
      phrases.Add(side[0]);
      if (side[1] >= 0) phrases.Add(side[1]);
    }
  }
  list.Append(phrases);
}

// Adapts AddDirectionPhrases to the signature of a step; the direction does not depend on the
// sub-code.
bool AddDirectionStep(WavPhraseList& list, int, int kind) { return AddDirectionPhrases(list, kind); }

}  // namespace

CzechVoicePrompter::CzechVoicePrompter() : RecordedVoicePrompter(CzechPhraseTable::Rows(), kEventTable, kEndOfRoute) {}

VoicePrompterMaker CzechVoicePrompter::Maker() { return WavPrompterMaker<CzechVoicePrompter>(); }

void CzechVoicePrompter::Announce(const Notice& notice) {
  // Leaving the loaded map is not announced in Czech.
  if (notice.type == 6) return;
  static constexpr ComposedSteps kSteps{ComposeMotorwayPhrases, nullptr, AddDistancePhrases, AddRoundaboutPhrases,
                                        AddDirectionStep, true};
  SayComposed(notice, kSteps);
}

// The main notice is ignored because the Czech follow-up is worded the same after any manoeuvre.
void CzechVoicePrompter::AddFollowUp(WavPhraseList& list, const Notice&, const GuidanceNotice& followUp) const {
  AddFollowUpPhrases(list, followUp);
}
