/*
 * Composes the German announcements as lists of phrase table rows, with the verb at the end as
 * German wants it: distance, direction, road, then "abbiegen" or "folgen". The builders pass an
 * index along and answer the next free place, so call order is word order. Unlike the French
 * prompter it spells road numbers from letter and number rows, and uses dynamic text for
 * signposts, street names and the "richtung" part. The motorway phrasing builds on the same
 * distance words and answers true where the ordinary phrasing has to take over. The rows for
 * turning and keeping come from rows_, set once at construction.
 */
#include "voice/prompters/GermanVoicePrompter.h"

#include <iterator>
#include <new>
#include <utility>

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/FollowRoadDistance.h"
#include "voice/prompters/GermanPhraseTable.h"
#include "voice/prompters/PrompterMaker.h"
#include "voice/prompters/TrafficNotice.h"
#include "voice/prompters/TrafficSentence.h"

namespace {

constexpr int kEnd = PhraseTable::kEnd;
constexpr int kGerman = GermanPhraseTable::kLanguageId;

// Rows of the German table.
constexpr int kMetres = 12;
constexpr int kKilometres = 13;
constexpr int kNow = 15;
constexpr int kRoundabout = 17;
constexpr int kIn = 18;
constexpr int kStraightOn = 32;
constexpr int kAlso = 33;
constexpr int kChangeMotorway = 34;
constexpr int kChangeDirection = 35;
constexpr int kLeaveMotorway = 38;
constexpr int kTheMotorway = 39;
// Exit kinds reach these rows by adding 31: kind 10 gives 41 and kind 24 gives 55.
constexpr int kFirstExit = 41;  // 41 "die erste" to 55 "die fünfzehnte"
constexpr int kTurn = 58;
constexpr int kTakeExit = 60;
constexpr int kPause = 61;
constexpr int kThenAtOnce = 63;
constexpr int kSoon = 64;
constexpr int kFollowRoad = 65;
constexpr int kFollow = 66;
constexpr int kKeepRight = 68;
constexpr int kKeepLeft = 69;
constexpr int kVeryLong = 77;
constexpr int kOne = 82;  // "einen" (Kilometer)
constexpr int kFollowMotorway = 91;
constexpr int kTrafficOnRoute = 100;
// Also the base of the digits said before "hundert" or "tausend": 155 + 2 is row 157, "zwei ", and
// 155 + 9 is row 164, "neun ".
constexpr int kHundred = 155;
constexpr int kThousand = 137;
constexpr int kLetterA = 180;
constexpr int kGoOnFollowing = 206;
constexpr int kOfThe = 207;
constexpr int kOntoThe = 208;
constexpr int kChange = 209;
constexpr int kExitMotorway = 210;
constexpr int kLeave = 211;

// The turning rows of kinds 1 to 6: half right, right, sharp right, sharp left, left, half left.
constexpr int kDirections[] = {21, 20, 22, 26, 24, 25};

bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

// The number after a road number's leading letters: the digits from the first digit on, up to
// the first other character; 0 without digits, and a value above 9999 stays above it.
int RoadNumberValue(const char* text) {
  while (*text != '\0' && (*text < '0' || *text > '9')) ++text;
  int value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Stops growing once it is past 9999, so a long run of digits cannot overflow: 123456 stays at
    // 12345, which the callers reject as too large. "A7" gives 7 and "B96a" gives 96.
    if (value <= 9999) value = value * 10 + (*text - '0');
  }
  return value;
}

int AddLetters(int* ids, int index, const char* text) {
  // Stops at the first digit, where RoadNumberValue starts, so the two together cover "A7" as
  // letter and number. Blanks and hyphens in between have no row and are dropped.
  for (; *text != '\0' && (*text < '0' || *text > '9'); ++text) {
    index = GermanVoicePrompter::AddLetterPhrase(ids, index, *text);
  }
  return index;
}

// The sub-code's prefix of a follow-up manoeuvre of type 1.
int AddFollowUpPrefix(int* ids, int index, int subCode) {
  // A follow-up names no metres. Codes 44 and 45 mean the second and third turning here, while
  // AddDistancePhrases says both as "jetzt".
  switch (subCode) {
    case 44: return PutPhrase(ids, index, 56);
    case 45: return PutPhrase(ids, index, 57);
    case 54:
    case 55: return PutPhrase(ids, PutPhrase(ids, index, 10), kFirstExit);
    case 56: return PutPhrase(ids, PutPhrase(ids, index, 10), 56);
    case 57: return PutPhrase(ids, PutPhrase(ids, index, 10), 57);
    case 58: return PutPhrase(ids, index, 11);
    default: return index;
  }
}

}  // namespace

// Fills the rows by position: the closing verb, keep left, keep right, then the follow-up rows for
// kinds 28 to 31. The table is null when the allocation fails, hence the checks of GetTable()
// below.
GermanVoicePrompter::GermanVoicePrompter(TtiEventCatalog* eventTypes, SkinTextLookup texts)
    : GermanVoicePrompter(new (std::nothrow) GermanPhraseTable, {kTurn, kKeepLeft, kKeepRight, {69, 68, 69, 68}},
                          eventTypes, std::move(texts)) {}

// Takes a table and rows from outside, so the same sentence patterns can be used with another
// vocabulary. A negative closing row means that no verb is said after a turn.
GermanVoicePrompter::GermanVoicePrompter(PhraseTable* table, const ManoeuvreRows& rows, TtiEventCatalog* eventTypes,
                                         SkinTextLookup texts)
    : ManoeuvrePrompter(table), eventTypes_(eventTypes), texts_(std::move(texts)), rows_(rows) {}

const EventPhrases& GermanVoicePrompter::Events() const {
  // An entry is an event number with one or two rows: event 7 says row 74, that the guidance ends,
  // and then row 92, that the destination lies in the direction of the arrow.
  static constexpr EventPhrase kEvents[] = {{7, 74, 92}, {15, 99}, {14, 98}, {8, 96}, {9, 95},
                                            {11, 94}, {10, 93}, {12, 73}, {17, 70}};
  static constexpr EventPhrases kPhrases{kEvents, std::size(kEvents), kTrafficOnRoute};
  return kPhrases;
}

void GermanVoicePrompter::AddFollowRoadPhrases(int* ids, int subCode, const GuidanceNotice& notice) {
  int i = PutPhrase(ids, 0, kFollowRoad);
  // Up to nine kilometres the sub-code's class gives the number, as every other language says it
  // (9.7 km is "nine"); the notice's own kilometres, rounded to the nearest, only beyond that.
  const int classKm = FollowRoadKilometres(subCode);
  const int km = classKm != 0 ? classKm : notice.GetDistanceKm();
  // One kilometre needs "einen" in place of the number row "eins". Twelve become 65, 112, 13, 66.
  // The limit of 9000 lies below the 9999 that AddNumberPhrases can say, and a distance of zero
  // leaves just "follow the road".
  if (km == 1) {
    i = PutPhrase(ids, PutPhrase(ids, i, kOne), kKilometres);
  } else if (km >= 2 && km <= 9000) {
    i = PutPhrase(ids, AddNumberPhrases(ids, i, km), kKilometres);
  } else if (km > 9000) {
    i = PutPhrase(ids, i, kVeryLong);
  }
  PutPhrase(ids, i, kFollow);
}

void GermanVoicePrompter::AddMapAreaPhrases(int* ids, int subCode) {
  if (subCode == 1 || subCode == 2) {
    // German puts the time in the middle, "Sie verlassen jetzt den geladenen Kartenbereich": rows
    // 75, 15, 76.
    PutPhrase(ids, PutPhrase(ids, PutPhrase(ids, 0, 75), subCode == 1 ? kNow : kSoon), 76);
  } else if (subCode == 59) {
    ids[0] = 97;
  }
}

int GermanVoicePrompter::AddDistance(int* ids, int index, int subCode) {
  return AddDistancePhrases(ids, index, subCode);
}

int GermanVoicePrompter::AddRoundabout(int* ids, int index, int kind) { return AddRoundaboutPhrases(ids, index, kind); }

// The exit behind "dazu" or "danach gleich": kind 11 gives 42, 60. Kinds other than 0, 25 and 10
// to 13 add nothing.
int GermanVoicePrompter::AddExitPart(int* ids, int index, int kind) {
  if (kind == 0 || kind == 25) return PutPhrase(ids, index, kStraightOn);
  if (kind >= 10 && kind <= 13) return PutPhrase(ids, PutPhrase(ids, index, kind + 31), kTakeExit);
  return index;
}

int GermanVoicePrompter::UTurnRow(int) const { return 28; }

// The row with the bare metre number, or -1 for a code that has none, such as 7 or 19. Code 10
// gives 10 - 4 = 6, "fünfhundert".
int GermanVoicePrompter::MetreRow(int subCode) {
  if (subCode >= 3 && subCode <= 6) return subCode - 3;
  if (subCode >= 8 && subCode <= 11) return subCode - 4;
  if (subCode == 12 || subCode == 13) return 8;
  if ((subCode >= 14 && subCode <= 18) || subCode == 20) return 9;
  return -1;
}

// Compares with the language of the table in use, not with kGerman, so it also holds for a table
// passed to the second constructor.
bool GermanVoicePrompter::HasSignpost(const GuidanceNotice& notice) const {
  return IsSet(notice.GetExtraText()) && GetTable() != nullptr && notice.GetExtraValue() == GetTable()->GetLanguageId();
}

int GermanVoicePrompter::AddTowardsStrings(int* ids, int index, const char* word, const char* roadNumber,
                                           const GuidanceNotice& notice) {
  PhraseTable* table = GetTable();
  const bool withSignpost = HasSignpost(notice);
  // Leaves before the word is added, so "richtung" is not said without a number or a signpost
  // behind it.
  if (table == nullptr || (!IsSet(roadNumber) && !withSignpost)) return index;
  index = PutPhrase(ids, index, table->AddDynamic(word, true));
  if (IsSet(roadNumber)) index = PutPhrase(ids, index, table->AddDynamic(roadNumber, true));
  if (withSignpost) index = PutPhrase(ids, index, table->AddDynamic(notice.GetExtraText(), false));
  return index;
}

VoicePrompterMaker GermanVoicePrompter::Maker(std::function<TtiEventCatalog*()> eventTypes) {
  return PrompterMakerOf<GermanVoicePrompter>(std::move(eventTypes));
}

GermanVoicePrompter::EndRows GermanVoicePrompter::EndOfRoute() const { return {72, {73, 74}}; }

void GermanVoicePrompter::AddFollowRoad(int* ids, int subCode, const GuidanceNotice& notice, std::int32_t) {
  AddFollowRoadPhrases(ids, subCode, notice);
}

bool GermanVoicePrompter::AddManoeuvrePhrases(int* ids, int subCode, int kind, int type, bool tunnel,
                                              const char* roadNumber, const GuidanceNotice& notice) {
  int i = AddDistance(ids, 0, subCode);
  const bool withRoad = subCode != 1 && !tunnel;
  if (type == 2 || type == 3) {
    AddRoundabout(ids, i, kind);
  } else if (kind == 0) {
    PutPhrase(ids, i, kStraightOn);
  } else if (kind >= 1 && kind <= 6) {
    i = PutPhrase(ids, i, kDirections[kind - 1]);
    if (withRoad) i = AddRoadPhrases(ids, i, roadNumber, notice, nullptr);
    // The verb follows the road. Code 6, kind 2 and "A7" give 18, 3, 12, 20, 208, 180, 107, 58:
    // "In zweihundert metern rechts auf die A sieben abbiegen".
    if (rows_.closing >= 0) PutPhrase(ids, i, rows_.closing);
  } else if (kind == 7) {
    PutPhrase(ids, i, UTurnRow(subCode));
  } else if (kind == 28 || kind == 29) {
    i = PutPhrase(ids, i, kind == 28 ? rows_.keepLeft : rows_.keepRight);
    if (withRoad) AddRoadPhrases(ids, i, roadNumber, notice, nullptr);
  } else {
    // Nothing of the distance is left behind for a follow-up to be appended to.
    ClearPhraseList(ids);
  }
  return true;
}

void GermanVoicePrompter::AddFollowUp(int* ids, int at, const NoticeCodes& followUp) {
  // Written first and taken back below when the manoeuvre is not spoken, so that the sentence does
  // not end on "danach gleich".
  ids[at] = kThenAtOnce;
  const auto [kind, subCode, type] = followUp;
  if (type == 1) {
    const int i = AddFollowUpPrefix(ids, at + 1, subCode);
    if (kind == 0) {
      PutPhrase(ids, i, kStraightOn);
    } else if (kind >= 1 && kind <= 6) {
      const int next = PutPhrase(ids, i, kDirections[kind - 1]);
      if (rows_.closing >= 0) PutPhrase(ids, next, rows_.closing);
    } else if (kind == 7) {
      PutPhrase(ids, i, 28);
    } else if (kind >= 28 && kind <= 31) {
      // Kinds 30 and 31 are accepted here besides 28 and 29; with the German rows they are said as
      // keep left and keep right too.
      PutPhrase(ids, i, rows_.followUpKeep[kind - 28]);
    } else {
      ids[at] = kEnd;
    }
  } else if (type == 2 || type == 3) {
    AddRoundabout(ids, at + 1, kind);
  } else if (type == 4) {
    ids[at] = kEnd;
  }
}

// Opening words for a sub-code. For an unknown code the index comes back unchanged; called with
// index 0, the answer 0 is how the motorway and turn-then-exit methods recognise it.
int GermanVoicePrompter::AddDistancePhrases(int* ids, int index, int subCode) {
  const auto put = [&](std::initializer_list<int> rows) { return PutPhrases(ids, index, rows); };
  switch (subCode) {
    case 1:
    case 44:
    case 45: return put({kNow});
    case 2: return put({kSoon});
    case 51: return put({29});
    case 52: return put({81});
    case 54:
    case 55: return put({10, kFirstExit});
    case 56: return put({10, 56});
    case 57: return put({10, 57});
    case 58: return put({11});
    case 3: return put({kIn, 0, kMetres});
    case 4: return put({kIn, kHundred, kMetres});
    // 150 metres are put together from "hundert" and "fünfzig" instead of using the single row 2.
    case 5: return put({kIn, kHundred, 123, kMetres});
    case 6: return put({kIn, 3, kMetres});
    case 8: return put({kIn, 4, kMetres});
    case 9: return put({kIn, 5, kMetres});
    case 10: return put({kIn, 6, kMetres});
    case 11: return put({kIn, 7, kMetres});
    case 12:
    case 13: return put({kIn, 8, kMetres});
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 20: return put({kIn, kThousand, kMetres});
    default: return index;
  }
}

int GermanVoicePrompter::AddRoundaboutPhrases(int* ids, int index, int kind) {
  PutPhrase(ids, index, kRoundabout);
  if (kind >= 10 && kind <= 24) PutPhrase(ids, index + 1, kind + 31);
  // The ordinal has a fixed place between the two phrases: kind 12 gives 17, 43, 60.
  return PutPhrase(ids, index + 2, kTakeExit);
}

int GermanVoicePrompter::AddNumberPhrases(int* ids, int index, int number) {
  // Numbers outside 1 to 9999 add nothing.
  if (number < 1 || number > 9999) return index;
  int n = number;
  bool thousands = false;
  if (n >= 1000) {
    index = PutPhrase(ids, PutPhrase(ids, index, kHundred + n / 1000), kThousand);
    thousands = true;
    n %= 1000;
  }
  if (n > 99) {
    const int hundreds = n / 100;
    const int rest = n % 100;
    // Full hundreds have rows of their own, so 300 is the single row 127 + 3 = 130.
    if (rest == 0) return PutPhrase(ids, index, 127 + hundreds);
    if (hundreds == 1) {
      // "Einhundert" after thousands, plain "hundert" at the start: 2150 ends in 128, 123, while
      // 150 is 155, 123.
      index = PutPhrase(ids, index, thousands ? 128 : kHundred);
    } else {
      index = PutPhrase(ids, PutPhrase(ids, index, kHundred + hundreds), kHundred);
    }
    n = rest;
  }
  // Reached with zero after full thousands: 3000 is complete with 158, 137.
  if (n == 0) return index;
  if (n < 20) return PutPhrase(ids, index, 100 + n);
  // German says the ones before the tens, so 45 is 150 "fünfund" and 167 "vierzig". The whole of
  // 2345 is 157, 137, 158, 155, 150, 167. The tens behind "und" use rows 165 to 172, not the rows
  // for round tens.
  if (n % 10 != 0) return PutPhrase(ids, PutPhrase(ids, index, 145 + n % 10), 163 + n / 10);
  return PutPhrase(ids, index, 118 + n / 10);
}

int GermanVoicePrompter::AddLetterPhrase(int* ids, int index, char character) {
  // Without the cast a byte above 127 would be negative where char is signed, and the comparisons
  // below would miss it.
  int c = static_cast<unsigned char>(character);
  // Raises small letters by 32, with 247 left out because it is the division sign and not a
  // letter. Accented letters become capitals too, but they lie beyond Z and are then dropped; 'b'
  // becomes 'B' and gives row 181.
  if ((c >= 'a' && c <= 'z') || (c >= 224 && c <= 246) || (c >= 248 && c <= 254)) c -= 32;
  if (c < 'A' || c > 'Z') return index;
  return PutPhrase(ids, index, kLetterA + c - 'A');
}

int GermanVoicePrompter::AddRoadPhrases(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice,
                                        bool* said) {
  if (rows_.roadAsText) {
    return GetTable() != nullptr ? GetTable()->AddRoadTextPhrases(ids, index, roadNumber, notice, said) : index;
  }
  bool added = false;
  const int number = RoadNumberValue(roadNumber);
  if (number >= 1 && number <= 9999) {
    index = PutPhrase(ids, index, kOntoThe);
    index = AddNumberPhrases(ids, AddLetters(ids, index, roadNumber), number);
    added = true;
  }
  PhraseTable* table = GetTable();
  if (table != nullptr && IsSet(notice.GetExtraText()) && notice.GetExtraValue() == kGerman) {
    bool signpost = false;
    index = table->AddSignpostPhrases(ids, index, notice, &signpost);
    added = added || signpost;
  }
  // The street name is the fallback: it is said when neither a road number nor a signpost was, and
  // again just when it is in German.
  if (!added && table != nullptr && IsSet(notice.GetRoadName()) && notice.GetRoadNameValue() == kGerman) {
    index = table->AddStreetPhrases(ids, index, table->GetOntoWord(), notice, &added);
  }
  if (said != nullptr) *said = added;
  return index;
}

int GermanVoicePrompter::AddMotorwayRoadPhrases(int* ids, int index, const char* roadNumber, bool changeMotorway,
                                                const GuidanceNotice& notice, bool* said) {
  const bool hasNumber = IsSet(roadNumber);
  if (hasNumber) {
    // "Auf die" goes with "wechseln" and "der" with "weiter folgen", the verb chosen at the end.
    // Staying on the A7 gives 207, 180, 107, 206; changing to it gives 208, 180, 107, 209.
    index = AddLetters(ids, PutPhrase(ids, index, changeMotorway ? kOntoThe : kOfThe), roadNumber);
    const int number = RoadNumberValue(roadNumber);
    if (number < 1 || number > 9999) {
      if (said != nullptr) *said = false;
      return index;
    }
    index = AddNumberPhrases(ids, index, number);
  } else {
    index = PutPhrase(ids, index, kTheMotorway);
  }
  PhraseTable* table = GetTable();
  if (table != nullptr && IsSet(notice.GetExtraText()) && notice.GetExtraValue() == kGerman) {
    index = table->AddSignpostPhrases(ids, index, notice, nullptr);
  }
  index = PutPhrase(ids, index, !hasNumber || changeMotorway ? kChange : kGoOnFollowing);
  if (said != nullptr) *said = true;
  return index;
}

void GermanVoicePrompter::AddTurnThenExitPhrases(int* ids, int subCode, int kind) {
  int i = AddDistance(ids, 0, subCode);
  // No distance was written, so there is no last row to look at: ids[i - 1] would lie before the
  // list.
  if (i == 0) return;
  // The last row tells whether this is the advance notice, which stops after the turn. Otherwise
  // code 6 and kind 11 give 18, 3, 12, 20, 58, 63, 42, 60.
  const bool soon = ids[i - 1] == kSoon;
  i = PutPhrase(ids, PutPhrase(ids, i, 20), kTurn);
  if (soon) return;
  i = PutPhrase(ids, i, kThenAtOnce);
  if (kind != 0) AddExitPart(ids, i, kind);
}

int GermanVoicePrompter::AddStayOnMotorway(int* ids, int index, bool changeDirection, bool changeMotorway,
                                           const char* roadNumber, const GuidanceNotice& notice) {
  // A change of direction wins over a change of motorway and is said without number or signpost.
  if (changeDirection) return PutPhrase(ids, index, kChangeDirection);
  bool said = false;
  index = AddMotorwayRoadPhrases(ids, index, roadNumber, changeMotorway, notice, &said);
  if (!said) index = PutPhrase(ids, index, changeMotorway ? kChangeMotorway : kFollowMotorway);
  return index;
}

int GermanVoicePrompter::AddExitBlock(int* ids, int index, const char* roadNumber, const GuidanceNotice& notice) {
  index = PutPhrase(ids, index, kExitMotorway);
  if (GetTable() != nullptr && (IsSet(roadNumber) || HasSignpost(notice))) {
    // The destination stands between "die autobahn" and "verlassen", set off by a pause: "A7"
    // gives 210, 61, "richtung ", "A7", 211.
    index = AddTowardsStrings(ids, PutPhrase(ids, index, kPause), "richtung ", roadNumber, notice);
  }
  return PutPhrase(ids, index, kLeave);
}

bool GermanVoicePrompter::ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                                                 std::uint8_t changeDirection, std::uint8_t changeMotorway,
                                                 const char* roadNumber, const GuidanceNotice& notice) {
  // Written before the case is known. When true is answered below, these rows are still in the
  // list, and AddManoeuvrePhrases writes the same distance from index 0 again.
  const int d = AddDistance(ids, 0, subCode);
  // An unknown sub-code is dropped with an empty answer, not passed to the ordinary phrasing; this
  // also keeps ids[d - 1] inside the list.
  if (d == 0) return false;
  const bool leave = keepOn == 0;
  const bool turnAround = changeDirection != 0;
  const bool otherMotorway = changeMotorway != 0;
  if (type == 4) {
    // The advance notice names what happens on the motorway but not yet which exit to take.
    if (ids[d - 1] == kSoon) {
      if (leave) {
        AddExitBlock(ids, d, roadNumber, notice);
      } else {
        AddStayOnMotorway(ids, d, turnAround, otherMotorway, roadNumber, notice);
      }
      return false;
    }
    int i = leave ? PutPhrase(ids, d, kLeaveMotorway)
                  : AddStayOnMotorway(ids, d, turnAround, otherMotorway, roadNumber, notice);
    // Code 6, leaving, kind 10 gives 18, 3, 12, 38, 33, 41, 60: "In zweihundert metern die
    // autobahn verlassen, dazu die erste Abfahrt nehmen".
    AddExitPart(ids, PutPhrase(ids, i, kAlso), kind);
    return false;
  }
  if (type != 1) return true;
  if (kind == 0) {
    if (leave) return true;
    const int i = PutPhrase(ids, AddStayOnMotorway(ids, d, turnAround, otherMotorway, roadNumber, notice), kAlso);
    PutPhrase(ids, i, kStraightOn);
    return false;
  }
  const bool rightward = kind == 1 || kind == 2 || kind == 29;
  const bool leftward = kind == 5 || kind == 6 || kind == 28;
  // Sharp turns and the U-turn have no motorway wording here and go back to the ordinary phrasing.
  if (!rightward && !leftward) return true;
  if (leave) {
    AddExitBlock(ids, d, roadNumber, notice);
  } else {
    const int i = PutPhrase(ids, AddStayOnMotorway(ids, d, turnAround, otherMotorway, roadNumber, notice), kAlso);
    // Staying on the A7 with kind 2 ends in 207, 180, 107, 206, 33, 68, so the lane advice comes
    // after the reason for it.
    PutPhrase(ids, i, rightward ? kKeepRight : kKeepLeft);
  }
  return false;
}

std::unique_ptr<char[]> GermanVoicePrompter::ComposeTrafficSentence(const TrafficMessage* message) const {
  // The last two words are the singular and the plural, which are the same in German.
  static constexpr TrafficSentenceWords kWords{"Die Route enth\xe4lt Verkehrst\xf6rungen", "auf der ", "kilometer ",
                                               "kilometer "};
  // The :: picks the free function; the plain name would find this member.
  return ::ComposeTrafficSentence(message, eventTypes_, texts_, kWords);
}
