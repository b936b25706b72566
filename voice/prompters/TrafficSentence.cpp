/*
 * Composes one sentence from a traffic message by filling fixed buffers on the stack, joining them
 * and handing out a heap copy of the exact length. The message's detail supplies the road and the
 * places, its first event supplies the code and the extent, and the event type found by that code
 * supplies a skin text number. Absent parts stay empty strings, so the separators of the final
 * format are still written.
 */
#include "voice/prompters/TrafficSentence.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "app/frame/UnitManager.h"
#include "engine/TtiEventCatalog.h"
#include "foundation/SkinManager.h"
#include "skin/SkinTextFormat.h"
#include "traffic/model/TrafficMessage.h"

namespace {

// The fixed buffers of the sentence and its parts, terminators included.
constexpr int kSentenceBytes = 196;
constexpr int kRoadInfoBytes = 144;
// Two names of 63 characters, three blanks and the terminator take 130 bytes, which leaves 62 for
// the two skin texts.
constexpr int kLocationBytes = 192;
constexpr int kExtentBytes = 32;
constexpr int kEventTextBytes = 48;

bool IsSet(const char* text) { return text != nullptr && *text != '\0'; }

}  // namespace

const char* LookUpSkinText(const SkinTextLookup& texts, int number) {
  // Calling an empty std::function would throw, hence the test before the call.
  if (texts) return texts(number);
  SkinManager* skin = SkinManager::Instance();
  return skin != nullptr ? skin->GetText(number) : nullptr;
}

std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message, TtiEventCatalog* eventTypes,
                                               const SkinTextLookup& texts, const TrafficSentenceWords& words) {
  if (message == nullptr) return nullptr;
  const TrafficEvent* first = message->events.GetSize() > 0 ? &message->events[0] : nullptr;
  const TtiEventTypeInfo* eventType =
      first != nullptr && eventTypes != nullptr ? eventTypes->FindEventType(first->code) : nullptr;
  const TrafficMessageDetail* detail = message->detail.get();

  // The detail's names are read to the end of their fields at most.
  const char* road = detail != nullptr ? detail->roadNumber : "";
  char roadInfo[kRoadInfoBytes] = "";
  char location[kLocationBytes] = "";
  char extent[kExtentBytes] = "";
  char eventText[kEventTextBytes] = "";
  if (detail != nullptr) {
    const char* from = detail->startRoad;
    const char* to = detail->endRoad;
    if (IsSet(from) && IsSet(to)) {
      std::snprintf(roadInfo, sizeof roadInfo, "%.63s %.63s", from, to);
    } else {
      std::snprintf(roadInfo, sizeof roadInfo, "%.63s", IsSet(from) ? from : to);
    }
    const char* start = detail->startLocation;
    const char* end = detail->endLocation;
    if (IsSet(start) && IsSet(end)) {
      const char* between = LookUpSkinText(texts, 10211);
      const char* and_ = LookUpSkinText(texts, 10212);
      std::snprintf(location, sizeof location, "%s %.63s %s %.63s", between != nullptr ? between : "", start,
                    and_ != nullptr ? and_ : "", end);
    } else {
      std::snprintf(location, sizeof location, "%.63s", IsSet(start) ? start : end);
    }
    if (first != nullptr && first->value != 0) {
      const int value = words.convert != nullptr ? words.convert(first->value) : first->value;
      // The unit follows the converted value, so 2 km turned into 1 mile takes unitOne.
      std::snprintf(extent, sizeof extent, "%d %s", value, value == 1 ? words.unitOne : words.unitMany);
    }
  }
  // The event type's text comes from the skin: its conversions are checked against the one
  // argument there is.
  if (eventType != nullptr) {
    FormatSkinText(eventText, sizeof eventText, LookUpSkinText(texts, eventType->GetDescription()), {extent});
  }

  // The parts together can exceed this buffer; the cut falls at the end, so the event text is lost
  // first.
  char sentence[kSentenceBytes];
  const int written = std::snprintf(sentence, sizeof sentence, "%s: %s%.63s: %s: %s: %s", words.opening,
                                    words.onRoad, road, roadInfo, location, eventText);
  // snprintf answers the length it wanted, not what it stored: 250 becomes 195 here, and an error
  // becomes 0.
  const std::size_t length =
      written < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(written), sizeof sentence - 1);
  auto result = std::unique_ptr<char[]>(new (std::nothrow) char[length + 1]);
  if (result == nullptr) return nullptr;
  std::memcpy(result.get(), sentence, length);
  result[length] = '\0';
  return result;
}

// The cast drops the fraction: 3 km, about 1.86 miles, gives 1.
int KmToWholeMiles(int km) { return static_cast<int>(UnitManager::KmToMiles(km)); }
