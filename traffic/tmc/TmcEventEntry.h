// One TMC event of a received message, and the message's list of them.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/GrowableArray.h"

struct TmcEventEntry {
  std::int32_t ec = 0;  // TMC event code; 1 to 2047 for a usable event
  std::int32_t eq = 0;  // quantifier in the event's own unit; 0 when absent
  // Three values the radio receiver supplies with each event; carried, never read here.
  std::int32_t receiverValue1 = 0;
  std::int32_t receiverValue2 = -1;
  std::int32_t receiverValue3 = 0;

  bool operator==(const TmcEventEntry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TmcEventEntry& e);

// New entries are zero except the second receiver value, which is -1.
struct TmcEventEntryInit {
  static void Construct(TmcEventEntry* first, int count) {
    for (int i = 0; i < count; ++i) first[i] = TmcEventEntry{};
  }
};

using TmcEntryArray = GrowableArray<TmcEventEntry, TmcEventEntryInit>;
