/*
 * Speaks guidance in Danish, Swedish or Norwegian with one set of sentence rules and an
 * exchangeable recording table. Announce sorts a notice into map edge, motorway, roundabout or
 * ordinary manoeuvre; the matching composer fills a list of row numbers, and PlayWithFollowUp
 * receives that list with the notice. AddFollowUp words the second manoeuvre. The composers share
 * one piece of state, the selected table, whose row 135 decides whether distances inside a
 * sentence have their own recordings. The constructor starts with Danish, so another language has
 * to be selected before the first announcement.
 */
#include "voice/prompters/DanishVoicePrompter.h"

#include <new>

#include "app/frame/VoicePrompterChoice.h"
#include "guidance/GuidanceNotice.h"
#include "voice/prompters/DanishPhraseTables.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPhraseRows.h"

namespace {

// Rows of the three tables (Danish wording).
constexpr int kEnd1000 = 9;
// Row 10 lies between the two longest distances and is never chosen.
constexpr int kEnd1500 = 11;
constexpr int kAtSentenceStart = 12;  // "om" / "efter" opening a sentence
constexpr int kAfterMotorwayVerb = 13;
constexpr int kTake = 14;
constexpr int kBeforeEndDistance = 15;
constexpr int kKeepTherefore = 16;
constexpr int kBeforeMidDistance = 17;
constexpr int kTurnBackIfPossible = 18;
constexpr int kTurnBackNow = 19;
constexpr int kTakeNow = 20;
constexpr int kHalf = 21;
constexpr int kInTheRoundabout = 22;
constexpr int kRightMid = 23;
constexpr int kSharp = 24;
constexpr int kThenTurnBack = 25;
constexpr int kLeftMid = 26;
constexpr int kThenTakeAtOnce = 28;
constexpr int kPleaseTurnBack = 29;
constexpr int kDriveSoon = 30;
constexpr int kDrive = 31;
constexpr int kThenDriveAtOnce = 32;
constexpr int kTowardsHalf = 33;  // the Swedish "av åt"
constexpr int kTowards = 34;      // the Swedish "åt"
constexpr int kLeaveMotorway = 36;
constexpr int kInTunnel = 37;
constexpr int kAfterTunnel = 38;
constexpr int kTakeOpening = 39;
constexpr int kFirstExit = 41;  // 41 to 52 the first to twelfth exit
constexpr int kFollowFurther = 53;
constexpr int kThenKeepAtOnce = 55;
constexpr int kThenTurnAtOnce = 56;
constexpr int kFollowRoad = 57;
constexpr int kVeryLong = 59;
constexpr int kKeep = 60;
constexpr int kKeepNow = 61;
constexpr int kKeepSoon = 62;
constexpr int kArrived = 63;
constexpr int kNotDirectly = 64;
constexpr int kLeavingMap = 65;
constexpr int kWillLeaveMap = 66;
constexpr int kGuidanceEnds = 67;
constexpr int kForOneKm = 69;  // 69 to 78 for 1 to 10 kilometres
constexpr int kSpeedLimit = 79;
constexpr int kTurnSoon = 80;
constexpr int kLeaveMotorwaySoon = 81;
constexpr int kLeaveMotorwayNowEnd = 82;
constexpr int kDirectionOfArrow = 83;
constexpr int kCalculating = 84;  // names no recording
constexpr int kCalculated = 85;
constexpr int kNotDirectlyEvent = 86;
constexpr int kConfirm = 87;
constexpr int kAmbiguous = 88;
constexpr int kDriveTherefore = 89;
constexpr int kDriveNow = 98;
constexpr int kTurn = 99;
constexpr int kTurnNow = 100;
constexpr int kRightEnd = 101;
constexpr int kLeftEnd = 102;
// Rows 103 and 104 replace 101 and 102 when a second manoeuvre is linked, as the side then no
// longer ends the sentence.
constexpr int kRightBeforeFollowUp = 103;
constexpr int kLeftBeforeFollowUp = 104;
constexpr int kFirstRoad = 108;
constexpr int kSecondRoad = 109;
constexpr int kThirdRoad = 110;
constexpr int kStraightMid = 111;
constexpr int kStraightEnd = 112;
constexpr int kTurnBackSoon = 113;
constexpr int kFollowMotorwayNow = 114;
constexpr int kToDoSoTake = 115;
constexpr int kFollowMotorwayFurther = 116;
constexpr int kFollowMotorwayTail = 117;
constexpr int kFollowMotorwaySoon = 118;
constexpr int kChangeMotorway = 119;
constexpr int kChangeMotorwaySoon = 120;
constexpr int kChangeMotorwayNow = 121;
constexpr int kChangeDirection = 122;
constexpr int kChangeDirectionSoon = 123;
constexpr int kChangeDirectionNow = 124;
// A mid-sentence row is the end row plus 125: 9 becomes 134 and 11 becomes 136. Row 135 would pair
// with the unused row 10, which leaves it free to be the switch.
constexpr int kMid50 = 125;  // 125 to 134 the distances recorded for the middle of a sentence
constexpr int kMid1000 = 134;
constexpr int kMid1500 = 136;
constexpr int kFollowMotorwayTailEnd = 137;
constexpr int kLeaveMotorwayNowMid = 138;
constexpr int kFirstExitEnd = 139;  // 139 to 142 the first to fourth exit ending a sentence
constexpr int kRouteUpdated = 143;
constexpr int kDisruptions = 144;
constexpr int kNoAlternative = 145;

constexpr auto kEvents = RecordedEvents(
    {7, kGuidanceEnds, kDirectionOfArrow, true}, {14, kNoAlternative},
    {kCalculating, kCalculated, kConfirm, kAmbiguous, kNotDirectlyEvent, kDisruptions, kRouteUpdated, kSpeedLimit});
constexpr EventPhrases kEventTable{kEvents.data(), kEvents.size()};

bool In(int value, int first, int last) { return value >= first && value <= last; }
// Kinds 30 and 31 belong to neither side test; the follow-up code names them itself where it
// accepts them.
bool IsRightKind(int kind) { return In(kind, 1, 3) || kind == 29; }
bool IsLeftKind(int kind) { return In(kind, 4, 6) || kind == 28; }

void AddFollowRoadPhrases(WavPhraseList& list, int subCode) {
  if (In(subCode, 4, 6) || In(subCode, 8, 13)) {
    list.Add(kFollowFurther);
  } else if (In(subCode, 14, 15) || subCode == 20) {
    list.Add({kFollowRoad, kForOneKm});
  } else if (In(subCode, 25, 26)) {
    list.Add({kFollowRoad, kForOneKm + 1});
  } else if (In(subCode, 27, 34)) {
    // Sub-code 27 gives row 71 for 3 km and 34 gives row 78 for 10 km, the last of the block.
    list.Add({kFollowRoad, kForOneKm + 2 + (subCode - 27)});
  } else if (In(subCode, 35, 42)) {
    list.Add(kFollowRoad);
  } else {
    list.Add({kFollowRoad, kVeryLong});
  }
}

// The first, second or third road of a tunnel code.
int TunnelRoad(int subCode) {
  // The first road is the fallback, so code 58, after the tunnel, also gets it.
  if (subCode == 56) return kSecondRoad;
  if (subCode == 57) return kThirdRoad;
  return kFirstRoad;
}

// The word between the verb and the side of a turning kind: half, the Swedish "av åt", sharp.
int Modifier(int kind) {
  // Meant for kinds 1 to 6 alone, since anything unmatched comes out as sharp. For a plain turn
  // row 33 has a recording only in Swedish; the other two tables name none there.
  if (kind == 1 || kind == 6) return kHalf;
  if (kind == 2 || kind == 5) return kTowardsHalf;
  return kSharp;
}

constexpr RecordedVoicePrompter::EndOfRoute kEndOfRoute{
    kArrived, {kNotDirectly, kGuidanceEnds}, false, AddFollowRoadPhrases};

}  // namespace

DanishVoicePrompter::DanishVoicePrompter()
    : RecordedVoicePrompter(DanishPhraseTables::Danish(), kEventTable, kEndOfRoute) {}

// Besides setting the two services, this maker applies the language of the choice, and does so
// before the prompter is handed out. When memory runs out it returns null instead of throwing.
VoicePrompterMaker DanishVoicePrompter::Maker() {
  return [](const VoicePrompterChoice& choice, SoundService* sound, UnitManager* units) -> VoicePrompter* {
    auto* made = new (std::nothrow) DanishVoicePrompter;
    if (made == nullptr) return nullptr;
    made->SelectLanguageTable(choice.languageTable);
    made->SetSoundManager(sound);
    made->SetUnitManager(units);
    return made;
  };
}

void DanishVoicePrompter::SelectLanguageTable(int variant) {
  // Any value but 1 and 2 selects Danish, so an unknown setting still leaves a usable table.
  if (variant == 1) {
    SelectRows(DanishPhraseTables::Swedish());
  } else if (variant == 2) {
    SelectRows(DanishPhraseTables::Norwegian());
  } else {
    SelectRows(DanishPhraseTables::Danish());
  }
}

// Adds the preposition and the distance, or the tunnel phrase. The result depends on what the list
// already holds, so a caller whose sentence starts with a verb must add the verb first.
void DanishVoicePrompter::AddDistancePhrases(WavPhraseList& list, int subCode, bool prepositionFlag,
                                             bool midWanted) const {
  const char* midSwitch = GetRows().GetLabel(DanishPhraseTables::kMidSentenceSwitch);
  // The caller's wish counts only when the table has a label in row 135; otherwise the
  // end-of-sentence recordings are used.
  bool mid = midWanted && midSwitch != nullptr && *midSwitch != '\0';
  if (subCode == 51 || subCode == 52) return;
  if (IsTunnelCode(subCode)) {
    list.Add(subCode == 58 ? kAfterTunnel : kInTunnel);
    return;
  }
  int preposition = kAfterMotorwayVerb;
  // With nothing said yet, the distance opens the sentence. More words must follow, so the mid
  // form is taken even when the switch is off.
  if (list.IsEmpty()) {
    preposition = kAtSentenceStart;
    mid = true;
  } else if (prepositionFlag) {
    preposition = mid ? kBeforeMidDistance : kBeforeEndDistance;
  }
  list.Add(preposition);
  if (In(subCode, 3, 6)) {
    list.Add((mid ? kMid50 : 0) + (subCode - 3));
  } else if (In(subCode, 8, 12)) {
    // Sub-code 8 gives row 4 at the end of a sentence and 125 + 4 = 129 inside one.
    list.Add((mid ? kMid50 : 0) + 4 + (subCode - 8));
  } else if (In(subCode, 13, 18)) {
    list.Add(mid ? kMid1000 : kEnd1000);
  } else if (subCode == 20) {
    list.Add(mid ? kMid1500 : kEnd1500);
  }
}

void DanishVoicePrompter::AddRoundaboutPhrases(WavPhraseList& list, int subCode, int kind, bool followUp) const {
  // "Soon" has no roundabout sentence, so the list stays as it was.
  if (subCode == 2) return;
  // A linked second manoeuvre replaces the timing altogether, even for sub-code 1.
  if (followUp) {
    list.Add(kToDoSoTake);
  } else if (subCode == 1) {
    list.Add(kTakeNow);
  } else {
    AddDistancePhrases(list, subCode, false, false);
    list.Add(kTake);
  }
  // Kind 12 with sub-code 5 and no follow-up gives 12, 127, 14, 43, 22. Kinds beyond 21 name no
  // exit, because the rows end at the twelfth.
  if (In(kind, 10, 21)) list.Add(kFirstExit + (kind - 10));
  list.Add(kInTheRoundabout);
}

void DanishVoicePrompter::ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, int type, bool followUp,
                                                 bool keepOn, bool changeDirection, bool changeMotorway) const {
  // True when more words come after the verb, which then needs the mid-sentence recording.
  const bool midSentence = followUp || type == 4;
  // The verb: now (sub-code 1), soon (2, which completes the sentence) or with the distance.
  if (!keepOn) {
    if (subCode == 1) {
      list.Add(midSentence ? kLeaveMotorwayNowMid : kLeaveMotorwayNowEnd);
    } else if (subCode == 2) {
      list.Add(kLeaveMotorwaySoon);
      // Returning here also skips the closing clause below.
      return;
    } else {
      list.Add(kLeaveMotorway);
      AddDistancePhrases(list, subCode, false, midSentence);
    }
  } else if (changeDirection || changeMotorway) {
    // A change of direction takes precedence when both flags are set.
    const int now = changeDirection ? kChangeDirectionNow : kChangeMotorwayNow;
    const int soon = changeDirection ? kChangeDirectionSoon : kChangeMotorwaySoon;
    const int plain = changeDirection ? kChangeDirection : kChangeMotorway;
    if (subCode == 1) {
      list.Add(now);
    } else if (subCode == 2) {
      list.Add(soon);
      return;
    } else {
      list.Add(plain);
      // The mid form is asked for whether or not there is a follow-up, because a closing clause
      // normally comes after the distance.
      AddDistancePhrases(list, subCode, false, true);
    }
  } else {
    if (subCode == 1) {
      // The tail is a row of its own because Swedish and Norwegian split the phrase; in Danish row
      // 117 names no recording.
      list.Add({kFollowMotorwayNow, kFollowMotorwayTail});
    } else if (subCode == 2) {
      list.Add({kFollowMotorwaySoon, kFollowMotorwayTailEnd});
      return;
    } else {
      list.Add({kFollowMotorwayFurther, kFollowMotorwayTail});
      AddDistancePhrases(list, subCode, false, true);
    }
  }

  // Adds what to do in order to stay on the motorway. Kind 29 with sub-code 5, keepOn and no
  // change gives 116, 117, 13, then 127 or 2 depending on the switch, then 16, 34, 101. Leaving
  // with type 1 needs no clause.
  if (type == 1 && keepOn) {
    if (kind == 0) {
      list.Add({kDriveTherefore, kStraightEnd});
    } else if (kind == 1 || kind == 2 || kind == 29) {
      list.Add({kKeepTherefore, kTowards, kRightEnd});
    } else if (kind == 5 || kind == 6 || kind == 28) {
      list.Add({kKeepTherefore, kTowards, kLeftEnd});
    } else {
      // No motorway wording for the kind: the main sentence stays silent.
      list.Clear();
    }
  } else if (type == 4) {
    if (kind == 0 || kind == 25) {
      list.Add({keepOn ? kDriveTherefore : kThenDriveAtOnce, kStraightEnd});
    } else if (In(kind, 10, 13)) {
      // Kind 12 gives row 141. Only four exits are recorded in the closing form, hence the limit
      // at kind 13.
      list.Add({keepOn ? kToDoSoTake : kThenTakeAtOnce, kFirstExitEnd + (kind - 10)});
    }
  }
}

// False means that the kind has no sentence and nothing was added.
bool DanishVoicePrompter::AddManoeuvrePhrases(WavPhraseList& list, int subCode, int kind, bool followUp) const {
  const bool turning = In(kind, 1, 6);
  const bool keeping = kind == 28 || kind == 29;
  const int sideMid = IsRightKind(kind) ? kRightMid : kLeftMid;
  int sideEnd = IsRightKind(kind) ? kRightEnd : kLeftEnd;
  if (followUp) sideEnd = IsRightKind(kind) ? kRightBeforeFollowUp : kLeftBeforeFollowUp;
  const int straightEnd = followUp ? kStraightMid : kStraightEnd;

  if (IsTunnelCode(subCode)) {
    // Inside or after a tunnel every kind is spoken: the road, its side when the kind has one.
    list.Add({kTakeOpening, TunnelRoad(subCode)});
    if (turning || keeping) list.Add(sideMid);
    // For a tunnel code this adds just the tunnel phrase and returns before the flags matter.
    AddDistancePhrases(list, subCode, true, followUp);
    return true;
  }
  // This check has to stay below the tunnel branch, which also accepts kinds refused here, such as
  // 27.
  if (kind != 0 && kind != 7 && !turning && !keeping) return false;

  if (subCode == 1 || subCode == 44 || subCode == 45 || subCode == 2) {
    const bool now = subCode != 2;
    if (kind == 0) {
      list.Add({now ? kDriveNow : kDriveSoon, straightEnd});
    } else if (turning) {
      // Kind 2 with sub-code 1 gives 100, 33, 101, or 103 as the last row when a follow-up is
      // linked.
      list.Add({now ? kTurnNow : kTurnSoon, Modifier(kind), sideEnd});
    } else if (kind == 7) {
      list.Add(now ? kTurnBackNow : kTurnBackSoon);
    } else {
      list.Add({now ? kKeepNow : kKeepSoon, sideEnd});
    }
    return true;
  }
  if (subCode == 51) {
    list.Add(kTurnBackIfPossible);
    if (kind == 0) list.Add(kStraightMid);
    if (turning) list.Add({Modifier(kind), sideMid});
    if (keeping) list.Add(sideMid);
    return true;
  }
  // The distance comes last here, so the side uses its mid form. Kind 5 with sub-code 4 gives 99,
  // 33, 26, 15, 1; with a follow-up and the switch on, the last two become 17 and 126.
  if (kind == 0) {
    list.Add({kDrive, kStraightMid});
  } else if (turning) {
    list.Add({kTurn, Modifier(kind), sideMid});
  } else if (kind == 7) {
    list.Add(kPleaseTurnBack);
  } else {
    list.Add({kKeep, sideMid});
  }
  // After the roundabout (52) no distance is said.
  if (subCode != 52) AddDistancePhrases(list, subCode, true, followUp);
  return true;
}

void DanishVoicePrompter::AddFollowUpPhrases(WavPhraseList& list, int mainKind, const GuidanceNotice& followUp) {
  const int type = static_cast<std::int16_t>(followUp.GetType());
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int subCode = followUp.GetSubCode();
  // The Swedish "åt" carries the "av" of a plain right or left turn only after one.
  const int towardsRight = mainKind == 2 ? kTowardsHalf : kTowards;
  const int towardsLeft = mainKind == 5 ? kTowardsHalf : kTowards;
  // Left is the fallback, which holds because the only branch using this value first refuses kinds
  // without a side.
  const int sideEnd = In(kind, 1, 3) || kind == 29 || kind == 31 ? kRightEnd : kLeftEnd;
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  if (type == 2 || type == 3) {
    phrases.Add(kThenTakeAtOnce);
    if (subCode != 2) {
      phrases.Add(kToDoSoTake);
      if (In(kind, 10, 21)) phrases.Add(kFirstExit + (kind - 10));
      phrases.Add(kInTheRoundabout);
    }
  } else if (type != 1) {
    return;
  } else if (subCode == 44 || subCode == 45) {
    // Returning before the Append leaves the main sentence as it was.
    if (!In(kind, 1, 6) && !In(kind, 28, 31)) return;
    // Kind 3 with code 45 gives 28, 110, 101.
    phrases.Add({kThenTakeAtOnce, subCode == 44 ? kSecondRoad : kThirdRoad, sideEnd});
  } else if (IsTunnelCode(subCode)) {
    phrases.Add({kThenTakeAtOnce, TunnelRoad(subCode)});
    if (IsRightKind(kind)) phrases.Add(kRightMid);
    if (IsLeftKind(kind)) phrases.Add(kLeftMid);
    phrases.Add(subCode == 58 ? kAfterTunnel : kInTunnel);
  } else {
    switch (kind) {
      case 0: phrases.Add({kThenDriveAtOnce, kStraightEnd}); break;
      case 1: phrases.Add({kThenTurnAtOnce, kHalf, kRightEnd}); break;
      // After a main turn of kind 2 this gives 56, 33, 101; after any other kind the middle row is
      // 34.
      case 2: phrases.Add({kThenTurnAtOnce, towardsRight, kRightEnd}); break;
      case 3: phrases.Add({kThenTurnAtOnce, kSharp, kRightEnd}); break;
      case 4: phrases.Add({kThenTurnAtOnce, kSharp, kLeftEnd}); break;
      case 5: phrases.Add({kThenTurnAtOnce, towardsLeft, kLeftEnd}); break;
      case 6: phrases.Add({kThenTurnAtOnce, kHalf, kLeftEnd}); break;
      case 7: phrases.Add(kThenTurnBack); break;
      case 28:
      case 30: phrases.Add({kThenKeepAtOnce, towardsLeft, kLeftEnd}); break;
      case 29:
      case 31: phrases.Add({kThenKeepAtOnce, towardsRight, kRightEnd}); break;
      default: return;
    }
  }
  list.Append(phrases);
}

void DanishVoicePrompter::Announce(const Notice& notice) {
  const int subCode = notice.subCode;
  const int kind = notice.kind;
  const int type = notice.type;
  WavPhraseList list;
  // After the rows of a destination that cannot be reached directly only leaving the map or a
  // tunnel is said.
  const bool unreachable = kind == 27;
  // The edge of the map is handled before the checks below and is played alone, without a
  // follow-up.
  if (type == 6) {
    if (subCode == 1 || subCode == 59) list.Add(kLeavingMap);
    if (subCode == 2) list.Add(kWillLeaveMap);
    Play(list);
    return;
  }
  if (subCode < 1) return;
  // An unreachable destination with a tunnel code passes this line, is kept out of the roundabout
  // branch below and, unless the motorway branch takes it, is spoken by AddManoeuvrePhrases.
  if (unreachable && !IsTunnelCode(subCode)) return;

  // The flag only picks recordings that let the sentence continue; the second manoeuvre itself is
  // worded in AddFollowUp.
  const bool followUp = notice.notice.GetLinkedNotice() != nullptr;
  // The motorway is tested first, so its wording wins over the roundabout's for a notice that fits
  // both.
  if (notice.BeforeMotorway()) {
    const MotorwaySide side = SideOf(notice.notice);
    ComposeMotorwayPhrases(list, subCode, kind, type, followUp, side.keepOn, side.changeDirection, side.changeMotorway);
  } else if ((type == 2 || type == 3) && !unreachable) {
    AddRoundaboutPhrases(list, subCode, kind, followUp);
  } else if (!AddManoeuvrePhrases(list, subCode, kind, followUp)) {
    return;
  }
  // The motorway and roundabout composers report no failure, so an empty list can also arrive
  // here.
  PlayWithFollowUp(list, notice);
}

void DanishVoicePrompter::AddFollowUp(WavPhraseList& list, const Notice& main, const GuidanceNotice& followUp) const {
  // The kind of the main manoeuvre is passed on because a plain turn changes the Swedish word
  // before the side of the follow-up.
  AddFollowUpPhrases(list, main.kind, followUp);
}
