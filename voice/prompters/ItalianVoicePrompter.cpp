/*
 * Phrases guidance in Italian as lists of row ids, while the base classes decide which step is due
 * and play the result. The helpers that return an index take the next free one, append rows and
 * return the place after them, so nested calls run from the inside out and an unchanged index
 * means nothing was added. A motorway sentence is the timing, then leaving or staying, then the
 * exit or lane. Words without a fixed row, such as road numbers, are first added to the table and
 * then listed by the id it returns.
 */
#include "voice/prompters/ItalianVoicePrompter.h"

#include <iterator>
#include <new>
#include <utility>

#include "guidance/GuidanceNotice.h"
#include "voice/prompters/FollowRoadDistance.h"
#include "voice/prompters/ItalianPhraseTable.h"
#include "voice/prompters/PrompterMaker.h"

namespace {

// Rows of the Italian table.
constexpr int kNow = 15;
constexpr int kRoundabout = 17;
constexpr int kStraightOn = 32;
constexpr int kForThis = 33;
constexpr int kChangeMotorway = 34;
constexpr int kChangeDirection = 35;
constexpr int kFollowRoad = 37;
constexpr int kTakeTheAgain = 38;  // the second recording of "prendere la"
constexpr int kLeaveMotorway = 39;
constexpr int kTakeThe = 40;
constexpr int kPause = 58;
constexpr int kJustAfter = 63;
constexpr int kSoon = 64;
constexpr int kOnTheRoad = 66;
constexpr int kPleaseFollowRoad = 67;
constexpr int kKeepRight = 68;
constexpr int kKeepLeft = 69;
constexpr int kTrafficOnRoute = 99;

// Generate passes "" for a notice without text, so null and empty must both count as no road
// number.
bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

}  // namespace

// The nothrow allocation yields null instead of an exception when memory runs out, which is why
// AddStay tests GetTable() before using it. The base takes the table over. Italian has one pair of
// keep-left and keep-right rows, 69 and 68, so the four-row array repeats it.
ItalianVoicePrompter::ItalianVoicePrompter(TtiEventCatalog* eventTypes, SkinTextLookup texts)
    : GermanVoicePrompter(new (std::nothrow) ItalianPhraseTable, {kPause, kKeepLeft, kKeepRight, {69, 68, 69, 68}, true},
                          eventTypes, std::move(texts)) {}

VoicePrompterMaker ItalianVoicePrompter::Maker(std::function<TtiEventCatalog*()> eventTypes) {
  return PrompterMakerOf<ItalianVoicePrompter>(std::move(eventTypes));
}

const EventPhrases& ItalianVoicePrompter::Events() const {
  // Without a better row, "no alternative route" says that the route was calculated and changed.
  static constexpr EventPhrase kEvents[] = {{7, 74, 92}, {15, 98}, {14, 95, 99, true}, {8, 96}, {9, 95},
                                            {11, 94},    {10, 93}, {12, 73},           {17, 70}};
  // Both objects are static because the phrases refer to the event array and the caller receives a
  // reference that must outlive this call.
  static constexpr EventPhrases kPhrases{kEvents, std::size(kEvents), kTrafficOnRoute};
  return kPhrases;
}

void ItalianVoicePrompter::AddFollowRoadPhrases(int* ids, int subCode, const GuidanceNotice&) {
  const int km = FollowRoadKilometres(subCode);
  if (km > 0) {
    // At 3 km the list is 37, 84: "seguire la strada per 3km". The test for km > 0 matters, since
    // row 81 is "Dopo la rotatoria ".
    PutPhrase(ids, PutPhrase(ids, 0, kFollowRoad), 81 + km);  // 82 "per 1km" to 90 "per 9km"
  } else if (subCode == 34 || subCode == 53) {
    PutPhrase(ids, PutPhrase(ids, 0, kFollowRoad), kOnTheRoad);
  } else {
    // Row 67 is a whole sentence, so it stands alone without kFollowRoad before it.
    PutPhrase(ids, 0, kPleaseFollowRoad);
  }
}

void ItalianVoicePrompter::AddMapAreaPhrases(int* ids, int subCode) {
  // Sub-code 2 gives 78, 76: "State per abbandonare la zona della cartina caricata". Any other
  // sub-code than these three leaves the list as it was.
  const int opening = subCode == 1 ? 75 : subCode == 2 ? 78 : subCode == 59 ? 79 : -1;
  if (opening >= 0) PutPhrase(ids, PutPhrase(ids, 0, opening), 76);
}

int ItalianVoicePrompter::AddDistance(int* ids, int index, int subCode) {
  switch (subCode) {
    case 1: return PutPhrase(ids, index, kNow);
    case 44: return PutPhrase(ids, PutPhrase(ids, index, kNow), 56);
    case 45: return PutPhrase(ids, PutPhrase(ids, index, kNow), 57);
    case 2: return PutPhrase(ids, index, kSoon);
    case 51: return PutPhrase(ids, index, 29);
    case 52: return PutPhrase(ids, index, 81);
    case 54:
    case 55: return PutPhrase(ids, PutPhrase(ids, index, 10), 41);
    case 56: return PutPhrase(ids, PutPhrase(ids, index, 10), 56);
    case 57: return PutPhrase(ids, PutPhrase(ids, index, 10), 57);
    case 58: return PutPhrase(ids, index, 11);
    default: break;
  }
  // The distance rows carry their unit: "tra" and one row.
  const int row = MetreRow(subCode);
  // A negative row means the sub-code has no timing words; the index then comes back unchanged,
  // which ComposeMotorwayPhrases relies on. Row 3 gives 12, 3: "tra 200 metri".
  return row < 0 ? index : PutPhrase(ids, PutPhrase(ids, index, 12), row);
}

// The exit's article and ordinal: kind 17's row holds the whole phrase; rows 38 and 40 say the
// same article.
int ItalianVoicePrompter::AddExitPart(int* ids, int index, int kind) {
  if (kind == 0 || kind == 25) return PutPhrase(ids, index, kStraightOn);
  // The unchanged index tells the caller that this kind has no exit phrase.
  if (kind < 10 || kind > 24) return index;
  if (kind == 10 || kind == 12 || kind == 13 || kind == 14 || kind == 20) {
    index = PutPhrase(ids, index, kTakeThe);
  } else if (kind != 17) {
    index = PutPhrase(ids, index, kTakeTheAgain);
  }
  // Kind 12 gives 40, 43: "prendere la 3. uscita". Kind 17 lands on row 48, which already contains
  // the article, hence its exclusion above.
  return PutPhrase(ids, index, kind + 31);
}

int ItalianVoicePrompter::AddRoundabout(int* ids, int index, int kind) {
  index = PutPhrase(ids, index, kRoundabout);
  // The range test also keeps out kinds 0 and 25, which AddExitPart would turn into "proseguire
  // diritto".
  return kind >= 10 && kind <= 24 ? AddExitPart(ids, index, kind) : index;
}

int ItalianVoicePrompter::AddStay(int* ids, int index, bool changeDirection, bool changeMotorway,
                                  const char* roadNumber, const GuidanceNotice& notice) {
  PhraseTable* table = GetTable();
  if (changeDirection) return PutPhrase(ids, index, kChangeDirection);
  // Without a number or a table there is no road to name, so the general "cambiare autostrada" is
  // said whatever changeMotorway holds.
  if (!IsSet(roadNumber) || table == nullptr) return PutPhrase(ids, index, kChangeMotorway);
  index = PutPhrase(ids, index, table->AddDynamic(changeMotorway ? "cambiare sulla " : "e seguire la ", true));
  index = PutPhrase(ids, index, table->AddDynamic(roadNumber, true));
  return table->AddSignpostPhrases(ids, index, notice, nullptr);
}

bool ItalianVoicePrompter::ComposeMotorwayPhrases(int* ids, int subCode, int kind, int type, std::uint8_t keepOn,
                                                  std::uint8_t changeDirection, std::uint8_t changeMotorway,
                                                  const char* roadNumber, const GuidanceNotice& notice) {
  const bool leave = keepOn == 0;
  const int d = AddDistance(ids, 0, subCode);
  // No timing means no motorway sentence: the list stays empty, and false keeps the ordinary
  // phrasing from being used instead.
  if (d == 0) return false;
  if ((type == 1 && kind == 0) || (type != 1 && type != 4)) {
    // The timing is already in the list, so it must be cleared before the ordinary phrasing fills
    // the list from the start.
    ClearPhraseList(ids);
    return true;
  }
  // d is at least 1 here, so the last timing row can be read. After "Tra poco" the exit is not yet
  // named, even for type 4.
  if (type == 4 && ids[d - 1] == kSoon) {
    if (leave) {
      AddTowardsStrings(ids, PutPhrase(ids, d, kLeaveMotorway), "in direzione ", roadNumber, notice);
    } else {
      AddStay(ids, d, changeDirection != 0, changeMotorway != 0, roadNumber, notice);
    }
    return false;
  }
  if (type == 4) {
    if (leave) {
      // With metre row 3 and kind 11 the list is 12, 3, 39, 63, 38, 42: "tra 200 metri uscire dall
      // autostrada subito dopo prendere la 2. uscita".
      AddExitPart(ids, PutPhrase(ids, PutPhrase(ids, d, kLeaveMotorway), kJustAfter), kind);
    } else {
      const int i = AddStay(ids, d, changeDirection != 0, changeMotorway != 0, roadNumber, notice);
      // A kind without an exit phrase closes with "per questo".
      if (AddExitPart(ids, i, kind) == i) PutPhrase(ids, i, kForThis);
    }
    return false;
  }
  if (leave) {
    AddTowardsStrings(ids, PutPhrase(ids, d, kLeaveMotorway), "in direzione ", roadNumber, notice);
    return false;
  }
  // Only type 1 with a kind other than 0 gets this far. Kinds outside the two lane groups end on
  // "per questo".
  const int i = PutPhrase(ids, AddStay(ids, d, changeDirection != 0, changeMotorway != 0, roadNumber, notice), kForThis);
  if (kind == 1 || kind == 2 || kind == 29) {
    PutPhrase(ids, i, kKeepRight);
  } else if (kind == 5 || kind == 6 || kind == 28) {
    PutPhrase(ids, i, kKeepLeft);
  }
  return false;
}

std::unique_ptr<char[]> ItalianVoicePrompter::ComposeTrafficSentence(const TrafficMessage* message) const {
  const char* opening = GetPhrase(kTrafficOnRoute);
  const TrafficSentenceWords words{opening != nullptr ? opening : "", "sulla: ", "chilometro ", "chilometri "};
  // The leading :: is needed: inside the class the plain name finds this method, not the free
  // function.
  return ::ComposeTrafficSentence(message, eventTypes_, texts_, words);
}
