#include "voice/prompters/RussianVoicePrompter.h"

#include <new>

#include "app/frame/VoicePrompterChoice.h"
#include "guidance/GuidanceNotice.h"
#include "voice/prompters/RussianPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"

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

constexpr int kMostBeforeFollowUp = 10;

bool In(int value, int first, int last) { return value >= first && value <= last; }
bool IsRightKind(int kind) { return kind == 1 || kind == 2 || kind == 29; }
bool IsLeftKind(int kind) { return kind == 5 || kind == 6 || kind == 28; }

void AddTunnelPhrases(WavPhraseList& list, int subCode) {
  if (subCode == 54 || subCode == 55) list.Add({kInTunnel, kFirst});
  if (subCode == 56) list.Add({kInTunnel, kFirst + 1});
  if (subCode == 57) list.Add({kInTunnel, kFirst + 2});
}

// "Soon" said before a future verb takes its other recording; sub-code 2's timing is the only row.
void SaySoonBeforeFuture(WavPhraseList& list) {
  list.Clear();
  list.Add(kSoonBeforeFuture);
}

}  // namespace

RussianVoicePrompter::RussianVoicePrompter() { BuildPhraseTable(); }

VoicePrompterMaker RussianVoicePrompter::Maker() {
  return [](const VoicePrompterChoice&, SoundService* sound, UnitManager*) -> VoicePrompter* {
    auto* made = new (std::nothrow) RussianVoicePrompter;
    if (made != nullptr) made->SetSoundManager(sound);
    return made;
  };
}

void RussianVoicePrompter::BuildPhraseTable() { rows_.Build(RussianPhraseTable::Rows()); }

const char* RussianVoicePrompter::GetWav(int row) const { return rows_.Rows().GetWav(row); }

void RussianVoicePrompter::PlayPhrase(int row, bool last) const { PlayWavRow(sound_, rows_.Rows(), row, last); }

void RussianVoicePrompter::PlayPhraseList(const WavPhraseList& list) const { list.Play(sound_, rows_.Rows()); }

bool RussianVoicePrompter::SpeakEvent(int type) const {
  int row = -1;
  switch (type) {
    case 7:
      PlayPhrase(kGuidanceEnds, false);
      PlayPhrase(kArrowDirection, true);
      return true;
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

bool RussianVoicePrompter::SpeakSpecialKind(int kind, int subCode) const {
  if (kind == 26) {
    PlayPhrase(kArrived, true);
    return true;
  }
  if (kind == 27) {
    PlayPhrase(kNotDirectly, false);
    PlayPhrase(kGuidanceEnds, true);
    return true;
  }
  if (kind != 32) return false;
  WavPhraseList list;
  if (In(subCode, 3, 6) || In(subCode, 8, 13)) {
    list.Add({kFollowStart, kTheDirection, kOfTheRoadEnd});
  } else if (subCode == 14 || subCode == 15 || subCode == 20) {
    list.Add({kFollowTheDirection, kOfTheRoadMid, kFor, kOneKm, kKilometre});
  } else if (subCode == 25 || subCode == 26) {
    list.Add({kFollowTheDirection, kOfTheRoadMid, kFor, kOneKm + 1, kKilometres});
  } else if (In(subCode, 27, 33)) {
    list.Add({kFollowTheDirection, kOfTheRoadMid, kFor, kOneKm + 2 + (subCode - 27), kKilometres});
  } else if (subCode == 34 || subCode == 53) {
    list.Add({kVeryLong, kFollowMid, kTheDirection, kOfTheRoadEnd});
  } else {
    list.Add({kFollowTheDirection, kOfTheRoadEnd});
  }
  PlayPhraseList(list);
  return true;
}

void RussianVoicePrompter::AddDistancePhrases(WavPhraseList& list, int subCode) {
  if (subCode == 1 || subCode == 44 || subCode == 45) {
    list.Add(kNow);
  } else if (subCode == 2) {
    list.Add(kSoon);
  } else if (subCode == 51) {
    list.Add(kIfPossible);
  } else if (In(subCode, 54, 57)) {
    AddTunnelPhrases(list, subCode);
  } else if (In(subCode, 3, 6)) {
    list.Add({kIn, subCode - 3, kMetres});
  } else if (In(subCode, 8, 14)) {
    list.Add({kIn, subCode - 8 + 5, kMetres});
  } else if (In(subCode, 15, 20)) {
    list.Add({kIn, 12, kMetres});
  } else {
    list.Add(kIn);
  }
}

bool RussianVoicePrompter::AddDirectionPhrases(WavPhraseList& list, int kind, bool followUp, int startIndex) {
  if (followUp && kind == 30) kind = 28;
  if (followUp && kind == 31) kind = 29;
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

void RussianVoicePrompter::AddRoundaboutPhrases(WavPhraseList& list, int kind) {
  list.Add(kLeaveRoundabout);
  if (In(kind, 10, 24)) list.Add({kFirst + (kind - 10), kExit});
}

void RussianVoicePrompter::AddExitPhrases(WavPhraseList& list, int subCode, int kind) {
  AddDistancePhrases(list, subCode);
  if (list.IsEmpty()) return;
  const bool soon = list[0] == kSoon;
  list.Add({kTurn, kRightBeforeExit});
  if (soon) return;
  list.Add(kThenAtOnce);
  if (In(kind, 10, 13)) list.Add({kTakeTheExit, kFirst + (kind - 10), kTakeTheExitEnd});
  if (kind == 25) list.Add(kStraightOn);
}

bool RussianVoicePrompter::ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                                                  bool changeDirection, bool changeMotorway) {
  AddDistancePhrases(list, subCode);
  // Without timing phrases the main sentence stays empty; only a follow-up can be heard.
  if (list.IsEmpty()) return true;
  const bool soon = list[list.GetCount() - 1] == kSoon;
  if (type == 4) {
    if (soon) {
      if (!keepOn) {
        list.Add(kLeaveMotorway);
      } else if (changeDirection) {
        list.Add({kWill, kWillChangeDirection});
      } else if (!changeMotorway) {
        SaySoonBeforeFuture(list);
        list.Add(kWillKeepFollowing);
      } else {
        list.Add({kWill, kChangeMotorway});
      }
      return true;
    }
    if (!keepOn) {
      list.Add({kLeaveMotorway, kThenAtOnce});
    } else if (changeDirection) {
      list.Add({kChangeDirection, kForThat});
    } else if (changeMotorway) {
      list.Add({kChangeMotorway, kForThat});
    } else {
      list.Add({kKeepFollowing, kForThat});
    }
    list.Add(kTakeTheExit);
    if (kind == 0 || kind == 25) list.Add(kStraightOn);
    if (In(kind, 10, 13)) list.Add({kMotorwayFirstExit + (kind - 10), kTakeTheExitEnd});
    return true;
  }
  if (type != 1) return false;
  const bool lane = IsRightKind(kind) || IsLeftKind(kind);
  if (kind != 0 && !lane) return false;
  if (!keepOn) {
    if (kind == 0) return false;
    if (soon) {
      list.Add({kWill, kLeaveMotorway});
    } else {
      list.Add({kLeaveNow, kTheMotorway});
    }
    return true;
  }
  if (changeDirection) {
    if (kind != 0 && soon) {
      list.Add({kWill, kWillChangeDirection});
    } else {
      list.Add(kChangeDirection);
    }
  } else if (changeMotorway) {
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

void RussianVoicePrompter::AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp) {
  const int type = static_cast<std::int16_t>(followUp.GetType());
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int subCode = followUp.GetSubCode();
  if (type == 4) return;
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  if (type == 1) {
    if (In(subCode, 44, 46)) {
      phrases.Add({kThen, kSecondOpportunity + (subCode - 44)});
    } else {
      phrases.Add(kThenAtOnce);
      AddTunnelPhrases(phrases, subCode);
    }
    if (!AddDirectionPhrases(phrases, kind, true, list.GetCount())) return;
  } else {
    phrases.Add(kThenAtOnce);
    if (type == 2 || type == 3) AddRoundaboutPhrases(phrases, kind);
  }
  list.Append(phrases);
}

void RussianVoicePrompter::Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t, std::int32_t) {
  if (notice == nullptr) return;
  const int subCode = notice->GetSubCode();
  const int kind = static_cast<std::int8_t>(notice->GetKind());
  const int type = static_cast<std::int16_t>(notice->GetType());
  if (type == 0 && kind == 33 && subCode == 0) return;
  if (SpeakEvent(type) || SpeakSpecialKind(kind, subCode)) return;
  if (subCode < 1) return;

  const GuidanceNotice* followUp = notice->GetLinkedNotice();
  WavPhraseList list;
  bool complete = false;
  if (roadKind == 0 && !IsTunnelCode(subCode)) {
    std::uint8_t changeDirection = 0;
    std::uint8_t changeMotorway = 0;
    const bool keepOn = notice->GetSideInfo(&changeDirection, &changeMotorway) != 0;
    complete = ComposeMotorwayPhrases(list, subCode, kind, type, keepOn, changeDirection != 0, changeMotorway != 0);
  }
  if (!complete && type == 4) {
    list.Clear();
    AddExitPhrases(list, subCode, kind);
    PlayPhraseList(list);
    return;
  }
  if (!complete) {
    list.Clear();
    AddDistancePhrases(list, subCode);
    if (type == 2 || type == 3) {
      AddRoundaboutPhrases(list, kind);
    } else {
      const int first = list.IsEmpty() ? -1 : list[0];
      if (first == kSoon && kind != 7) list.Add(kWill);
      if (first == kIn && kind == 0) list.Add(kContinue);
      if (first == kNow && kind == 0) list.Add(kDriveNow);
      // No direction for the kind: no main sentence.
      if (!AddDirectionPhrases(list, kind, followUp != nullptr, 0)) list.Clear();
    }
  }
  if (followUp != nullptr && list.GetCount() <= kMostBeforeFollowUp) AddFollowUpPhrases(list, *followUp);
  PlayPhraseList(list);
}
