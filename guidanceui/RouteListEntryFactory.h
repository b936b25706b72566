// The route overview list's rows: a leg header ("Leg 2", skin text 6081 and the leg's index) or a
// country header (the country's name, skin text 5000 + country number) as an icon cloned from the
// list's description, or a street row (RouteListEntry) for every other record. A header whose
// text the skin lacks gives no row.
#pragma once

#include "skin/NumberedElementGenerator.h"

class RouteListEntryFactory : public NumberedElementGenerator {
 public:
  static constexpr int kLegText = 6081;
  static constexpr int kCountryTextBase = 5000;

  ~RouteListEntryFactory() override = default;

  SkinElement* Generate(const ListEntry& entry, SkinContainer* parent, const SkinRect& rect, int minHeight, int number,
                        bool focusedSelection, bool selected) override;
};
