/*
 * Chooses the element for one list entry by testing its record in a fixed order: leg header,
 * country header, then street row. Whichever is made gets attached to the list before it is sized.
 * Null comes back when the parent, the record or a header's text is missing.
 */
#include "guidanceui/RouteListEntryFactory.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "guidanceui/ListRowPlacement.h"
#include "guidanceui/RouteListEntry.h"
#include "guidanceui/RouteListEntryRecord.h"
#include "routing/follow/RouteSegmentName.h"
#include "skin/ListEntry.h"
#include "skin/SkinContainer.h"
#include "skin/SkinIcon.h"

namespace {

// A header row: the list's look with its bitmap, the text centred both ways.
SkinElement* MakeHeader(SkinContainer* list, const std::string& text, const SkinRect& rect, int minHeight,
                        int number) {
  auto* header = new SkinIcon(list->GetNode(), true);
  header->SetHAlign(SkinElement::kAlignCentre);
  header->SetVAlign(SkinElement::kAlignMiddle);
  list_rows::Attach(header, list, rect, number);
  // Set before sizing, so that a height depending on the text sees the final one.
  header->SetText(text.c_str(), false);
  list_rows::Size(header, rect, minHeight);
  return header;
}

}  // namespace

SkinElement* RouteListEntryFactory::Generate(const ListEntry& entry, SkinContainer* parent, const SkinRect& rect,
                                             int minHeight, int number, bool, bool) {
  // The cast is unchecked: every entry given to this factory must carry a RouteListEntryRecord or
  // null in userData.
  auto* record = reinterpret_cast<RouteListEntryRecord*>(entry.userData);
  if (parent == nullptr || record == nullptr) return nullptr;
  // Index 0 means no leg header; 2 with the text "Leg" gives "Leg 2". A record with an index never
  // has its name examined.
  if (record->legIndex != 0) {
    const char* leg = parent->GetTextById(kLegText);
    if (leg == nullptr) return nullptr;
    char text[128];
    std::snprintf(text, sizeof text, "%s %d", leg, record->legIndex);
    return MakeHeader(parent, text, rect, minHeight, number);
  }
  if (record->name && *record->name == RouteSegmentName::kBorderText) {
    const char* country = parent->GetTextById(kCountryTextBase + record->country);
    if (country == nullptr || *country == '\0') return nullptr;
    // A country text is a sort prefix, "#" and the country's name; the header shows the name.
    const char* hash = std::strchr(country, '#');
    // "D#Germany" gives "Germany"; a text without "#" is shown whole.
    return MakeHeader(parent, hash ? hash + 1 : country, rect, minHeight, number);
  }
  auto* row = new RouteListEntry(parent->GetNode(), record);
  list_rows::Attach(row, parent, rect, number);
  list_rows::Size(row, rect, minHeight);
  return row;
}
