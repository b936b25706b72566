/*
 * Turns a guidance notice into a list of row numbers and has it played. Announce chooses the
 * sentence from the notice's type, its motorway state and its sub-code; the helpers then append
 * rows to one list, the sub-code choosing the distance words and the kind the direction or the
 * exit. Helpers only append, so the order of the calls is the order of the spoken words. Events,
 * the end of the route and the follow-the-road wording go to the base class as constant tables
 * through the constructor, and the next manoeuvre is joined on through AddFollowUp.
 */
#include "voice/prompters/FinnishVoicePrompter.h"

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/FinnishPhraseTable.h"
#include "voice/prompters/WavPhraseList.h"
#include "voice/prompters/WavPrompterMaker.h"

namespace {

// Rows of the Finnish table.
constexpr int kIfPossibleTurnBack = 10;
constexpr int kInTunnel = 11;
constexpr int kAfterTunnel = 12;
constexpr int kExit = 13;  // "liittymästä"
constexpr int kDrive = 14;
constexpr int kThenAtOnce = 15;
constexpr int kGetReady = 16;
constexpr int kAhead = 17;  // "päästä"
constexpr int kTheThird = 18;
constexpr int kFollowRoad = 19;
constexpr int kAlong = 20;
constexpr int kStraightOn = 21;
constexpr int kOfRoundabout = 22;
constexpr int kNow = 23;
constexpr int kSharply = 24;
constexpr int kToTurn = 25;
constexpr int kTurn = 26;
constexpr int kTurnBeforeNow = 27;
constexpr int kKilometre = 28;
constexpr int kSlightly = 29;
constexpr int kMetres = 30;
constexpr int kRight = 31;
constexpr int kLeft = 32;
constexpr int kKeep = 33;
constexpr int kToKeep = 34;
constexpr int kUntilNewInstruction = 35;
constexpr int kMake = 36;
constexpr int kToMake = 37;
constexpr int kUTurn = 38;
constexpr int kTheSecond = 39;
constexpr int kForThat = 40;
constexpr int kFirst = 41;  // 41 to 52 the first to twelfth
constexpr int kLeavingMapSoon = 53;
constexpr int kLeavingMapNow = 54;
constexpr int kLeftMap = 55;
constexpr int kAfterRoundabout = 56;
constexpr int kLeave = 57;
constexpr int kMotorway = 58;
constexpr int kToLeave = 59;
constexpr int kChange = 60;
constexpr int kToChange = 61;
constexpr int kDirectionOfTravel = 62;
constexpr int kFollow = 63;
constexpr int kToFollow = 64;
constexpr int kOnTheLeft = 65;
constexpr int kOnTheRight = 66;
constexpr int kGuidanceEnds = 67;
constexpr int kDirectionOfArrow = 68;
constexpr int kOne = 69;  // 69 to 78 one to ten
constexpr int kKilometres = 79;
constexpr int kArrived = 81;
constexpr int kCalculating = 84;
constexpr int kCalculated = 85;
constexpr int kNotDirectly = 86;
constexpr int kConfirm = 87;
constexpr int kAmbiguous = 88;
constexpr int kSpeedLimit = 89;
constexpr int kRouteUpdated = 111;
constexpr int kDisruptions = 112;
constexpr int kNoAlternative = 113;

// Type 7 plays rows 67 and 68 as two announcements, because eachLast is set; type 14 plays row 113
// alone. The eight rows in the last braces are told apart only by position, so keep their order.
constexpr auto kEvents = RecordedEvents(
    {7, kGuidanceEnds, kDirectionOfArrow, true}, {14, kNoAlternative},
    {kCalculating, kCalculated, kConfirm, kAmbiguous, kNotDirectly, kDisruptions, kRouteUpdated, kSpeedLimit});
// This only points into kEvents, whose static storage keeps the pointer valid; trafficRow keeps
// its default of -1.
constexpr EventPhrases kEventTable{kEvents.data(), kEvents.size()};

// Both ends belong to the range.
bool In(int value, int first, int last) { return value >= first && value <= last; }

// Exactly one branch speaks. Sub-code 14 means 1 km and gives rows 19, 69 and 28; sub-code 27
// means 3 km and gives 19, 71 and 79, the unit having its own row for the singular. A value
// outside the ranges, such as 34, ends in the wording without a distance.
void AddFollowRoadPhrases(WavPhraseList& list, int subCode) {
  if (In(subCode, 4, 6) || In(subCode, 8, 13)) {
    list.Add({kFollowRoad, kAlong});
  } else if (const int km = FollowRoadKilometres(subCode); km > 0) {
    list.Add({kFollowRoad, kOne + km - 1, km == 1 ? kKilometre : kKilometres});
  } else if (In(subCode, 35, 42)) {
    list.Add(kFollowRoad);
  } else {
    list.Add({kFollowRoad, kUntilNewInstruction});
  }
}

// The two ways of saying the verb and the direction of an ordinary kind.
struct Manoeuvre {
  int verbNow;     // for now (sub-codes 1, 44, 45)
  int verb;        // for a distance
  int soonVerb;    // after "valmistaudu" for sub-code 2; -1: silent then
  // The second entry is -1 when one row says the whole direction; the first is a real row in each
  // entry below.
  int direction[2];
};

// Answers null for a kind without an ordinary sentence, such as the roundabout exits from 10 on,
// and the notice then stays silent. The entries are static, so the pointer outlives the call.
const Manoeuvre* FindManoeuvre(int kind) {
  static constexpr Manoeuvre kStraight = {kDrive, kDrive, -1, {kStraightOn, -1}};
  // Indexed by kind - 1, so the order is fixed: slight right, right, sharp right, sharp left,
  // left, slight left. Kind 4 reads entry 3, sharp left.
  static constexpr Manoeuvre kTurns[6] = {
      {kTurnBeforeNow, kTurn, kToTurn, {kSlightly, kRight}}, {kTurnBeforeNow, kTurn, kToTurn, {kRight, -1}},
      {kTurnBeforeNow, kTurn, kToTurn, {kSharply, kRight}},  {kTurnBeforeNow, kTurn, kToTurn, {kSharply, kLeft}},
      {kTurnBeforeNow, kTurn, kToTurn, {kLeft, -1}},         {kTurnBeforeNow, kTurn, kToTurn, {kSlightly, kLeft}},
  };
  static constexpr Manoeuvre kTurnBack = {kMake, kMake, kToMake, {kUTurn, -1}};
  static constexpr Manoeuvre kKeepLeft = {kKeep, kKeep, kToKeep, {kOnTheLeft, -1}};
  static constexpr Manoeuvre kKeepRight = {kKeep, kKeep, kToKeep, {kOnTheRight, -1}};
  if (kind == 0) return &kStraight;
  if (In(kind, 1, 6)) return &kTurns[kind - 1];
  if (kind == 7) return &kTurnBack;
  if (kind == 28) return &kKeepLeft;
  if (kind == 29) return &kKeepRight;
  return nullptr;
}

void AddDirection(WavPhraseList& phrases, const Manoeuvre& manoeuvre) {
  phrases.Add(manoeuvre.direction[0]);
  if (manoeuvre.direction[1] >= 0) phrases.Add(manoeuvre.direction[1]);
}

void AddDistancePhrases(WavPhraseList& list, int subCode);

// The ordinary sentence; false when the notice says nothing.
bool AddOrdinaryPhrases(WavPhraseList& list, int subCode, int kind) {
  // This row is a whole sentence in itself, so neither a distance nor a direction follows.
  if (kind == 7 && subCode == 51) return list.Add(kIfPossibleTurnBack);
  const Manoeuvre* manoeuvre = FindManoeuvre(kind);
  if (manoeuvre == nullptr) return false;
  if (subCode == 2) {
    // Returning false before anything is added makes Announce stop, so no follow-up is spoken
    // either.
    if (manoeuvre->soonVerb < 0) return false;
    list.Add({kGetReady, manoeuvre->soonVerb});
  } else {
    // Sub-code 8 with kind 2 gives row 26 here, rows 4, 30 and 17 for the distance, and row 31 for
    // the direction.
    list.Add(subCode == 1 || subCode == 44 || subCode == 45 ? manoeuvre->verbNow : manoeuvre->verb);
    AddDistancePhrases(list, subCode);
  }
  AddDirection(list, *manoeuvre);
  return true;
}

constexpr RecordedVoicePrompter::EndOfRoute kEndOfRoute{
    kArrived, {kNotDirectly, kGuidanceEnds}, false, AddFollowRoadPhrases};

// Adds the words for when the manoeuvre comes, at whatever point of the sentence the caller has
// reached. A sub-code without a branch, such as 7 or 19, adds nothing and the sentence goes on
// without a distance.
void AddDistancePhrases(WavPhraseList& list, int subCode) {
  if (subCode == 1 || subCode == 44 || subCode == 45) {
    list.Add(kNow);
  } else if (In(subCode, 3, 6)) {
    list.Add({subCode - 3, kMetres, kAhead});  // rows 0 to 3: 50 to 200 metres
  } else if (In(subCode, 8, 11)) {
    // The offset differs from the branch above because sub-code 7 has no row: 6 gives row 3, 8
    // gives row 4, and 10 gives row 6, the 500 recording.
    list.Add({4 + (subCode - 8), kMetres, kAhead});  // rows 4 to 7: 300 to 600 metres
  } else if (In(subCode, 12, 13)) {
    // Both sub-codes share the 700 recording; the table has none for 800 or 900.
    list.Add({8, kMetres, kAhead});
  } else if (In(subCode, 14, 18) || subCode == 20) {
    list.Add({9, kMetres, kAhead});
  } else if (subCode == 52) {
    // After the roundabout: the table's own recording for it ("liikenneympyrän jälkeen"), where
    // the destination-reached recording would put the wrong words into the sentence.
    list.Add(kAfterRoundabout);
  } else if (subCode == 54 || subCode == 55) {
    list.Add(kInTunnel);
  } else if (subCode == 56) {
    list.Add({kInTunnel, kTheSecond});
  } else if (subCode == 57) {
    list.Add({kInTunnel, kTheThird});
  } else if (subCode == 58) {
    list.Add(kAfterTunnel);
  }
}

void AddRoundaboutPhrases(WavPhraseList& list, int subCode, int kind) {
  if (subCode == 2) return;
  list.Add(subCode == 1 ? kTurn : kTurnBeforeNow);
  AddDistancePhrases(list, subCode);
  list.Add(kOfRoundabout);
  // Twelve kinds map to twelve consecutive ordinals: kind 12 gives row 43, the third exit. The
  // range check keeps other kinds from running into the unrelated rows after 52.
  if (In(kind, 10, 21)) list.Add({kFirst + (kind - 10), kExit});
}

// A motorway exit away from the motorway sentence: "poistu 300 metrin päästä oikealle, ja sitten
// heti käänny kolmannesta liittymästä"; shortly before it, "valmistaudu poistumaan".
void AddExitPhrases(WavPhraseList& list, int subCode, int kind) {
  if (subCode == 2) {
    list.Add({kGetReady, kToLeave});
    return;
  }
  list.Add(kLeave);
  AddDistancePhrases(list, subCode);
  list.Add(kRight);
  // Kind 12 adds rows 15, 26, 43 and 13. The sentence thus already carries its own second step,
  // and Announce plays it without a follow-up.
  if (In(kind, 10, 13)) {
    list.Add({kThenAtOnce, kTurn, kFirst + (kind - 10), kExit});
  } else if (kind == 25) {
    list.Add({kThenAtOnce, kDrive, kStraightOn});
  }
}

void ComposeMotorwayPhrases(WavPhraseList& list, int subCode, int kind, bool keepOn,
                            bool changeDirection, bool changeMotorway) {
  if (subCode == 2) {
    if (keepOn && changeDirection) {
      list.Add({kToChange, kDirectionOfTravel});
    } else if (keepOn && changeMotorway) {
      list.Add({kToChange, kMotorway});
    } else {
      list.Add({kGetReady, keepOn ? kToFollow : kToLeave, kMotorway});
    }
    return;
  }
  // Leaving is tested first, so the change flags count only when keepOn is set. With keepOn alone,
  // sub-code 8 and kind 6, the full list is 63, 4, 30, 17, 58, 33, 40, 65.
  list.Add(!keepOn ? kLeave : changeDirection || changeMotorway ? kChange : kFollow);
  AddDistancePhrases(list, subCode);
  // When both change flags are set, the direction of travel wins over the motorway.
  list.Add(keepOn && changeDirection ? kDirectionOfTravel : kMotorway);
  // Leaving the motorway to the right or left is said by the exit alone.
  if (!keepOn && (kind == 2 || kind == 5)) return;
  const bool straight = kind == 0 || kind == 25;
  // Kinds 2 and 5 get this far only with keepOn set, so they are spoken as keeping to a side, not
  // as turning.
  const bool keeping = kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 28 || kind == 29;
  list.Add({straight ? kDrive : keeping ? kKeep : kTurn, kForThat});
  if (straight) {
    list.Add(kStraightOn);
  } else if (kind == 1 || kind == 2 || kind == 29) {
    list.Add(kOnTheRight);
  } else if (kind == 3) {
    list.Add({kSharply, kOnTheRight});
  } else if (kind == 4) {
    list.Add({kSharply, kOnTheLeft});
  } else if (kind == 5 || kind == 6 || kind == 28) {
    list.Add(kOnTheLeft);
  } else if (In(kind, 10, 13)) {
    list.Add({kFirst + (kind - 10), kExit});
  }
}

void AddFollowUpPhrases(WavPhraseList& list, const GuidanceNotice& followUp) {
  const int type = static_cast<std::int16_t>(followUp.GetType());
  // Read as a signed byte, a kind with its top bit set becomes negative, matches none of the
  // ranges below and adds no follow-up.
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int subCode = followUp.GetSubCode();
  if (type >= 2 && type <= 4) return;
  // The follow-up is built apart and appended whole: one that does not fit is dropped.
  WavPhraseList phrases;
  phrases.Add(kThenAtOnce);
  if (type == 1) {
    int direction = -1;
    if (kind == 0) direction = kStraightOn;
    // Slight, plain and sharp turns are all reduced to right or left here. Kinds 30 and 31 count
    // as well, although FindManoeuvre has no entry for them.
    if (In(kind, 1, 3) || kind == 29 || kind == 31) direction = kRight;
    if (In(kind, 4, 6) || kind == 28 || kind == 30) direction = kLeft;
    // The caller's list is still untouched, so the joining words are dropped together with the
    // direction.
    if (direction < 0) return;
    if (subCode == 44) phrases.Add(kTheSecond);
    if (subCode == 45) phrases.Add(kTheThird);
    // The tunnel words go before the direction: sub-code 56 with kind 2 gives rows 15, 11, 39 and
    // 31.
    if (subCode >= 54 && subCode <= 58) AddDistancePhrases(phrases, subCode);
    phrases.Add(direction);
  }
  list.Append(phrases);
}

}  // namespace

FinnishVoicePrompter::FinnishVoicePrompter()
    : RecordedVoicePrompter(FinnishPhraseTable::Rows(), kEventTable, kEndOfRoute) {}

VoicePrompterMaker FinnishVoicePrompter::Maker() { return WavPrompterMaker<FinnishVoicePrompter>(); }

// The order of the tests matters. Type 6 has its own three sub-codes and ends here whatever the
// value. The motorway test precedes the plain exit, so a type 4 notice before a motorway gets the
// motorway sentence and can take a follow-up. Zero and negative sub-codes stay silent.
void FinnishVoicePrompter::Announce(const Notice& notice) {
  const int subCode = notice.subCode;
  const int kind = notice.kind;
  const int type = notice.type;
  WavPhraseList list;
  if (type == 6) {
    if (subCode == 1) Play(kLeavingMapNow, true);
    if (subCode == 2) Play(kLeavingMapSoon, true);
    if (subCode == 59) Play(kLeftMap, true);
    return;
  }
  if (subCode < 1) return;

  if (notice.BeforeMotorway() && (type == 1 || type == 4)) {
    const MotorwaySide side = SideOf(notice.notice);
    ComposeMotorwayPhrases(list, subCode, kind, side.keepOn, side.changeDirection, side.changeMotorway);
  } else if (type == 4) {
    // The exit sentence stands alone.
    AddExitPhrases(list, subCode, kind);
    Play(list);
    return;
  } else if (type == 2 || type == 3) {
    AddRoundaboutPhrases(list, subCode, kind);
  } else if (!AddOrdinaryPhrases(list, subCode, kind)) {
    return;
  }
  PlayWithFollowUp(list, notice);
}

// The main notice is unused, as the joined words depend on the follow-up alone.
void FinnishVoicePrompter::AddFollowUp(WavPhraseList& list, const Notice&, const GuidanceNotice& followUp) const {
  AddFollowUpPhrases(list, followUp);
}
