#include "voice/prompters/TurkishVoicePrompter.h"

#include <new>

#include "app/frame/VoicePrompterChoice.h"
#include "guidance/GuidanceNotice.h"
#include "voice/prompters/TurkishPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"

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

constexpr int kMostBeforeFollowUp = 10;

bool In(int value, int first, int last) { return value >= first && value <= last; }
bool IsRightKind(int kind) { return kind == 1 || kind == 2 || kind == 29; }
bool IsLeftKind(int kind) { return kind == 5 || kind == 6 || kind == 28; }

void AddTunnelPhrases(WavPhraseList& list, int subCode) {
  if (subCode == 54 || subCode == 55) list.Add({kOfTheTunnel, kWithin, kFirst});
  if (subCode == 56) list.Add({kOfTheTunnel, kWithin, kFirst + 1});
  if (subCode == 57) list.Add({kOfTheTunnel, kWithin, kFirst + 2});
}

// What a type 4 notice takes after its verb: straight on, or the numbered exit.
void AddExitTail(WavPhraseList& list, int kind) {
  if (kind == 0 || kind == 25) list.Add({kStraight, kDrive});
  if (In(kind, 10, 13)) list.Add({kFirst + (kind - 10), kTakeTheExit});
}

}  // namespace

TurkishVoicePrompter::TurkishVoicePrompter() { BuildPhraseTable(); }

VoicePrompterMaker TurkishVoicePrompter::Maker() {
  return [](const VoicePrompterChoice&, SoundService* sound, UnitManager*) -> VoicePrompter* {
    auto* made = new (std::nothrow) TurkishVoicePrompter;
    if (made != nullptr) made->SetSoundManager(sound);
    return made;
  };
}

void TurkishVoicePrompter::BuildPhraseTable() { rows_.Build(TurkishPhraseTable::Rows()); }

const char* TurkishVoicePrompter::GetWav(int row) const { return rows_.Rows().GetWav(row); }

void TurkishVoicePrompter::PlayPhrase(int row, bool last) const { PlayWavRow(sound_, rows_.Rows(), row, last); }

void TurkishVoicePrompter::PlayPhraseList(const WavPhraseList& list) const { list.Play(sound_, rows_.Rows()); }

bool TurkishVoicePrompter::SpeakEvent(int type) const {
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
    case 12: row = kNoRecording; break;
    case 13: row = kDisruptions; break;
    case 14: row = kNoAlternative; break;
    case 15: row = kRouteUpdated; break;
    case 17: row = kSpeedLimit; break;
    default: return false;
  }
  PlayPhrase(row, true);
  return true;
}

bool TurkishVoicePrompter::SpeakSpecialKind(int kind, int subCode) const {
  if (kind == 26 || kind == 27) {
    PlayPhrase(kind == 26 ? kArrived : kNoRecording, true);
    return true;
  }
  if (kind != 32) return false;
  WavPhraseList list;
  if (In(subCode, 3, 6) || In(subCode, 8, 13)) {
    list.Add({kFollowTheRoad, kFollow});
  } else if (subCode == 14 || subCode == 15 || subCode == 20) {
    list.Add({kFollowTheRoad, kOneKm, kKilometres, kFollow});
  } else if (subCode == 25 || subCode == 26) {
    list.Add({kFollowTheRoad, kOneKm + 1, kKilometres, kFollow});
  } else if (In(subCode, 27, 33)) {
    list.Add({kFollowTheRoad, kOneKm + 2 + (subCode - 27), kKilometres, kFollow});
  } else if (subCode == 34 || subCode == 53) {
    list.Add({kFollowTheRoad, kVeryLong, kFollow});
  } else {
    list.Add(kFollowTheRoad);
  }
  PlayPhraseList(list);
  return true;
}

void TurkishVoicePrompter::AddDistancePhrases(WavPhraseList& list, int subCode) {
  if (subCode == 1 || subCode == 44 || subCode == 45) {
    list.Add(kNow);
  } else if (subCode == 2) {
    list.Add(kSoon);
  } else if (subCode == 51) {
    list.Add(kIfPossible);
  } else if (In(subCode, 54, 57)) {
    AddTunnelPhrases(list, subCode);
  } else if (In(subCode, 3, 6)) {
    list.Add({subCode - 3, kMetres, kWithin});
  } else if (In(subCode, 8, 14)) {
    list.Add({subCode - 8 + 5, kMetres, kWithin});
  } else if (In(subCode, 15, 20)) {
    list.Add({12, kMetres, kWithin});
  }
}

bool TurkishVoicePrompter::AddDirectionPhrases(WavPhraseList& list, int kind, bool followUp, int startIndex) {
  if (followUp && kind == 30) kind = 28;
  if (followUp && kind == 31) kind = 29;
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

void TurkishVoicePrompter::AddRoundaboutPhrases(WavPhraseList& list, int kind) {
  list.Add(kAtRoundabout);
  if (In(kind, 10, 24)) list.Add(kFirst + (kind - 10));
  list.Add(kTakeTheExit);
}

void TurkishVoicePrompter::AddExitPhrases(WavPhraseList& list, int subCode, int kind) {
  AddDistancePhrases(list, subCode);
  if (list.IsEmpty()) return;
  const bool soon = list[0] == kSoon;
  list.Add({kTurnMid, kRight});
  if (soon) return;
  list.Add(kRightAfterThat);
  AddExitTail(list, kind);
}

bool TurkishVoicePrompter::ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool keepOn,
                                                  bool changeDirection, bool changeMotorway) {
  AddDistancePhrases(list, subCode);
  // Without timing phrases the main sentence stays empty; only a follow-up can be heard.
  if (list.IsEmpty()) return true;
  if (type == 4) {
    if (list[0] == kSoon) {
      if (!keepOn) {
        list.Add(kLeaveMotorway);
      } else if (changeDirection || changeMotorway) {
        list.Add({changeDirection ? kDirectionOfTravel : kTheMotorway, kChangeEnd});
      } else {
        list.Add(kFollow);
      }
      return true;
    }
    if (!keepOn) {
      list.Add({kLeaveMotorway, kRightAfterThat});
    } else if (changeDirection) {
      list.Add({kDirectionOfTravel, kChangeMid, kForThat});
    } else if (changeMotorway) {
      list.Add({kChangeEnd, kForThat});
    } else {
      list.Add({kFollow, kForThat});
    }
    AddExitTail(list, kind);
    return true;
  }
  if (type != 1) return false;
  if (kind == 0) {
    if (!keepOn) return false;
    if (changeDirection) {
      list.Add({kDirectionOfTravel, kChangeMid, kForThat});
    } else if (changeMotorway) {
      list.Add({kTheMotorway, kChangeMid, kForThat});
    } else {
      list.Add({kFollow, kForThat});
    }
    list.Add({kStraight, kDrive});
    return true;
  }
  if (!IsRightKind(kind) && !IsLeftKind(kind)) return false;
  if (!keepOn) {
    list.Add(kLeaveMotorway);
    return true;
  }
  if (changeDirection) {
    list.Add({kDirectionOfTravel, kChangeMid});
  } else if (changeMotorway) {
    list.Add({kTheMotorway, kChangeMid});
  } else {
    list.Add(kKeepFollowingMotorway);
  }
  list.Add({kForThat, IsRightKind(kind) ? kOnTheRight : kOnTheLeft, kKeep});
  return true;
}

void TurkishVoicePrompter::AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp) {
  const int type = static_cast<std::int16_t>(followUp.GetType());
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int subCode = followUp.GetSubCode();
  if (type == 4) return;
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  if (type == 1) {
    if (In(subCode, 44, 46)) {
      phrases.Add({kAfterThat, kFirst + 1 + (subCode - 44)});
    } else {
      phrases.Add(kRightAfterThat);
      AddTunnelPhrases(phrases, subCode);
    }
    if (!AddDirectionPhrases(phrases, kind, true, list.GetCount())) return;
  } else {
    phrases.Add(kRightAfterThat);
    if (type == 2 || type == 3) AddRoundaboutPhrases(phrases, kind);
  }
  list.Append(phrases);
}

void TurkishVoicePrompter::Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t, std::int32_t) {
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
    } else if (!AddDirectionPhrases(list, kind, followUp != nullptr, 0)) {
      // No direction for the kind: no main sentence.
      list.Clear();
    }
  }
  if (followUp != nullptr && list.GetCount() <= kMostBeforeFollowUp) AddFollowUpPhrases(list, *followUp);
  PlayPhraseList(list);
}
