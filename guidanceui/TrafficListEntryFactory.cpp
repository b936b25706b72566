/*
 * Builds one list row from an item, attaching it to its parent before the selection and text are
 * set and sizing it last.
 */
#include "guidanceui/TrafficListEntryFactory.h"

#include "guidanceui/ListRowPlacement.h"
#include "guidanceui/TrafficListEntry.h"
#include "skin/ListEntry.h"
#include "skin/SkinContainer.h"

SkinElement* TrafficListEntryFactory::Generate(const ListEntry& entry, SkinContainer* parent, const SkinRect& rect,
                                               int minHeight, int number, bool, bool selected) {
  if (parent == nullptr) return nullptr;
  // User data of 0 becomes a null record, which the row takes as a country header.
  auto* row = new TrafficListEntry(parent->GetNode(), reinterpret_cast<const TrafficListEntryRecord*>(entry.userData));
  list_rows::Attach(row, parent, rect, number);
  row->SetSelected(selected);
  row->SetText(entry.text ? entry.text->c_str() : nullptr, false);
  list_rows::Size(row, rect, minHeight);
  return row;
}
