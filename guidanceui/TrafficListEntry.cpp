/*
 * Decides from the record, once at construction, which bitmaps a row shows, and paints them in
 * layers.
 */
#include "guidanceui/TrafficListEntry.h"

#include "skin/BitmapReference.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinNode.h"

namespace {

// A message id of 0 counts as no message, like a null record.
bool IsCountryRow(const TrafficListEntryRecord* record) { return record == nullptr || record->messageId == 0; }

}  // namespace

TrafficListEntry::TrafficListEntry(SkinNode* node, const TrafficListEntryRecord* record)
    : SkinIcon(node, true, IsCountryRow(record) ? kCountryFlagsProperty : nullptr),
      countryHeader_(IsCountryRow(record)) {
  const char* mark = node ? GetProperty(kTmcProProperty) : nullptr;
  SkinDrawingFactory* drawing = SkinDrawingFactory::Get();
  // A mark implies a node, so node->bitmaps can be read here without another check.
  if (mark && drawing && record && record->tmcPro == 1) {
    bool hasColour = false;
    tmcPro_.reset(drawing->CreateBitmapReference(mark, node->bitmaps, hasColour));
  }
}

// Defined here, where BitmapReference is complete, as the unique_ptr's deleter needs it.
TrafficListEntry::~TrafficListEntry() = default;

void TrafficListEntry::PaintContent(SkinCanvas* canvas) {
  // The icon goes first, or it would cover the mark.
  SkinIcon::PaintContent(canvas);
  if (canvas && tmcPro_) tmcPro_->Draw(canvas);
}
