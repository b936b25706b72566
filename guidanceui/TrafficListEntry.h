// A row of the traffic message list: an icon cloned from the list's description that shows the
// country's flag on country header rows (rows without a message), the message's own bitmap on
// the others, and the TMC Pro mark over it for messages of that service.
#pragma once

#include <cstdint>
#include <memory>

#include "skin/SkinIcon.h"

class BitmapReference;

// The data of one traffic list row, owned by the list item; country header rows have none.
struct TrafficListEntryRecord {
  std::int32_t messageId = 0;
  std::uint32_t tmcPro = 0;  // 1 for a TMC Pro message
};

class TrafficListEntry : public SkinIcon {
 public:
  static constexpr const char* kCountryFlagsProperty = "countryFlagsBitmapReference";
  static constexpr const char* kTmcProProperty = "TMCProBitmapReference";

  // The record may be null (a country header).
  TrafficListEntry(SkinNode* node, const TrafficListEntryRecord* record);
  ~TrafficListEntry() override;

  void PaintContent(SkinCanvas* canvas) override;

  BitmapReference* GetTmcProBitmap() const { return tmcPro_.get(); }
  bool IsCountryHeader() const { return countryHeader_; }

 private:
  bool countryHeader_;
  std::unique_ptr<BitmapReference> tmcPro_;
};

