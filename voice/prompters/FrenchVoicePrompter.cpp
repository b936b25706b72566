/*
 * Turns guidance sub-codes and manoeuvre kinds into French announcements, built as lists of phrase
 * table rows. The builders hand an index along: one writes at the index it is given and answers
 * the next free place, so the order of the calls is the word order. An ordinary manoeuvre puts the
 * distance first, then the manoeuvre and the road, and a follow-up is joined behind it with kThen.
 * ComposeMotorwayPhrases answers true to pass a case back to the ordinary phrasing, before it has
 * written anything. Texts without a row, such as road numbers, enter through the table's
 * AddDynamic, so those paths first check that there is a table.
 */
#include "voice/prompters/FrenchVoicePrompter.h"

#include <iterator>
#include <new>
#include <utility>

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/FollowRoadDistance.h"
#include "voice/prompters/FrenchPhraseTable.h"
#include "voice/prompters/PrompterMaker.h"
#include "voice/prompters/TrafficNotice.h"

namespace {

constexpr int kEnd = PhraseTable::kEnd;
constexpr int kFrench = FrenchPhraseTable::kLanguageId;

// Rows of the French table.
constexpr int kNow = 14;
constexpr int kTurn = 15;
constexpr int kLeft = 16;
constexpr int kRight = 17;
constexpr int kSharp = 18;
constexpr int kSlightly = 19;
constexpr int kThen = 20;
constexpr int kTake = 21;
constexpr int kPrepare = 22;
constexpr int kStraightOn = 25;
constexpr int kKeep = 26;
constexpr int kToKeep = 27;  // "serrer", after "preparez-vous a"
constexpr int kFollowRoad = 28;
constexpr int kFor = 29;
constexpr int kOneKm = 30;  // 30 "1 kilometre" to 38 "9 kilometres"
constexpr int kUntilNext = 39;
constexpr int kRoundabout = 40;
// Exit kinds reach these rows by adding 31: kind 10 gives 41 and kind 21 gives 52. The ordinals
// therefore have to stay one unbroken run.
constexpr int kFirst = 41;  // 41 "la premiere" to 52 "la douzieme"
constexpr int kTwelfth = 52;
constexpr int kIfPossible = 55;
constexpr int kUTurnThen = 56;
constexpr int kUTurn = 57;
constexpr int kInOrderTo = 59;
constexpr int kChange = 60;
constexpr int kExit = 61;
constexpr int kStay = 62;
constexpr int kOnThisMotorway = 63;
constexpr int kMapArea = 65;
constexpr int kLeavingSoon = 66;
constexpr int kLeft_ = 67;
constexpr int kAfter = 75;
constexpr int kIn = 76;
constexpr int kTunnel = 77;
constexpr int kOfDirection = 80;
constexpr int kAt = 81;
constexpr int kJustFollowRoad = 82;
constexpr int kPause = 83;
constexpr int kLeaveMotorway = 84;
constexpr int kChangeMotorway = 85;
constexpr int kTrafficOnRoute = 86;
constexpr int kNoAlternative = 87;
constexpr int kRouteUpdated = 88;

bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

// The sub-codes announced as inside a tunnel. 58 is kept out because it is said as after the
// tunnel, followed by the full manoeuvre.
bool InTunnel(int subCode) { return subCode == 54 || subCode == 56 || subCode == 57; }

// The side said after the tunnel phrases; -1 for kinds without one.
int SideRow(int kind) {
  if ((kind >= 4 && kind <= 6) || kind == 28) return kLeft;
  if ((kind >= 1 && kind <= 3) || kind == 29) return kRight;
  return -1;
}

// The exit half of a motorway announcement. Kinds other than 0, 25 and 10 to 13 add nothing, and
// the index comes back unchanged.
int AddExitPart(int* ids, int index, int kind) {
  if (kind == 0 || kind == 25) return PutPhrase(ids, index, kStraightOn);
  // The innermost call runs first, so the rows land in reading order: kind 11 gives 21, 42, 61.
  if (kind >= 10 && kind <= 13) return PutPhrase(ids, PutPhrase(ids, PutPhrase(ids, index, kTake), kind + 31), kExit);
  return index;
}

// The pair of a motorway manoeuvre of type 1 ("serrez a droite", "faire demi tour").
int AddKeepPair(int* ids, int index, int kind) {
  if (kind == 7) return PutPhrase(ids, index, kUTurnThen);
  // SideRow would answer -1 for a kind without a side. ComposeMotorwayPhrases lets just kinds 1,
  // 2, 5, 6, 7, 28 and 29 through to here, and 7 has already returned.
  return PutPhrase(ids, PutPhrase(ids, index, kKeep), SideRow(kind));
}

}  // namespace

// A failed allocation leaves a null table instead of throwing, which is why the methods below test
// GetTable() before using it. The catalog is kept as a plain pointer and is not freed here, so it
// has to outlive its use in ComposeTrafficSentence.
FrenchVoicePrompter::FrenchVoicePrompter(TtiEventCatalog* eventTypes, SkinTextLookup texts)
    : ManoeuvrePrompter(new (std::nothrow) FrenchPhraseTable), eventTypes_(eventTypes), texts_(std::move(texts)) {}

VoicePrompterMaker FrenchVoicePrompter::Maker(std::function<TtiEventCatalog*()> eventTypes) {
  return PrompterMakerOf<FrenchVoicePrompter>(std::move(eventTypes));
}

const EventPhrases& FrenchVoicePrompter::Events() const {
  // An entry is the event's number followed by one or two rows: event 7 says row 70 and then 71.
  // Both arrays are static because kPhrases points into kEvents and the caller receives a
  // reference.
  static constexpr EventPhrase kEvents[] = {{7, 70, 71}, {14, kNoAlternative}, {15, kRouteUpdated}, {8, 72, 73},
                                            {9, 72, 74}, {11, 78}, {10, 79}, {12, 68}, {17, 89}};
  static constexpr EventPhrases kPhrases{kEvents, std::size(kEvents), kTrafficOnRoute};
  return kPhrases;
}

// Nothing is said after the destination that cannot be reached directly.
FrenchVoicePrompter::EndRows FrenchVoicePrompter::EndOfRoute() const { return {69, {70, 71}, true}; }

void FrenchVoicePrompter::AddFollowRoad(int* ids, int subCode, const GuidanceNotice&, std::int32_t) {
  const int i = PutPhrase(ids, 0, kFollowRoad);
  if (subCode >= 4 && subCode <= 13) {
    // Replaces the row written above; the list stays one phrase long.
    ids[0] = kJustFollowRoad;
  } else if (const int km = FollowRoadKilometres(subCode); km > 0) {
    // The kilometre rows count up from 30, so 4 km gives 30 + 4 - 1 = 33. The run ends at 9 km; a
    // 10 would land on kUntilNext.
    PutPhrase(ids, PutPhrase(ids, i, kFor), kOneKm + km - 1);
  } else if (subCode == 34 || subCode == 53) {
    PutPhrase(ids, i, kUntilNext);
  }
}

void FrenchVoicePrompter::AddMapAreaPhrases(int* ids, int subCode) {
  // Leaving the map area now is said as having left it.
  if (subCode == 2) {
    PutPhrase(ids, PutPhrase(ids, 0, kLeavingSoon), kMapArea);
  } else if (subCode == 1 || subCode == 59) {
    PutPhrase(ids, PutPhrase(ids, 0, kLeft_), kMapArea);
  }
}

bool FrenchVoicePrompter::AddManoeuvrePhrases(int* ids, int subCode, int kind, int type, bool tunnel,
                                              const char* roadNumber, const GuidanceNotice& notice) {
  // The roundabout builder writes its own distance from index 0, so it has to be chosen before the
  // distance is added below.
  if (type == 2 || type == 3) {
    AddRoundaboutPhrases(ids, subCode, kind);
    return true;
  }
  // For sub-code 51 AddDistancePhrases would put "if possible" in front. It is held back here and
  // appended behind the manoeuvre, so a U-turn becomes 57, 55.
  int i = subCode == 51 ? 0 : AddDistancePhrases(ids, 0, subCode);
  if (AddManoeuvre(ids, i, kind, subCode, false)) {
    const bool turning = (kind >= 1 && kind <= 6) || kind == 28 || kind == 29;
    // AddManoeuvre has moved i past its rows, so the road follows directly. Straight on and the
    // U-turn name no road, and neither does an announcement for now or for a tunnel.
    if (turning && subCode != 1 && !tunnel) i = AddRoadPhrases(ids, i, roadNumber, notice, nullptr);
    if (subCode == 51) PutPhrase(ids, i, kIfPossible);
  } else {
    // Nothing of the distance is left behind for a follow-up to be appended to.
    ClearPhraseList(ids);
  }
  return true;
}

bool FrenchVoicePrompter::AddManoeuvre(int* ids, int& index, int kind, int subCode, bool followUp) {
  if (InTunnel(subCode)) {
    // The tunnel phrases name the turning; only the side is left to say.
    const int side = SideRow(kind);
    if (side >= 0) {
      // 54, 56 and 57 stand for the first, second and third turning. With the tunnel words already
      // in the list, sub-code 56 and kind 5 give 76, 77, 21, 42, 16.
      index = PutPhrase(ids, PutPhrase(ids, index, kTake),
                        subCode == 54   ? kFirst
                        : subCode == 56 ? kFirst + 1
                                        : kFirst + 2);
      index = PutPhrase(ids, index, side);
    }
    // Kinds 0 and 7 answer true with nothing appended, which keeps the tunnel words in the list;
    // on false the callers clear them.
    return kind == 0 || kind == 7 || side >= 0;
  }
  // Moves the caller's index along and answers true, so that a case can write its rows and report
  // success in one statement.
  auto put = [&](std::initializer_list<int> rows) {
    for (int row : rows) index = PutPhrase(ids, index, row);
    return true;
  };
  switch (kind) {
    case 0: return put({kStraightOn});
    case 1: return put({kTurn, kSlightly, kRight});
    case 2: return put({kTurn, kRight});
    case 3: return put({kTurn, kSharp, kRight});
    case 4: return put({kTurn, kSharp, kLeft});
    case 5: return put({kTurn, kLeft});
    case 6: return put({kTurn, kSlightly, kLeft});
    case 7: return put({followUp ? kUTurnThen : kUTurn});
    // "preparez-vous a" (sub-code 2) wants the infinitive.
    case 28: return put({subCode == 2 ? kToKeep : kKeep, kLeft});
    case 29: return put({subCode == 2 ? kToKeep : kKeep, kRight});
    default: return false;
  }
}

void FrenchVoicePrompter::AddFollowUp(int* ids, int at, const NoticeCodes& followUp) {
  ids[at] = kThen;
  // The names bind to the members of NoticeCodes by position, so reordering that struct would swap
  // their meanings here without a compile error.
  const auto [kind, subCode, type] = followUp;
  if (type == 1) {
    int i = at + 1;
    if (InTunnel(subCode)) {
      i = PutPhrase(ids, PutPhrase(ids, i, kIn), kTunnel);
    } else if (subCode == 58) {
      i = PutPhrase(ids, PutPhrase(ids, i, kAfter), kTunnel);
    }
    if (!AddManoeuvre(ids, i, kind, subCode, true)) {
      // The tunnel words may already stand behind kThen, so everything from the joining word on is
      // wiped, not just that word.
      for (int j = at; j < PhraseTable::kListSize; ++j) ids[j] = kEnd;
    }
  } else if (type == 2 || type == 3) {
    int i = PutPhrase(ids, at + 1, kRoundabout);
    // Here the ordinal is left out together with the verb for a kind outside 10 to 21, and the
    // roundabout alone is announced.
    if (kind >= 10 && kind <= 21) PutPhrase(ids, PutPhrase(ids, PutPhrase(ids, i, kTake), kind + 31), kExit);
  } else if (type == 4) {
    ids[at] = kEnd;
  }
}

// Translates a sub-code into its opening words. A code without a case leaves the list and the
// index as they were, so the sentence simply starts with the manoeuvre.
int FrenchVoicePrompter::AddDistancePhrases(int* ids, int index, int subCode) {
  const auto put = [&](std::initializer_list<int> rows) { return PutPhrases(ids, index, rows); };
  switch (subCode) {
    case 1:
    case 44:
    case 45: return put({kNow});
    case 2: return put({kPrepare});
    case 3: return put({kAt, 0});
    case 4: return put({kAt, 1});
    case 5: return put({kAt, 2});
    case 6: return put({kAt, 3});
    case 8: return put({kAt, 4});
    case 9: return put({kAt, 5});
    case 10: return put({kAt, 6});
    case 11: return put({kAt, 7});
    // 700 metres are said as 800, as the recordings have always said them.
    case 12:
    case 13: return put({kAt, 9});
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: return put({kAt, kPause, 11});
    case 20: return put({kAt, kPause, 12});
    case 51: return put({kIfPossible});
    case 54:
    case 56:
    case 57: return put({kIn, kTunnel});
    case 58: return put({kAfter, kTunnel});
    default: return index;
  }
}

int FrenchVoicePrompter::AddRoadPhrases(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice,
                                        bool* said) {
  PhraseTable* table = GetTable();
  if (table != nullptr) return table->AddRoadTextPhrases(ids, index, roadNumber, notice, said);
  // Without a table no text can be added, and the caller is told that no road was said.
  if (said != nullptr) *said = false;
  return index;
}

int FrenchVoicePrompter::AddMotorwayRoadPhrases(int* ids, int index, const char* roadNumber, bool changeMotorway,
                                                const GuidanceNotice& notice, bool* said) {
  PhraseTable* table = GetTable();
  bool added = false;
  if (table != nullptr && IsSet(roadNumber)) {
    index = PutPhrase(ids, index, table->AddDynamic(changeMotorway ? "changer vers la " : "rester sur la ", false));
    index = PutPhrase(ids, index, table->AddDynamic(roadNumber, false));
    added = true;
  } else {
    index = PutPhrase(ids, index, kChangeMotorway);
  }
  if (table != nullptr && notice.GetExtraValue() == kFrench)
    index = table->AddSignpostPhrases(ids, index, notice, nullptr);
  // Reports whether the road number was said; a signpost alone does not count.
  if (said != nullptr) *said = added;
  return index;
}

int FrenchVoicePrompter::AddLeaveBlock(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice,
                                       bool spaced) {
  index = PutPhrase(ids, index, kLeaveMotorway);
  PhraseTable* table = GetTable();
  const char* signpost = notice.GetExtraText();
  const bool withSignpost = IsSet(signpost) && notice.GetExtraValue() == kFrench;
  // The towards word is added after this test, so it is not left hanging with neither a number nor
  // a signpost behind it.
  if (table == nullptr || (!IsSet(roadNumber) && !withSignpost)) return index;
  index = PutPhrase(ids, index, table->AddDynamic(table->GetTowardsWord(), true));
  // A blank keeps the number and the signpost apart when they are said right before "soon".
  auto put = [&](const char* text, bool copy) {
    index = PutPhrase(ids, index, table->AddDynamic(text, copy));
    if (spaced) index = PutPhrase(ids, index, table->AddDynamic(" ", false));
  };
  if (IsSet(roadNumber)) put(roadNumber, true);
  if (withSignpost) put(signpost, false);
  return index;
}

void FrenchVoicePrompter::AddRoundaboutPhrases(int* ids, int subCode, int kind) {
  // The advance notice says nothing for a roundabout; the list stays as it was.
  if (subCode == 2) return;
  // Sub-code 5 and kind 12 give 81, 2, 40, 21, 43, 61.
  int i = PutPhrase(ids, PutPhrase(ids, AddDistancePhrases(ids, 0, subCode), kRoundabout), kTake);
  if (kind >= 10 && kind <= 20) {
    i = PutPhrase(ids, i, kind + 31);
  } else if (kind >= 21 && kind <= 24) {
    // The ordinals end at the twelfth, so higher exits are said as the twelfth; 22 + 31 would
    // already be a row outside the run.
    i = PutPhrase(ids, i, kTwelfth);
  }
  PutPhrase(ids, i, kExit);
}

void FrenchVoicePrompter::AddTurnThenExitPhrases(int* ids, int subCode, int kind) {
  if (subCode == 2) {
    // The advance notice stops at the right turn and leaves the exit for the later announcement.
    PutPhrase(ids, PutPhrase(ids, PutPhrase(ids, 0, kPrepare), kTurn), kRight);
    return;
  }
  int i = PutPhrase(ids, PutPhrase(ids, AddDistancePhrases(ids, 0, subCode), kTurn), kRight);
  i = PutPhrase(ids, i, kThen);
  if (kind == 25) {
    // "puis aller tout droit": the straight-on manoeuvre has no exit to take.
    PutPhrase(ids, i, kStraightOn);
    return;
  }
  i = PutPhrase(ids, i, kTake);
  // A kind outside 10 to 13 still gets "take" and "exit", just without an ordinal.
  if (kind >= 10 && kind <= 13) i = PutPhrase(ids, i, kind + 31);
  PutPhrase(ids, i, kExit);
}

bool FrenchVoicePrompter::ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                                                 std::uint8_t changeDirection, std::uint8_t changeMotorway,
                                                 const char* roadNumber, const GuidanceNotice& notice) {
  // keepOn is the inverse of leaving: zero means that the route leaves the motorway.
  const bool leave = keepOn == 0;
  const bool turnAround = changeDirection != 0;
  const bool otherMotorway = changeMotorway != 0;
  auto stay = [&](int index) {
    // Turning around wins over the other flag: when both are set, neither the motorway nor its
    // number is mentioned.
    if (turnAround) return PutPhrase(ids, PutPhrase(ids, index, kChange), kOfDirection);
    return AddMotorwayRoadPhrases(ids, index, roadNumber, otherMotorway, notice, nullptr);
  };
  if (type == 4) {
    if (subCode == 2) {
      const int i = PutPhrase(ids, 0, kPrepare);
      if (leave) {
        AddLeaveBlock(ids, i, roadNumber, notice, true);
      } else {
        stay(i);
      }
      return false;
    }
    if (leave) {
      // When leaving, the distance comes first and the exit last: sub-code 6 and kind 10 give 81,
      // 3, 84, 20, 21, 41, 61.
      const int i = PutPhrase(ids, PutPhrase(ids, AddDistancePhrases(ids, 0, subCode), kLeaveMotorway), kThen);
      AddExitPart(ids, i, kind);
      return false;
    }
    // "prendre la premiere sortie a 200 metres rester sur la A7"
    const int i = AddDistancePhrases(ids, AddExitPart(ids, 0, kind), subCode);
    stay(turnAround ? PutPhrase(ids, i, kInOrderTo) : i);
    return false;
  }
  if (type != 1) return true;
  if (kind == 0) {
    if (leave) return true;
    const int i = PutPhrase(ids, PutPhrase(ids, AddDistancePhrases(ids, 0, subCode), kStraightOn), kInOrderTo);
    if (turnAround) {
      PutPhrase(ids, i, kChangeMotorway);
    } else {
      AddMotorwayRoadPhrases(ids, i, roadNumber, otherMotorway, notice, nullptr);
    }
    return false;
  }
  // The sharp turns, kinds 3 and 4, are missing on purpose of the pairing: they fall back to the
  // ordinary phrasing.
  const bool paired = kind == 1 || kind == 2 || kind == 29 || kind == 5 || kind == 6 || kind == 28 || kind == 7;
  if (!paired) return true;
  if (leave) {
    AddLeaveBlock(ids, AddDistancePhrases(ids, 0, subCode), roadNumber, notice, false);
    return false;
  }
  if (subCode == 2) {
    stay(PutPhrase(ids, 0, kPrepare));
    return false;
  }
  const int i = PutPhrase(ids, AddKeepPair(ids, AddDistancePhrases(ids, 0, subCode), kind), kInOrderTo);
  // Staying on the same motorway uses fixed rows and no road number: sub-code 6 and kind 29 give
  // 81, 3, 26, 17, 59, 62, 63.
  if (!turnAround && !otherMotorway) {
    PutPhrase(ids, PutPhrase(ids, i, kStay), kOnThisMotorway);
  } else {
    stay(i);
  }
  return false;
}

std::unique_ptr<char[]> FrenchVoicePrompter::ComposeTrafficSentence(const TrafficMessage* message) const {
  static constexpr TrafficSentenceWords kWords{"Attention: l'itin\xe9raire comporte des bouchons", "sur la ",
                                               "kilom\xe8tre ", "kilom\xe8tres "};
  // The leading :: is needed, since the plain name would find this member instead of the free
  // function.
  return ::ComposeTrafficSentence(message, eventTypes_, texts_, kWords);
}
