#include "voice/prompters/PolishVoicePrompter.h"

#include <new>

#include "app/frame/VoicePrompterChoice.h"
#include "guidance/GuidanceNotice.h"
#include "voice/prompters/PolishPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"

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

// The announcement after which a follow-up is still said: the main sentence fills at most ten rows.
constexpr int kMostBeforeFollowUp = 10;

bool In(int value, int first, int last) { return value >= first && value <= last; }

// The po-form distance row of a sub-code, or -1 for a sub-code without one. 250 m and 800 m are
// never said: 800 m is said as 700 m.
int DistanceRow(int subCode) {
  if (In(subCode, 3, 6)) return subCode - 3;
  if (In(subCode, 8, 11)) return subCode - 8 + 5;
  if (subCode == 12 || subCode == 13) return 9;
  if (subCode == 14) return 11;
  if (In(subCode, 15, 20)) return 12;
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
  if (subCode == 14 || subCode == 15 || subCode == 20) {
    list.Add({kAsTheRoadLeads, kForOneKm});
  } else if (subCode == 25 || subCode == 26) {
    list.Add({kAsTheRoadLeads, kForTwoKm, kKilometresFew});
  } else if (subCode == 27 || subCode == 28) {
    list.Add({kAsTheRoadLeads, kForTwoKm + (subCode - 26), kKilometresFew});
  } else if (In(subCode, 29, 33)) {
    list.Add({kAsTheRoadLeads, kForTwoKm + (subCode - 26), kKilometresMany});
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

}  // namespace

PolishVoicePrompter::PolishVoicePrompter() { BuildPhraseTable(); }

VoicePrompterMaker PolishVoicePrompter::Maker() {
  return [](const VoicePrompterChoice&, SoundService* sound, UnitManager*) -> VoicePrompter* {
    auto* made = new (std::nothrow) PolishVoicePrompter;
    if (made != nullptr) made->SetSoundManager(sound);
    return made;
  };
}

void PolishVoicePrompter::BuildPhraseTable() { rows_.Build(PolishPhraseTable::Rows()); }

const char* PolishVoicePrompter::GetWav(int row) const { return rows_.Rows().GetWav(row); }

void PolishVoicePrompter::PlayPhrase(int row, bool last) const { PlayWavRow(sound_, rows_.Rows(), row, last); }

void PolishVoicePrompter::PlayPhraseList(const WavPhraseList& list) const { list.Play(sound_, rows_.Rows()); }

bool PolishVoicePrompter::SpeakEvent(int type) const {
  int row = -1;
  switch (type) {
    case 5: row = kArrived; break;
    case 7: {
      WavPhraseList list;
      list.Add({kGuidanceEnds, kArrowDirection});
      PlayPhraseList(list);
      return true;
    }
    case 8: row = kCalculating; break;
    case 9: row = kCalculated; break;
    case 10: row = kConfirm; break;
    case 11: row = kAmbiguous; break;
    case 12: row = kNotDirectly; break;
    case 13: row = kDisruptions; break;
    case 14: row = kNoAlternative; break;
    case 15: row = kRouteUpdated; break;
    case 17: row = kSpeedLimit; break;
    default: return false;
  }
  PlayPhrase(row, true);
  return true;
}

void PolishVoicePrompter::AddDistancePhrases(WavPhraseList& list, int subCode, int type, int roadKind) {
  if (AddTimingPhrases(list, subCode)) return;
  const bool za = roadKind == 0 || type == 2 || type == 3;
  const int distance = DistanceRow(subCode);
  if (distance < 0) {
    list.Add(za ? kZa : kPo);
  } else if (za) {
    list.Add({kZa, kDistanceZa + distance, kMetresZa});
  } else {
    list.Add({kPo, distance, kMetresPo});
  }
}

bool PolishVoicePrompter::AddDirectionPhrases(WavPhraseList& list, int kind, bool followUp) {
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

void PolishVoicePrompter::AddRoundaboutPhrases(WavPhraseList& list, int kind) {
  if (In(kind, 1, 6)) {
    list.Add(kAtRoundabout);
  } else {
    list.Add({kLeave, kTheRoundabout});
  }
  if (In(kind, 10, 12)) list.Add(kFirstExit + (kind - 10));
  if (In(kind, 13, 24)) list.Add(kFourthExit + (kind - 13));
  list.Add(kByTheExit);
}

bool PolishVoicePrompter::ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                                                 bool changeDirection, bool changeMotorway) {
  AddDistancePhrases(list, subCode, type, 0);
  if (type != 1) return false;
  const int timing = list[0];
  if (kind == 0) {
    if (!keepOn) return false;
    AddKeepMotorwayPhrases(list, timing, changeDirection, changeMotorway);
    list.Add({kDrive, kStraightOn});
    return true;
  }
  const bool right = kind == 1 || kind == 2 || kind == 29;
  const bool left = kind == 5 || kind == 6 || kind == 28;
  if (!right && !left) return false;
  if (!keepOn) {
    list.Add({kYouWillLeave, kMotorwayEnd});
    return true;
  }
  AddKeepMotorwayPhrases(list, timing, changeDirection, changeMotorway);
  list.Add({kKeepTo, right ? kRightLane : kLeftLane, kTheLane});
  return true;
}

void PolishVoicePrompter::AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp) {
  const int type = static_cast<std::int16_t>(followUp.GetType());
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int subCode = followUp.GetSubCode();
  if (type == 4) return;
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  phrases.Add(kThenAtOnce);
  if (type == 1) {
    switch (subCode) {
      case 44: phrases.Add(kSecondRoad); break;
      case 45: phrases.Add(kThirdRoad); break;
      case 54:
      case 55:
      case 56:
      case 57:
      case 58: AddTimingPhrases(phrases, subCode); break;
      default: break;
    }
    if (!AddDirectionPhrases(phrases, kind, true)) return;
  } else if (type == 2 || type == 3) {
    AddRoundaboutPhrases(phrases, kind);
  }
  list.Append(phrases);
}

void PolishVoicePrompter::Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t, std::int32_t) {
  if (notice == nullptr) return;
  const int subCode = notice->GetSubCode();
  const int kind = static_cast<std::int8_t>(notice->GetKind());
  const int type = static_cast<std::int16_t>(notice->GetType());
  if (type == 0 && kind == 33 && subCode == 0) return;
  if (SpeakEvent(type)) return;
  WavPhraseList list;
  if (kind == 32) {
    AddFollowRoadPhrases(list, subCode);
    PlayPhraseList(list);
    return;
  }
  if (subCode < 1) return;

  const GuidanceNotice* followUp = notice->GetLinkedNotice();
  bool complete = false;
  if (roadKind == 0 && !IsTunnelCode(subCode)) {
    std::uint8_t changeDirection = 0;
    std::uint8_t changeMotorway = 0;
    const bool keepOn = notice->GetSideInfo(&changeDirection, &changeMotorway) != 0;
    complete = ComposeMotorwayPhrases(list, subCode, kind, type, keepOn, changeDirection != 0, changeMotorway != 0);
  }
  if (type == 4 && !complete) {
    // No exit sentence: the motorway's distance phrases, if any, are said alone.
    PlayPhraseList(list);
    return;
  }
  if (!complete) {
    list.Clear();
    AddDistancePhrases(list, subCode, type, roadKind);
    if (type == 2 || type == 3) {
      AddRoundaboutPhrases(list, kind);
    } else if (!AddDirectionPhrases(list, kind, followUp != nullptr)) {
      // No direction for the kind (the destination kinds among them): no main sentence.
      list.Clear();
    }
  }
  if (followUp != nullptr && list.GetCount() <= kMostBeforeFollowUp) AddFollowUpPhrases(list, *followUp);
  PlayPhraseList(list);
}
