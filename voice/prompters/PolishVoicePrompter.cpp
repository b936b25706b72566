#include "voice/prompters/PolishVoicePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/ManoeuvreKinds.h"
#include "voice/prompters/PolishPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPrompterMaker.h"

namespace {

// Rows of the Polish table.
constexpr int kPo = 26;
constexpr int kZa = 27;
constexpr int kDistanceZa = 13;  // 13 to 25 the za forms of rows 0 to 12
constexpr int kMetresPo = 28;
constexpr int kMetresZa = 29;
constexpr int kLeft = 30;
constexpr int kLeftLane = 31;
constexpr int kRight = 32;
constexpr int kRightLane = 33;
constexpr int kSlightlyLeft = 34;
constexpr int kSlightlyRight = 35;
constexpr int kSharplyLeft = 36;
constexpr int kSharplyRight = 37;
constexpr int kTurn = 38;
constexpr int kStraightOn = 39;
constexpr int kDrive = 40;
constexpr int kNow = 41;
constexpr int kInAMoment = 42;
constexpr int kThenAtOnce = 43;
constexpr int kFirstExit = 44;  // 44, 45, 46 the first three exits, 49 to 60 the fourth to fifteenth
constexpr int kFourthExit = 49;
constexpr int kSecondRoad = 47;
constexpr int kThirdRoad = 48;
constexpr int kKeepTo = 62;
constexpr int kTheLane = 64;
constexpr int kAsTheRoadLeads = 65;
constexpr int kForTwoKm = 66;  // 66 to 83 for 2 to 19 kilometres
constexpr int kForOneKm = 84;
constexpr int kKilometresFew = 85;
constexpr int kKilometresMany = 86;
constexpr int kArrowDirection = 87;
constexpr int kGuidanceEnds = 88;
constexpr int kCalculating = 89;
constexpr int kCalculated = 90;
constexpr int kAmbiguous = 91;
constexpr int kConfirm = 92;
constexpr int kNotDirectly = 93;  // names no recording
constexpr int kArrived = 94;
constexpr int kVeryLong = 95;
constexpr int kFollowingTheRoad = 97;
constexpr int kTurnBack = 98;
constexpr int kIfPossible = 99;
constexpr int kInTunnel = 100;
constexpr int kLeave = 101;
constexpr int kAtRoundabout = 102;
constexpr int kTheRoundabout = 103;
constexpr int kByTheExit = 104;
constexpr int kAfterTunnel = 105;
constexpr int kChange = 106;
constexpr int kMotorwayEnd = 108;
constexpr int kMotorwayMid = 109;
constexpr int kKeepFollowingMotorway = 110;
constexpr int kStayOnMotorway = 111;
constexpr int kChangeDirection = 112;
constexpr int kOfTravel = 113;
constexpr int kYouWillLeave = 114;
constexpr int kRouteUpdated = 115;
constexpr int kNoAlternative = 116;
constexpr int kDisruptions = 117;
constexpr int kSpeedLimit = 118;

constexpr auto kEvents = RecordedEvents(
    {7, kGuidanceEnds, kArrowDirection}, {14, kNoAlternative},
    {kCalculating, kCalculated, kConfirm, kAmbiguous, kNotDirectly, kDisruptions, kRouteUpdated, kSpeedLimit},
    {5, kArrived});
constexpr EventPhrases kEventTable{kEvents.data(), kEvents.size()};

// The po-form distance row of a sub-code, or -1 for a sub-code without one. 250 m and 800 m are
// never said: 800 m is said as 700 m.
int DistanceRow(int subCode) {
  if (InRange(subCode, 3, 6)) return subCode - 3;
  if (InRange(subCode, 8, 11)) return subCode - 8 + 5;
  if (subCode == 12 || subCode == 13) return 9;
  if (subCode == 14) return 11;
  if (InRange(subCode, 15, 20)) return 12;
  return -1;
}

// The words that place a sub-code in a tunnel or say its timing, or false for a distance.
bool AddTimingPhrases(WavPhraseList& list, int subCode) {
  switch (subCode) {
    case 1:
    case 44:
    case 45: list.Add(kNow); return true;
    case 2: list.Add(kInAMoment); return true;
    case 51: list.Add(kIfPossible); return true;
    case 54:
    case 55: list.Add(kInTunnel); return true;
    case 56: list.Add({kInTunnel, kSecondRoad}); return true;
    case 57: list.Add({kInTunnel, kThirdRoad}); return true;
    case 58: list.Add(kAfterTunnel); return true;
    default: return false;
  }
}

void AddFollowRoadPhrases(WavPhraseList& list, int subCode) {
  if (const int km = FollowRoadKilometres(subCode); km == 1) {
    list.Add({kAsTheRoadLeads, kForOneKm});
  } else if (km > 1) {
    // Two to four kilometres take the few-form, five and more the many-form.
    list.Add({kAsTheRoadLeads, kForTwoKm + km - 2, km <= 4 ? kKilometresFew : kKilometresMany});
  } else if (subCode == 34 || subCode == 53) {
    list.Add({kVeryLong, kFollowingTheRoad});
  } else {
    list.Add(kAsTheRoadLeads);
  }
}

// The motorway verb of a notice that keeps the motorway: change direction, change motorway, or
// keep following it (right now or in a moment) or stay on it.
void AddKeepMotorwayPhrases(WavPhraseList& list, int timing, bool changeDirection, bool changeMotorway) {
  if (changeDirection) {
    list.Add({kChangeDirection, kOfTravel});
  } else if (changeMotorway) {
    list.Add({kChange, kMotorwayMid});
  } else {
    list.Add(timing == kNow || timing == kInAMoment ? kKeepFollowingMotorway : kStayOnMotorway);
  }
}

// The distance takes the "za" form on the motorway (next road kind 0) and for roundabout notices
// (types 2 and 3), else the "po" form.
void AddDistancePhrases(WavPhraseList& list, const RecordedVoicePrompter::Notice& notice) {
  if (AddTimingPhrases(list, notice.subCode)) return;
  const bool za = notice.roadKind == 0 || notice.type == 2 || notice.type == 3;
  const int distance = DistanceRow(notice.subCode);
  if (distance < 0) {
    list.Add(za ? kZa : kPo);
  } else if (za) {
    list.Add({kZa, kDistanceZa + distance, kMetresZa});
  } else {
    list.Add({kPo, distance, kMetresPo});
  }
}

// False when the kind has no direction.
bool AddDirectionPhrases(WavPhraseList& list, int kind, bool followUp, int) {
  if (followUp && kind == 30) kind = 28;
  if (followUp && kind == 31) kind = 29;
  switch (kind) {
    case 0: return list.Add({kDrive, kStraightOn});
    case 1: return list.Add({kTurn, kSlightlyRight});
    case 2: return list.Add({kTurn, kRight});
    case 3: return list.Add({kTurn, kSharplyRight});
    case 4: return list.Add({kTurn, kSharplyLeft});
    case 5: return list.Add({kTurn, kLeft});
    case 6: return list.Add({kTurn, kSlightlyLeft});
    case 7: return list.Add(kTurnBack);
    case 28: return list.Add({kKeepTo, kLeftLane, kTheLane});
    case 29: return list.Add({kKeepTo, kRightLane, kTheLane});
    default: return false;
  }
}

void AddRoundaboutPhrases(WavPhraseList& list, int kind) {
  if (InRange(kind, 1, 6)) {
    list.Add(kAtRoundabout);
  } else {
    list.Add({kLeave, kTheRoundabout});
  }
  if (InRange(kind, 10, 12)) list.Add(kFirstExit + (kind - 10));
  if (InRange(kind, 13, 24)) list.Add(kFourthExit + (kind - 13));
  list.Add(kByTheExit);
}

// False when the notice has no motorway sentence and the ordinary steps must run; a type 4 notice
// has none, and its distance is said alone.
bool ComposeMotorwayPhrases(WavPhraseList& list, const RecordedVoicePrompter::Notice& notice,
                            const RecordedVoicePrompter::MotorwaySide& side) {
  const int kind = notice.kind;
  AddDistancePhrases(list, notice);
  if (notice.type != 1) return false;
  const int timing = list[0];
  if (kind == 0) {
    if (!side.keepOn) return false;
    AddKeepMotorwayPhrases(list, timing, side.changeDirection, side.changeMotorway);
    list.Add({kDrive, kStraightOn});
    return true;
  }
  const bool right = IsRightKind(kind);
  const bool left = IsLeftKind(kind);
  if (!right && !left) return false;
  if (!side.keepOn) {
    list.Add({kYouWillLeave, kMotorwayEnd});
    return true;
  }
  AddKeepMotorwayPhrases(list, timing, side.changeDirection, side.changeMotorway);
  list.Add({kKeepTo, right ? kRightLane : kLeftLane, kTheLane});
  return true;
}

void JoinFollowUp(WavPhraseList& list, int type, int subCode) {
  list.Add(kThenAtOnce);
  if (type != 1) return;
  switch (subCode) {
    case 44: list.Add(kSecondRoad); break;
    case 45: list.Add(kThirdRoad); break;
    case 54:
    case 55:
    case 56:
    case 57:
    case 58: AddTimingPhrases(list, subCode); break;
    default: break;
  }
}

constexpr RecordedVoicePrompter::EndOfRoute kEndOfRoute{-1, {-1, -1}, false, AddFollowRoadPhrases};

}  // namespace

PolishVoicePrompter::PolishVoicePrompter()
    : RecordedVoicePrompter(PolishPhraseTable::Rows(), kEventTable, kEndOfRoute, true) {}

VoicePrompterMaker PolishVoicePrompter::Maker() { return WavPrompterMaker<PolishVoicePrompter>(); }

void PolishVoicePrompter::Announce(const Notice& notice) {
  static constexpr SentenceSteps kSteps{ComposeMotorwayPhrases, nullptr, AddDistancePhrases, AddRoundaboutPhrases,
                                        nullptr,                AddDirectionPhrases, JoinFollowUp};
  SayInSteps(notice, kSteps);
}
