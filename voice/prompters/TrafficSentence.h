// The spoken sentence about a traffic disruption on the route, as the speech-capable prompters
// compose it: an opening, the road after the language's preposition, the road information, the
// location between skin texts 10211 and 10212, and the event type's skin text with the extent
// filled in. Every part has a bounded buffer and is cut at its end.
#pragma once

#include <functional>
#include <memory>

class TrafficMessage;
class TtiEventCatalog;

struct TrafficSentenceWords {
  const char* opening;     // the first part ("Die Route enthält Verkehrsstörungen")
  const char* onRoad;      // said before the road ("auf der ")
  const char* unitOne;     // the extent's unit for the value 1
  const char* unitMany;    // the extent's unit for other values
  // Converts the first event's extent in kilometres into the unit's value; null keeps it.
  int (*convert)(int km) = nullptr;
};

using SkinTextLookup = std::function<const char*(int number)>;

// The sentence (code page 1252); null without a message. The event types may be null.
std::unique_ptr<char[]> ComposeTrafficSentence(const TrafficMessage* message, TtiEventCatalog* eventTypes,
                                               const SkinTextLookup& texts, const TrafficSentenceWords& words);

// The whole miles of an extent in kilometres, for the sentences in imperial units.
int KmToWholeMiles(int km);

// The skin text of the lookup, or the skin manager's when the lookup is empty.
const char* LookUpSkinText(const SkinTextLookup& texts, int number);
