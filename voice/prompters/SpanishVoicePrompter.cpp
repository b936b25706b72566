/*
 * Builds each Spanish announcement as an array of row numbers and plays it in one go. Generate
 * clears the array, lets AddEventPhrases handle notices that are no manoeuvre, then tries the
 * motorway wording, falls back to the ordinary one and may append a linked follow-up. The helpers
 * share one convention: they take the next free index and return the new one, and an unchanged
 * index means that nothing was said. Generate and the helpers test for that to choose the next
 * step, so a helper must not return a moved index without adding a phrase.
 */
#include "voice/prompters/SpanishVoicePrompter.h"

#include <iterator>
#include <new>
#include <utility>

#include "app/frame/UnitManager.h"
#include "guidance/GuidanceNotice.h"
#include "voice/prompters/PrompterMaker.h"
#include "voice/prompters/SpanishPhraseTable.h"
#include "voice/prompters/TrafficNotice.h"

namespace {

constexpr int kEnd = PhraseTable::kEnd;
constexpr int kSpanish = SpanishPhraseTable::kLanguageId;

// Rows of the Spanish table.
constexpr int kTraffic = 3;
// Some code reaches these rows as kind + 11 and not through this constant, so moving the ordinals
// means changing those sums as well.
constexpr int kFirst = 21;  // 21 "la primera" to 35
constexpr int kJust = 38;
constexpr int kAfter = 39;
constexpr int kShortly = 40;
constexpr int kTake = 41;
constexpr int kExit = 42;
constexpr int kAtTheRoundabout = 43;
constexpr int kKeepOn = 44;
constexpr int kStraight = 45;
constexpr int kChange = 46;
constexpr int kDirectionOfTravel = 47;
constexpr int kTurn = 48;
constexpr int kSlightly = 49;
constexpr int kSharply = 50;
constexpr int kKeep = 51;
constexpr int kNow = 52;
constexpr int kRight = 54;
constexpr int kLeft = 55;
constexpr int kOfMotorway = 57;
constexpr int kTheMotorway = 58;
constexpr int kLeave = 59;
constexpr int kForThat = 60;
constexpr int kIn = 61;
constexpr int kMetres = 62;
constexpr int kThousand = 75;
constexpr int kFollow = 76;
constexpr int kTheCourseOf = 77;
constexpr int kRoad = 78;
constexpr int kKilometre = 79;
constexpr int kKilometres = 80;
constexpr int kOne = 81;  // 81 "1" to 90 "10"
constexpr int kLongTime = 91;
// The rows ending in After are used in follow-ups for the tunnel and, for the direction of travel,
// at the end of a turn-back sentence; their texts equal those of the plain rows.
constexpr int kInTunnelAfter = 92;
constexpr int kAfterTunnelAfter = 93;
constexpr int kDirectionOfTravelAfter = 94;
constexpr int kWhenPossible = 95;
constexpr int kInTunnel = 96;
constexpr int kAfterTunnel = 97;

// Null and empty count the same, so a getter's result can be tested without a check of its own.
bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

// Sub-code 9 gives row 69 and so "en 400 metros"; 15 to 20 all give "en 1000 metros". Other
// sub-codes return the index unchanged, which callers read as "no distance".
int AddDistancePhrases(int* ids, int index, int subCode) {
  if (subCode == 1) return PutPhrase(ids, index, kNow);
  if (subCode == 2) return PutPhrase(ids, index, kShortly);
  int row = -1;
  if (subCode >= 3 && subCode <= 14) {
    row = 60 + subCode;  // 63 "50" to 74 "900"
  } else if (subCode >= 15 && subCode <= 20) {
    row = kThousand;
  }
  if (row < 0) return index;
  return PutPhrase(ids, PutPhrase(ids, PutPhrase(ids, index, kIn), row), kMetres);
}

// "tome", the exit's ordinal for kinds 10 to 24, "salida en la rotonda".
int AddRoundaboutPhrases(int* ids, int index, int kind) {
  index = PutPhrase(ids, index, kTake);
  // Kind 12 gives row 23, so the whole reads "tome la tercera salida en la rotonda". Other kinds
  // leave the ordinal out.
  if (kind >= 10 && kind <= 24) index = PutPhrase(ids, index, kind + 11);
  return PutPhrase(ids, PutPhrase(ids, index, kExit), kAtTheRoundabout);
}

// The manoeuvre of a kind; an ordinal (none: -1) stands between "doble" and the side.
int AddTurnPhrases(int* ids, int index, int kind, int ordinal, bool ifPossible) {
  const int start = index;
  // The lambda moves the outer index by reference, and -1 skips the ordinal or the modifier. With
  // ordinal 22 and kSlightly to the right it says "doble la segunda ligeramente a la derecha".
  auto turn = [&](int modifier, int side) {
    index = PutPhrase(ids, index, kTurn);
    if (ordinal >= 0) index = PutPhrase(ids, index, ordinal);
    if (modifier >= 0) index = PutPhrase(ids, index, modifier);
    return PutPhrase(ids, index, side);
  };
  switch (kind) {
    case 0: return PutPhrase(ids, PutPhrase(ids, index, kKeepOn), kStraight);
    case 1: return turn(kSlightly, kRight);
    case 2: return turn(-1, kRight);
    case 3: return turn(kSharply, kRight);
    case 4: return turn(kSharply, kLeft);
    case 5: return turn(-1, kLeft);
    case 6: return turn(kSlightly, kLeft);
    // When "cuando sea posible" follows, the direction is not the last phrase, so the plain row 47
    // is taken; otherwise row 94 closes the sentence.
    case 7:
      index = PutPhrase(ids, index, kChange);
      if (ifPossible) return PutPhrase(ids, PutPhrase(ids, index, kDirectionOfTravel), kWhenPossible);
      return PutPhrase(ids, index, kDirectionOfTravelAfter);
    case 28: return PutPhrase(ids, PutPhrase(ids, index, kKeep), kLeft);
    case 29: return PutPhrase(ids, PutPhrase(ids, index, kKeep), kRight);
    // The unchanged index tells the callers that the kind has no wording.
    default: return start;
  }
}

}  // namespace

// The table is allocated without exceptions and can be null, which is why the methods that add
// dynamic texts test GetTable() first.
SpanishVoicePrompter::SpanishVoicePrompter(TtiEventCatalog* eventTypes, SkinTextLookup texts)
    : PhrasePlayer(new (std::nothrow) SpanishPhraseTable), eventTypes_(eventTypes), texts_(std::move(texts)) {}

VoicePrompterMaker SpanishVoicePrompter::Maker(std::function<TtiEventCatalog*()> eventTypes) {
  return PrompterMakerOf<SpanishVoicePrompter>(std::move(eventTypes));
}

// Unit mode 1 means miles. Without a unit manager the kilometre wording is used.
bool SpanishVoicePrompter::IsImperial() const { return unitManager_ != nullptr && unitManager_->GetUnitMode() == 1; }

void SpanishVoicePrompter::Generate(const GuidanceNotice* notice, std::int8_t roadKind, std::int16_t, std::int32_t) {
  const NoticeCodes codes = NoticeCodes::Of(notice);
  // Has to stay ahead of the first use of *notice below.
  if (codes.SaysNothing()) return;
  const auto [kind, subCode, type] = codes;
  int ids[PhraseTable::kListSize];
  ClearPhraseList(ids);
  bool manoeuvre = false;
  int i = AddEventPhrases(ids, 0, subCode, *notice, &manoeuvre);
  // An event has already said its whole sentence and left the flag false. Sub-codes below 1 get no
  // manoeuvre either.
  if (manoeuvre && subCode >= 1) {
    // Tunnel notices skip the motorway wording even on a motorway, because only
    // AddManoeuvrePhrases adds the tunnel ending.
    const bool tunnel = subCode == 54 || (subCode >= 56 && subCode <= 58);
    const int before = i;
    if (roadKind == 0 && !tunnel) i = AddMotorwayPhrases(ids, i, subCode, kind, type, *notice);
    if (type == 4) {
      // An index equal to before means that the motorway step said nothing. The result is dropped
      // because a type 4 notice takes no follow-up and nothing is added after it.
      if (i == before) AddTurnThenExitPhrases(ids, i, subCode, kind);
    } else {
      if (i == before) i = AddManoeuvrePhrases(ids, i, subCode, kind, type, *notice);
      // Only one link is followed; a notice linked to the follow-up itself is not looked at.
      if (const GuidanceNotice* followUp = notice->GetLinkedNotice()) AddFollowUpPhrases(ids, i, *followUp);
    }
  }
  PlayPhraseList(ids, PhraseTable::kListSize);
}

int SpanishVoicePrompter::AddEventPhrases(int* ids, int index, int subCode, const GuidanceNotice& notice, bool* goOn) {
  // An entry is a notice type and one or two rows: type 7 says row 0 and then row 1, while type 9
  // says just row 6.
  static constexpr EventPhrase kEvents[] = {{7, 0, 1}, {8, 5},  {9, 6},  {10, 8}, {11, 7},
                                            {12, 9},   {14, 4}, {15, 2}, {17, 10}};
  static constexpr EventPhrases kPhrases{kEvents, std::size(kEvents), kTraffic};
  *goOn = false;
  const int type = static_cast<std::int16_t>(notice.GetType());
  const int kind = static_cast<std::int8_t>(notice.GetKind());
  if (const EventPhrase* event = kPhrases.Find(type)) {
    index = PutPhrase(ids, index, event->first);
    return event->second >= 0 ? PutPhrase(ids, index, event->second) : index;
  }
  if (type == 6) {
    if (subCode == 1) return PutPhrase(ids, index, 11);
    if (subCode == 2) return PutPhrase(ids, index, 12);
    if (subCode == 59) return PutPhrase(ids, index, 13);
    return index;
  }
  if (type == 13) {
    index = PutPhrase(ids, index, kTraffic);
    // Without speech, or without a message, the recorded row says it alone.
    const std::unique_ptr<char[]> sentence =
        IsSpeechInUse() ? ComposeTrafficSentence(TrafficMessageOf(notice)) : nullptr;
    // The composed sentence comes after the recorded warning and is added as a dynamic phrase, so
    // it needs both a message and a table.
    if (sentence != nullptr && GetTable() != nullptr)
      index = PutPhrase(ids, index, GetTable()->AddDynamic(sentence.get(), true));
    return index;
  }
  if (kind == 26) return PutPhrase(ids, index, 14);
  if (kind == 27) return PutPhrase(ids, index, 15);
  if (kind == 32) {
    // These two sub-codes give no length: "seguir durante un largo tiempo el trazado de la
    // carretera".
    if (subCode == 34 || subCode == 53) {
      for (int row : {kFollow, kLongTime, kTheCourseOf, kRoad}) index = PutPhrase(ids, index, row);
      return index;
    }
    for (int row : {kFollow, kTheCourseOf, kRoad}) index = PutPhrase(ids, index, row);
    // One kilometre needs the singular noun, so it is kept apart from the others. From 27 on the
    // count is the sub-code less 24: 27 gives row 81 + 2 = 83, "3", and 33 gives row 89, "9".
    if (subCode == 15 || subCode == 20) return PutPhrase(ids, PutPhrase(ids, index, kOne), kKilometre);
    if (subCode == 25 || subCode == 26) return PutPhrase(ids, PutPhrase(ids, index, kOne + 1), kKilometres);
    if (subCode >= 27 && subCode <= 33) return PutPhrase(ids, PutPhrase(ids, index, kOne + subCode - 25), kKilometres);
    return index;
  }
  *goOn = true;
  return index;
}

int SpanishVoicePrompter::AddManoeuvrePhrases(int* ids, int index, int subCode, int kind, int type,
                                              const GuidanceNotice& notice) {
  const bool tunnel = subCode == 54 || (subCode >= 56 && subCode <= 58);
  index = AddDistancePhrases(ids, index, subCode);
  if (type == 2 || type == 3) return AddRoundaboutPhrases(ids, index, kind);
  // In a tunnel the sub-code counts the turnings: with kind 2, sub-code 56 reads "doble la segunda
  // a la derecha en el túnel".
  const int ordinal = subCode == 56 ? kFirst + 1 : subCode == 57 ? kFirst + 2 : -1;
  const int start = index;
  index = AddTurnPhrases(ids, index, kind, ordinal, subCode == 51);
  if (index == start) return index;
  const bool turning = (kind >= 1 && kind <= 6) || kind == 28 || kind == 29;
  // The road name belongs only to a turn or to keeping to a side. It is left out for an immediate
  // "ahora" and in tunnels, where the tunnel phrase closes the sentence.
  if (turning && subCode != 1 && !tunnel) index = AddRoadPhrases(ids, index, notice);
  if (subCode == 54 || subCode == 56 || subCode == 57) return PutPhrase(ids, index, kInTunnel);
  if (subCode == 58) return PutPhrase(ids, index, kAfterTunnel);
  return index;
}

int SpanishVoicePrompter::AddRoadPhrases(int* ids, int index, const GuidanceNotice& notice) {
  PhraseTable* table = GetTable();
  const char* street = notice.GetRoadName();
  // A name is spoken only if its language code is the Spanish one; a name in another language is
  // dropped and the turn is said without it.
  if (table == nullptr || !IsSet(street) || notice.GetRoadNameValue() != kSpanish) return index;
  index = PutPhrase(ids, index, table->AddDynamic("en la ", false));
  return PutPhrase(ids, index, table->AddDynamic(street, false));
}

// "justo despuÈs" and the exit: "tome" with the ordinal of kinds 10 to 13 and "salida", or
// "seguir recto" for kinds 0 and 25; nothing for other kinds.
int SpanishVoicePrompter::AddExitPhrases(int* ids, int index, int kind) {
  // "justo después" is added inside each branch, so a kind without an exit wording leaves no loose
  // joining words. Kind 11 gives "justo después tome la segunda salida".
  if (kind >= 10 && kind <= 13) {
    index = PutPhrase(ids, PutPhrase(ids, index, kJust), kAfter);
    return PutPhrase(ids, PutPhrase(ids, PutPhrase(ids, index, kTake), kind + 11), kExit);
  }
  if (kind == 0 || kind == 25) {
    index = PutPhrase(ids, PutPhrase(ids, index, kJust), kAfter);
    return PutPhrase(ids, PutPhrase(ids, index, kKeepOn), kStraight);
  }
  return index;
}

int SpanishVoicePrompter::AddTurnThenExitPhrases(int* ids, int index, int subCode, int kind) {
  const int start = index;
  index = AddDistancePhrases(ids, index, subCode);
  // Without a distance the notice is not said, as the other languages keep it.
  if (index == start) return index;
  index = PutPhrase(ids, PutPhrase(ids, index, kTurn), kRight);
  // The early notice, sub-code 2, stops at "en breve doble a la derecha". At 300 metres and kind
  // 10 the sentence goes on with "justo después tome la primera salida".
  return subCode == 2 ? index : AddExitPhrases(ids, index, kind);
}

int SpanishVoicePrompter::AddMotorwayPhrases(int* ids, int index, int subCode, int kind, int type,
                                             const GuidanceNotice& notice) {
  // Roundabouts keep their own phrasing on a motorway.
  if (type != 1 && type != 4) return index;
  // Both flags start at zero so that they have a defined value whatever GetSideInfo writes. Its
  // result 0 means that the route leaves the motorway.
  std::uint8_t changeDirection = 0;
  std::uint8_t changeMotorway = 0;
  const bool leave = notice.GetSideInfo(&changeDirection, &changeMotorway) == 0;
  const int start = index;
  index = AddDistancePhrases(ids, index, subCode);
  // Returning the untouched index sends Generate on to AddTurnThenExitPhrases, which is silent
  // without a distance too. A type 1 notice goes on and is said without timing.
  if (type == 4 && index == start) return index;
  if (leave) {
    index = PutPhrase(ids, PutPhrase(ids, index, kLeave), kTheMotorway);
    return type == 4 && subCode != 2 ? AddExitPhrases(ids, index, kind) : index;
  }
  if (changeDirection != 0) {
    index = PutPhrase(ids, PutPhrase(ids, index, kChange), kDirectionOfTravel);
  } else {
    // The same flag picks both words, giving "cambie de autopista" or "seguir la autopista"; the
    // two lines must be changed together.
    index = PutPhrase(ids, index, changeMotorway != 0 ? kChange : kKeepOn);
    index = PutPhrase(ids, index, changeMotorway != 0 ? kOfMotorway : kTheMotorway);
    const char* roadNumber = notice.GetText();
    const char* signpost = notice.GetExtraText();
    // The signpost must be in Spanish, while the road number is spoken whatever the language.
    const bool withSignpost = IsSet(signpost) && notice.GetExtraValue() == kSpanish;
    PhraseTable* table = GetTable();
    // "en dirección" is added only when a number or a signpost will follow it.
    if (table != nullptr && (IsSet(roadNumber) || withSignpost)) {
      index = PutPhrase(ids, index, table->AddDynamic("en direcci\xf3n ", true));
      if (IsSet(roadNumber)) index = PutPhrase(ids, index, table->AddDynamic(roadNumber, true));
      if (withSignpost) index = PutPhrase(ids, index, table->AddDynamic(signpost, false));
    }
  }
  if (type == 4) return subCode == 2 ? index : AddExitPhrases(ids, index, kind);
  index = PutPhrase(ids, index, kForThat);
  if (kind == 0) return PutPhrase(ids, PutPhrase(ids, index, kKeepOn), kStraight);
  // On a motorway the turn kinds 1 and 2 are spoken like kind 29, as keeping to the right; 5 and 6
  // are likewise joined with 28 on the left.
  if (kind == 1 || kind == 2 || kind == 29) return PutPhrase(ids, PutPhrase(ids, index, kKeep), kRight);
  if (kind == 5 || kind == 6 || kind == 28) return PutPhrase(ids, PutPhrase(ids, index, kKeep), kLeft);
  return index;
}

int SpanishVoicePrompter::AddFollowUpPhrases(int* ids, int index, const GuidanceNotice& followUp) {
  const int kind = static_cast<std::int8_t>(followUp.GetKind());
  const int type = static_cast<std::int16_t>(followUp.GetType());
  const int subCode = static_cast<std::int8_t>(followUp.GetSubCode());
  // A follow-up that is itself a turn followed by an exit is not joined, as in the other languages.
  if (type == 4) return index;
  const int start = index;
  index = PutPhrase(ids, PutPhrase(ids, index, kJust), kAfter);
  if (type == 2 || type == 3) return AddRoundaboutPhrases(ids, index, kind);
  if (type != 1) return index;
  if (kind == 7) return PutPhrase(ids, PutPhrase(ids, index, kChange), kDirectionOfTravel);
  int ordinal = -1;
  // Follow-ups have more counted sub-codes than the main manoeuvre: 44 and 45 give "la segunda"
  // and "la tercera" outside a tunnel, and 55 gives "la primera" inside one.
  switch (subCode) {
    case 44:
    case 56: ordinal = kFirst + 1; break;
    case 45:
    case 57: ordinal = kFirst + 2; break;
    case 55: ordinal = kFirst; break;
    default: break;
  }
  const int turned = AddTurnPhrases(ids, index, kind, ordinal, false);
  if (turned == index) {
    // A kind that is not said leaves no "justo despu√©s" behind.
    for (int i = start; i < turned && i < PhraseTable::kListSize; ++i) ids[i] = kEnd;
    return start;
  }
  // Sub-code 55 counts as a tunnel here, unlike in AddManoeuvrePhrases, so its "la primera" is
  // followed by "en el túnel".
  if (subCode >= 54 && subCode <= 57) return PutPhrase(ids, turned, kInTunnelAfter);
  if (subCode == 58) return PutPhrase(ids, turned, kAfterTunnelAfter);
  return turned;
}

std::unique_ptr<char[]> SpanishVoicePrompter::ComposeTrafficSentence(const TrafficMessage* message) const {
  TrafficSentenceWords words{"", "en el ", "kil\xf3metro ", "kil\xf3metros "};
  // Miles replace the unit words and bring KmToWholeMiles along as the converter, so the number
  // and its unit change together.
  if (IsImperial()) words = {"", "en el ", "milla ", "millas ", KmToWholeMiles};
  // The leading :: is needed: inside the class the plain name finds this member, which hides the
  // free function.
  return ::ComposeTrafficSentence(message, eventTypes_, texts_, words);
}
