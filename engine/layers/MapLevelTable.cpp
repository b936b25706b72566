/*
 * Decodes eight scale thresholds and answers scale questions from them. A level holds from its own
 * threshold up to one below that of the slot before it, so the lookups expect thresholds that fall
 * with the index. Bit 31 is masked off before a threshold is compared or returned as a scale.
 */
#include "engine/layers/MapLevelTable.h"

#include <algorithm>

#include "engine/map/MapBytes.h"
#include "engine/map/MapFileEntry.h"

namespace {

// Saturates, because a plain cast would wrap: 70000 would become 4464.
std::uint16_t CapScale(std::uint32_t v) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 65535)); }

}  // namespace

MapLevelTable MapLevelTable::FromFiles(const MapFilesInfo* files) {
  if (files == nullptr) return MapLevelTable();
  const MapFileEntryArray& entries = files->GetEntries();
  for (std::uint32_t i = 0; i < entries.GetCount(); ++i) {
    const std::uint8_t* table = entries.GetAt(i)->GetLevelTable();
    if (table != nullptr) return FromBytes(table);
  }
  return MapLevelTable();
}

MapLevelTable MapLevelTable::FromBytes(const std::uint8_t* bytes) {
  MapLevelTable t;
  for (std::uint32_t i = 0; i < kSlots; ++i) t.values_[i] = ReadU32Le(bytes + 4 * i);
  t.present_ = true;
  return t;
}

MapLevelTable MapLevelTable::FromValues(const std::array<std::uint32_t, kSlots>& values) {
  MapLevelTable t;
  t.values_ = values;
  t.present_ = true;
  return t;
}

// With used thresholds 5000, 1000 and 200 the last used slot is 2, the one before it holds 1000,
// and the limit is 999.
std::uint16_t MapLevelTable::RoadScaleLimit() const {
  if (!present_) return 65535;
  int last = -1;
  for (std::uint32_t i = 0; i < kSlots; ++i) {
    if (IsUsed(values_[i])) last = static_cast<int>(i);
  }
  if (last < 1) return 65535;
  const std::uint32_t before = values_[static_cast<std::uint32_t>(last - 1)] & ~kMarked;
  // Zero is handled apart, as 0 - 1 would wrap and be capped to 65535, which means no limit.
  return before == 0 ? 0 : CapScale(before - 1);
}

// With thresholds 5000, 1000 and 200, scale 1500 passes over slot 0 and gives level 1.
int MapLevelTable::OverviewLevel(std::uint32_t scale, bool skipMarked) const {
  if (!present_) return -1;
  for (std::uint32_t i = 0; i < kSlots; ++i) {
    const std::uint32_t t = values_[i];
    if (!IsUsed(t) || (t & ~kMarked) > scale) continue;
    if (skipMarked && (t & kMarked) != 0) continue;
    return static_cast<int>(i);
  }
  return -1;
}

void MapLevelTable::LevelScaleRange(int level, std::uint16_t& minScale, std::uint16_t& maxScale) const {
  minScale = 0;
  maxScale = 0;
  if (level < 0 || level >= static_cast<int>(kSlots)) return;
  minScale = CapScale(values_[static_cast<std::uint32_t>(level)] & ~kMarked);
  if (level == 0) {
    maxScale = 65535;
    return;
  }
  const std::uint32_t previous = values_[static_cast<std::uint32_t>(level - 1)] & ~kMarked;
  maxScale = previous == 0 ? 0 : CapScale(previous - 1);
}
