/*
 * Turns guidance notices into English sentences by writing phrase numbers one after another into
 * an int list. The builders pass a running index along: each writes at the index it gets and
 * returns the next free one, so the order of calls is the word order. One class serves the British
 * and the American vocabulary; american_ decides whether road names are spoken and which distance
 * rows are used. Ordinary, roundabout and motorway sentences all take their distance from
 * AddDistancePhrases, which can also discard what was written before it. Traffic messages take
 * another path and become text instead of a list.
 */
#include "voice/prompters/EnglishVoicePrompter.h"

#include <iterator>
#include <new>
#include <utility>

#include "app/frame/UnitManager.h"
#include "guidance/GuidanceNotice.h"
#include "voice/prompters/EnglishPhraseTable.h"
#include "voice/prompters/FollowRoadDistance.h"
#include "voice/prompters/PrompterMaker.h"
#include "voice/prompters/TrafficNotice.h"

namespace {

constexpr int kEnd = PhraseTable::kEnd;
constexpr int kEnglish = EnglishPhraseTable::kLanguageId;

// Rows shared by the British and the American table.
constexpr int kWhenPossible = 10;
// These numbers index the phrase table directly, so a change to the order of its rows has to be
// matched here.
constexpr int kNow = 13;
constexpr int kSoon = 14;
constexpr int kAfter = 15;
constexpr int kTherefore = 16;
constexpr int kAhead = 20;
constexpr int kAtRoundabout = 22;
constexpr int kTurnRight = 23;
constexpr int kStraightOn = 31;
constexpr int kTo = 33;
constexpr int kChangeMotorways = 35;
constexpr int kLeave = 36;
constexpr int kTheMotorway = 40;
constexpr int kTakeFirst = 41;  // 41 "take the first" to 52 "take the twelfth"
constexpr int kExit = 54;
constexpr int kThen = 56;
constexpr int kFollowRoad = 57;
constexpr int kFollowMotorway = 58;
constexpr int kFurther = 59;
constexpr int kBareRight = 61;
constexpr int kBareLeft = 62;
constexpr int kDirection = 68;
constexpr int kForOne = 69;  // 69 "for 1" to 77 "for 9"
constexpr int kPrepare = 78;
constexpr int kChange = 79;
constexpr int kImmediately = 80;
constexpr int kMetersSlow = 81;
constexpr int kMetersFast = 82;
constexpr int kAfterTunnel = 90;
constexpr int kInsideTunnel = 91;
constexpr int kOnTheRight = 92;
constexpr int kOnTheLeft = 93;
constexpr int kYardsSlow = 94;
constexpr int kMiles = 95;
constexpr int kKilometers = 96;
constexpr int kYardsFast = 97;
constexpr int kTrafficOnRoute = 99;
constexpr int kNoAlternative = 100;
// Only in the American table.
constexpr int kUsKilometer = 102;
constexpr int kUsKilometers = 103;

// Null and empty text count alike as no text, so callers can test road numbers and signposts with
// one call.
bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

// The direction row of a manoeuvre kind (30 and 31 only come in follow-ups); -1 for none.
int DirectionRow(int kind) {
  // Kinds 1 to 6 go round clockwise from half right to half left, while the rows run plain, half,
  // sharp for each side. No fixed offset fits, hence the switch: kind 4 gives row 28, "turn sharp
  // left ", and kind 6 gives row 27, "turn half left ".
  switch (kind) {
    case 0: return kStraightOn;
    case 1: return 24;
    case 2: return kTurnRight;
    case 3: return 25;
    case 4: return 28;
    case 5: return 26;
    case 6: return 27;
    case 7: return 29;
    case 28:
    case 30: return kBareLeft;
    case 29:
    case 31: return kBareRight;
    default: return -1;
  }
}

// The side said inside a tunnel; -1 for kinds without one.
int TunnelSideRow(int kind) {
  // Sharpness is dropped, as only the side matters here. Straight on (0) and the u-turn (7) have
  // no side and give -1.
  if ((kind >= 1 && kind <= 3) || kind == 29 || kind == 31) return kOnTheRight;
  if ((kind >= 4 && kind <= 6) || kind == 28 || kind == 30) return kOnTheLeft;
  return -1;
}

// Any sub-code other than 54 and 56 counts as the third, so callers must let only 54, 56 and 57
// through. Sub-code 56 with kind 5 gives rows 42, 93 and 91: "take the second on the left inside
// the tunnel".
int AddTunnelPhrases(int* ids, int index, int subCode, int kind) {
  index = PutPhrase(ids, index, subCode == 54 ? kTakeFirst : subCode == 56 ? kTakeFirst + 1 : kTakeFirst + 2);
  const int side = TunnelSideRow(kind);
  if (side >= 0) index = PutPhrase(ids, index, side);
  return PutPhrase(ids, index, kInsideTunnel);
}

// The distance row of a distance class; -1 for the classes said without a distance.
int DistanceRow(int subCode) {
  // Several classes share a row because fewer distances are recorded than classes exist: 14 to 18
  // are all said as "1000 ".
  switch (subCode) {
    case 3: return 0;
    case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    case 8: return 4;
    case 9: return 5;
    case 10: return 6;
    case 11: return 7;
    case 12:
    case 13: return 8;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: return 9;
    case 20: return 11;
    default: return -1;
  }
}

// The American mile row that stands for a distance class with imperial units; -1 for none.
int MileRow(int subCode) {
  // Covers exactly the classes of DistanceRow. AddDistancePhrases relies on this: it checks only
  // DistanceRow for -1 and then uses this result unchecked.
  switch (subCode) {
    case 3: return 108;
    case 4: return 109;
    case 5:
    case 6: return 111;
    case 8:
    case 9: return 112;
    case 10: return 113;
    case 11:
    case 12: return 114;
    case 13: return 115;
    case 14:
    case 15: return 116;
    case 16:
    case 17: return 117;
    case 18: return 118;
    case 20: return 110;
    default: return -1;
  }
}

// Kinds 10 to 13 are the first to fourth exit, and adding 31 lands on the ordinal rows: kind 12
// gives 43, "take the third ", then "exit ". Other kinds leave the list and the index as they
// were.
int AddExitPart(int* ids, int index, int kind) {
  if (kind == 0 || kind == 25) return PutPhrase(ids, PutPhrase(ids, index, kStraightOn), kImmediately);
  if (kind >= 10 && kind <= 13) return PutPhrase(ids, PutPhrase(ids, index, kind + 31), kExit);
  return index;
}

}  // namespace

// A failed allocation yields a null table instead of an exception, which is why the road builders
// test GetTable before using it.
EnglishVoicePrompter::EnglishVoicePrompter(TtiEventCatalog* eventTypes, SkinTextLookup texts)
    : ManoeuvrePrompter(new (std::nothrow) EnglishPhraseTable),
      american_(false),
      eventTypes_(eventTypes),
      texts_(std::move(texts)) {}

// Takes a ready table and leaves the event catalogue null and the text lookup empty.
// ComposeTrafficSentence returns before it needs them only if american is true.
EnglishVoicePrompter::EnglishVoicePrompter(PhraseTable* table, bool american)
    : ManoeuvrePrompter(table), american_(american), eventTypes_(nullptr) {}

// Passes on a function that yields the catalogue, not the catalogue itself; it is not called here.
VoicePrompterMaker EnglishVoicePrompter::Maker(std::function<TtiEventCatalog*()> eventTypes) {
  return PrompterMakerOf<EnglishVoicePrompter>(std::move(eventTypes));
}

// Without a unit manager the sentences are metric. The mode is read anew on each call, so a change
// of units takes effect with the next phrase built.
bool EnglishVoicePrompter::IsImperial() const { return unitManager_ != nullptr && unitManager_->GetUnitMode() == 1; }

// Ties event codes to table rows, for example 8 to row 84, "the route is being calculated ".
const EventPhrases& EnglishVoicePrompter::Events() const {
  static constexpr EventPhrase kEvents[] = {{7, 67, 83, true}, {15, 98}, {14, kNoAlternative}, {8, 84},
                                            {9, 85}, {11, 88}, {10, 87}, {12, 86}, {17, 89}};
  // Refers to kEvents rather than copying it; both are static, so the returned reference stays
  // valid after the call. The count comes from std::size and follows the array when an entry is
  // added.
  static constexpr EventPhrases kPhrases{kEvents, std::size(kEvents), kTrafficOnRoute};
  return kPhrases;
}

// Row 63 announces the destination as reached; rows 64 and 67 together say that it cannot be
// reached directly and that guidance ends.
EnglishVoicePrompter::EndRows EnglishVoicePrompter::EndOfRoute() const { return {63, {64, 67}}; }

void EnglishVoicePrompter::AddFollowRoad(int* ids, int subCode, const GuidanceNotice&, std::int32_t distance) {
  AddFollowRoadPhrases(ids, subCode, distance);
}

// Sub-codes 1 and 59 give "you are leaving the area of the loaded map now", sub-code 2 "you will
// leave the area of the loaded map soon". Any other writes nothing.
void EnglishVoicePrompter::AddMapAreaPhrases(int* ids, int subCode) {
  if (subCode == 1 || subCode == 59) {
    PutPhrase(ids, PutPhrase(ids, 0, 65), kNow);
  } else if (subCode == 2) {
    PutPhrase(ids, PutPhrase(ids, 0, 66), kSoon);
  }
}

bool EnglishVoicePrompter::AddManoeuvrePhrases(int* ids, int subCode, int kind, int type, bool tunnel,
                                               const char* roadNumber, const GuidanceNotice& notice) {
  // Roundabouts are reported as handled even when AddRoundaboutPhrases writes nothing, as it does
  // for sub-code 2.
  if (type == 2 || type == 3) {
    AddRoundaboutPhrases(ids, subCode, kind);
    return true;
  }
  int i = subCode == 2 ? PutPhrase(ids, 0, kPrepare) : 0;
  // DirectionRow would also accept 30 and 31, which belong to follow-ups, so they are ruled out
  // here.
  const int direction = (kind >= 8 && kind <= 27) || kind >= 30 ? -1 : DirectionRow(kind);
  if (direction < 0) return false;
  i = PutPhrase(ids, i, direction);
  const bool turning = (kind >= 1 && kind <= 6) || kind == 28 || kind == 29;
  // A road is named only for a real change of direction, not for straight on or a u-turn, and not
  // at sub-code 1. It has to come before the distance: sub-code 6 with kind 2 gives "turn right",
  // the road if there is one, then "after 200 meters".
  if (turning && subCode != 1 && !tunnel) i = AddRoadPhrases(ids, i, roadNumber, notice, nullptr);
  AddDistancePhrases(ids, i, subCode, kind);
  return true;
}

int EnglishVoicePrompter::AddFollowRoadPhrases(int* ids, int subCode, std::int32_t distance) const {
  int i = PutPhrase(ids, 0, kFollowRoad);
  // With imperial units the class is worked out again from the distance, and the notice's sub-code
  // is ignored.
  const int klass = IsImperial() ? UnitManager::MilesPhraseForDistance(distance) : subCode;
  const int kilometers = american_ ? kUsKilometers : kKilometers;
  const int km = FollowRoadKilometres(klass);
  // The British table has no "for one kilometre": one is said as "further".
  if (american_ && km == 1) return PutPhrase(ids, PutPhrase(ids, i, kForOne), kUsKilometer);
  // The "for" rows end at 9, so this needs km to be at most 9. For 3 the row is 69 + 3 - 1 = 71,
  // "for 3 ".
  if (km >= 2) return PutPhrase(ids, PutPhrase(ids, i, kForOne + km - 1), kilometers);
  // Classes 35 to 42 stand for 2 to 9 miles: 35 gives row 70, "for 2 ", and 42 gives row 77, "for
  // 9 ".
  if (klass >= 35 && klass <= 42) return PutPhrase(ids, PutPhrase(ids, i, kForOne + klass - 34), kMiles);
  return PutPhrase(ids, i, kFurther);
}

void EnglishVoicePrompter::AddFollowUp(int* ids, int at, const NoticeCodes& followUp) {
  // "then" is written before it is known whether anything follows. Branches with nothing to say
  // must overwrite it with kEnd, or the sentence would stop on "then".
  ids[at] = kThen;
  // The names bind by position, so this order has to match the members of NoticeCodes.
  const auto [kind, subCode, type] = followUp;
  if (type == 1) {
    if (subCode == 54 || subCode == 56 || subCode == 57) {
      AddTunnelPhrases(ids, at + 1, subCode, kind);
      return;
    }
    // Called without the filter of AddManoeuvrePhrases, so kinds 30 and 31 are spoken here as bare
    // left and bare right.
    const int direction = DirectionRow(kind);
    if (direction < 0) {
      ids[at] = kEnd;
      return;
    }
    PutPhrase(ids, PutPhrase(ids, at + 1, direction), subCode == 58 ? kAfterTunnel : kImmediately);
  } else if (type == 2 || type == 3) {
    // The exit comes before the place here, the reverse of the main sentence: kind 11 gives "then
    // take the second exit at the roundabout immediately".
    int i = at + 1;
    if (kind >= 10 && kind <= 21) i = PutPhrase(ids, PutPhrase(ids, i, kind + 31), kExit);
    PutPhrase(ids, PutPhrase(ids, i, kAtRoundabout), kImmediately);
  } else if (type == 4) {
    ids[at] = kEnd;
  } else {
    PutPhrase(ids, at + 1, kImmediately);
  }
}

int EnglishVoicePrompter::AddDistancePhrases(int* ids, int index, int subCode, int kind) const {
  switch (subCode) {
    case 1:
    case 44:
    case 45: return PutPhrase(ids, index, kNow);
    case 2: return PutPhrase(ids, index, kSoon);
    case 51: return PutPhrase(ids, index, kWhenPossible);
    case 58: return PutPhrase(ids, index, kAfterTunnel);
    case 54:
    case 56:
    case 57: {
      // The tunnel phrase replaces the direction and everything before it.
      ClearPhraseList(ids);
      // The list starts again at 0, so callers that go on writing must use the returned index and
      // not their own.
      return AddTunnelPhrases(ids, 0, subCode, kind);
    }
    default: break;
  }
  const int row = DistanceRow(subCode);
  if (row < 0) return index;
  // The last phrase decides the wording, so "at the roundabout" must stand directly before the
  // distance. Class 6 then gives "200 meters ahead"; after any other phrase it gives "after 200
  // meters", and at the start of a list "after" is left out.
  const bool atRoundabout = index > 0 && ids[index - 1] == kAtRoundabout;
  if (index > 0 && !atRoundabout) index = PutPhrase(ids, index, kAfter);
  const bool imperial = IsImperial();
  // Here a single row takes the place of the number and the unit word.
  if (american_ && imperial) {
    index = PutPhrase(ids, index, MileRow(subCode));
    return atRoundabout ? PutPhrase(ids, index, kAhead) : index;
  }
  // The numbers stay those of the metres; only the unit word follows the unit mode.
  index = PutPhrase(ids, index, row);
  if (atRoundabout) return PutPhrase(ids, PutPhrase(ids, index, imperial ? kYardsFast : kMetersFast), kAhead);
  return PutPhrase(ids, index, imperial ? kYardsSlow : kMetersSlow);
}

int EnglishVoicePrompter::AddRoadPhrases(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice,
                                         bool* said) {
  // The American prompter names no roads.
  PhraseTable* table = GetTable();
  // The said pointer is optional; the American branch below tests it for null before it reports
  // that no road was named.
  if (!american_ && table != nullptr) return table->AddRoadTextPhrases(ids, index, roadNumber, notice, said);
  if (said != nullptr) *said = false;
  return index;
}

int EnglishVoicePrompter::AddMotorwayRoadPhrases(int* ids, int index, const char* roadNumber, bool changeMotorway,
                                                 const GuidanceNotice& notice, bool* said) {
  PhraseTable* table = GetTable();
  bool added = false;
  if (!american_ && table != nullptr && IsSet(roadNumber)) {
    index = PutPhrase(ids, index, table->AddDynamic(changeMotorway ? "change onto " : "follow ", false));
    index = PutPhrase(ids, index, table->AddDynamic(roadNumber, false));
    added = true;
  } else {
    index = PutPhrase(ids, index, kChangeMotorways);
  }
  // Signpost text is spoken only if the notice marks it with the English language code.
  if (!american_ && table != nullptr && notice.GetExtraValue() == kEnglish) {
    index = table->AddSignpostPhrases(ids, index, notice, nullptr);
  }
  // Reports the road number alone; a signpost added without one still gives false.
  if (said != nullptr) *said = added;
  return index;
}

int EnglishVoicePrompter::AddStayBlock(int* ids, int index, bool changeMotorway, const char* roadNumber,
                                       const GuidanceNotice& notice) {
  if (american_) return PutPhrase(ids, index, changeMotorway ? kChangeMotorways : kFollowMotorway);
  return AddMotorwayRoadPhrases(ids, index, roadNumber, changeMotorway, notice, nullptr);
}

int EnglishVoicePrompter::AddLeaveBlock(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice) {
  index = PutPhrase(ids, PutPhrase(ids, index, kLeave), kTheMotorway);
  PhraseTable* table = GetTable();
  const char* signpost = notice.GetExtraText();
  const bool withSignpost = IsSet(signpost) && notice.GetExtraValue() == kEnglish;
  // Without a number or an English signpost the block ends at "leave the motorway", so that
  // "towards" is never left without a target.
  if (american_ || table == nullptr || (!IsSet(roadNumber) && !withSignpost)) return index;
  index = PutPhrase(ids, index, table->AddDynamic(table->GetTowardsWord(), true));
  if (IsSet(roadNumber)) index = PutPhrase(ids, index, table->AddDynamic(roadNumber, true));
  if (withSignpost) index = PutPhrase(ids, index, table->AddDynamic(signpost, false));
  return index;
}

void EnglishVoicePrompter::AddRoundaboutPhrases(int* ids, int subCode, int kind) const {
  if (subCode == 2) return;
  // Must be the phrase right before the distance, because AddDistancePhrases looks back one entry
  // for it. Sub-code 6 with kind 11 gives "at the roundabout 200 meters ahead take the second
  // exit".
  int i = PutPhrase(ids, 0, kAtRoundabout);
  if (subCode != 1) i = AddDistancePhrases(ids, i, subCode, kind);
  if (kind >= 10 && kind <= 21) PutPhrase(ids, PutPhrase(ids, i, kind + 31), kExit);
}

void EnglishVoicePrompter::AddTurnThenExitPhrases(int* ids, int subCode, int kind) {
  int i = AddDistancePhrases(ids, PutPhrase(ids, 0, kTurnRight), subCode, kind);
  // An early notice stops at "turn right soon"; the exit is left for the later ones.
  if (subCode == 2) return;
  i = PutPhrase(ids, i, kThen);
  if (kind >= 10 && kind <= 13) {
    PutPhrase(ids, PutPhrase(ids, i, kind + 31), kExit);
  } else if (kind == 25) {
    PutPhrase(ids, PutPhrase(ids, i, kStraightOn), kImmediately);
  }
}

// Returns false once a sentence has been written and true when the combination has none; in that
// case the list is untouched.
bool EnglishVoicePrompter::ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                                                  std::uint8_t changeDirection, std::uint8_t changeMotorway,
                                                  const char* roadNumber, const GuidanceNotice& notice) {
  const bool leave = keepOn == 0;
  const bool turnAround = changeDirection != 0;
  const bool otherMotorway = changeMotorway != 0;
  // The direction pair, or the stay block; at sub-code 1 the stay block is a row of its own.
  auto stay = [&](int index, bool now) {
    // A change of direction outranks a change of motorway when both flags are set.
    if (turnAround) return PutPhrase(ids, PutPhrase(ids, index, kChange), kDirection);
    if (now) return PutPhrase(ids, index, otherMotorway ? kChangeMotorways : kFollowMotorway);
    return AddStayBlock(ids, index, otherMotorway, roadNumber, notice);
  };
  if (type == 4) {
    if (subCode == 2) {
      const int i = PutPhrase(ids, 0, kPrepare);
      PutPhrase(ids, leave ? AddLeaveBlock(ids, i, roadNumber, notice) : stay(i, false), kSoon);
      return false;
    }
    if (american_ && !leave && !turnAround && !otherMotorway) {
      // "to follow this motorway take the first exit after 200 meters"
      const int i = AddExitPart(ids, PutPhrase(ids, PutPhrase(ids, 0, kTo), kFollowMotorway), kind);
      AddDistancePhrases(ids, i, subCode, kind);
      return false;
    }
    // The road and signpost are left out when leaving here, unlike in the early notice above,
    // which uses AddLeaveBlock.
    int i = leave ? PutPhrase(ids, PutPhrase(ids, 0, kLeave), kTheMotorway) : stay(0, false);
    i = AddDistancePhrases(ids, i, subCode, kind);
    AddExitPart(ids, PutPhrase(ids, i, leave ? kThen : kTherefore), kind);
    return false;
  }
  if (type != 1) return true;
  if (kind == 0) {
    // Straight on can only mean staying, so together with leaving it yields no sentence.
    if (leave) return true;
    if (subCode == 2) {
      stay(PutPhrase(ids, 0, kPrepare), false);
      return false;
    }
    const int i = stay(PutPhrase(ids, PutPhrase(ids, 0, kStraightOn), kTo), subCode == 1);
    AddDistancePhrases(ids, i, subCode, kind);
    return false;
  }
  // Half and plain turns are both said as "bare"; the sharp kinds 3 and 4 match neither side and
  // are refused below.
  const bool rightward = kind == 1 || kind == 2 || kind == 29;
  const bool leftward = kind == 5 || kind == 6 || kind == 28;
  if (!rightward && !leftward && kind != 7) return true;
  const int row = rightward ? kBareRight : leftward ? kBareLeft : 29;
  if (leave) {
    if (subCode == 2) {
      PutPhrase(ids, AddLeaveBlock(ids, PutPhrase(ids, 0, kPrepare), roadNumber, notice), kSoon);
    } else {
      AddDistancePhrases(ids, AddLeaveBlock(ids, 0, roadNumber, notice), subCode, kind);
    }
    return false;
  }
  // The early notice omits the side and says "prepare to" instead. Kind 2 at sub-code 10 with a
  // change of motorway, but no road number or signpost, gives "bare right to change motorways
  // after 500 meters".
  int i = subCode == 2 ? PutPhrase(ids, 0, kPrepare) : PutPhrase(ids, PutPhrase(ids, 0, row), kTo);
  i = stay(i, subCode == 1);
  AddDistancePhrases(ids, i, subCode, kind);
  return false;
}

std::unique_ptr<char[]> EnglishVoicePrompter::ComposeTrafficSentence(const TrafficMessage* message) const {
  // The American prompter has no traffic sentence, and null tells the caller so.
  if (american_) return nullptr;
  const char* opening = GetPhrase(kTrafficOnRoute);
  TrafficSentenceWords words{opening != nullptr ? opening : "", "on ", "kilometer ", "kilometers "};
  // Imperial units change the words and add a conversion, so that the number spoken is in miles
  // too. The new value is built in full before the assignment, so words.opening can be read inside
  // it.
  if (IsImperial()) words = {words.opening, "on ", "mile ", "miles ", KmToWholeMiles};
  // The leading :: is needed because this method hides the free function of the same name. The
  // caller owns the returned text.
  return ::ComposeTrafficSentence(message, eventTypes_, texts_, words);
}
