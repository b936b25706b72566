// Every link entry of a calculated route in one figure: the number of entries and a hash of each
// entry's link id, remaining cost and time and the link id of the entry it leads to, in link id
// order (so the order in which the calculation made its entries does not count). The route walks
// write these values for all entries, not only for the links of the route, and a recalculation
// after a deviation reads them; the routes test and the benchmark compare them before and after a
// change that must not alter what the calculation computes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "routing/blocks/RouteTraceRegistry.h"

struct RouteEntryDigest {
  std::size_t entries = 0;
  std::uint64_t hash = 0;
};

inline RouteEntryDigest DigestRouteEntries(const RouteTraceRegistry& route) {
  std::vector<std::array<std::uint32_t, 4>> rows;
  for (std::uint32_t g = 0; g < RouteTraceRegistry::kGroups; ++g) {
    const std::vector<BlockRefEx*>* group = route.GetGroup(g);
    for (std::size_t position = 0; group != nullptr && position < group->size(); ++position) {
      const BlockRefEx* b = (*group)[position];
      if (b == nullptr) continue;
      auto add = [&](const TraceLinkEntry* e) {
        // A shared entry array holds the entries of several blocks: each is counted with its own.
        if (e == nullptr || e->Group() != g || e->blockPosition != position) return;
        rows.push_back({route.GetLinkId(e), e->Cost(), e->time, e->next != nullptr ? route.GetLinkId(e->next) : 0});
      };
      if (g == RouteTraceRegistry::kFirstGroup) {
        const TraceLinkEntry* own = route.OwnEntriesAt(position);
        for (std::uint32_t i = 0; own != nullptr && i < RouteTraceRegistry::kDirectedLinks; ++i) add(&own[i]);
      } else if (b->entries != nullptr) {
        for (std::int32_t i = std::max(b->firstEntry, 1); i <= b->lastEntry && static_cast<std::size_t>(i) < b->entries->size(); ++i) {
          add((*b->entries)[static_cast<std::size_t>(i)]);
        }
      }
    }
  }
  std::sort(rows.begin(), rows.end());
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the words
  for (const auto& row : rows) {
    for (std::uint32_t word : row) {
      for (int byte = 0; byte < 4; ++byte, word >>= 8) h = (h ^ (word & 0xFF)) * 1099511628211ull;
    }
  }
  return {rows.size(), h};
}
