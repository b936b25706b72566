/*
 * Recovers a traffic message from a notice by cross-casting, with null when it carries none.
 */
#include "voice/prompters/TrafficNotice.h"

#include "guidance/GuidanceNotice.h"

const TrafficMessage* TrafficMessageOf(const GuidanceNotice& notice) {
  const auto* carrier = dynamic_cast<const TrafficNotice*>(&notice);
  return carrier != nullptr ? carrier->GetTrafficMessage() : nullptr;
}
