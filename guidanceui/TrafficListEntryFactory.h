// The traffic message list's rows: a TrafficListEntry per list item, with the item's text and its
// record (the item's user data, a TrafficListEntryRecord, or none on country header rows).
#pragma once

#include "skin/NumberedElementGenerator.h"

class TrafficListEntryFactory : public NumberedElementGenerator {
 public:
  ~TrafficListEntryFactory() override = default;

  SkinElement* Generate(const ListEntry& entry, SkinContainer* parent, const SkinRect& rect, int minHeight, int number,
                        bool focusedSelection, bool selected) override;
};
