#include "routing/request/PointResolverRequestPort.h"

#include <algorithm>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapFileEntry.h"
#include "routing/request/RouteRequestManager.h"

bool PointResolverRequestPort::Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* output,
                                       RouteRequestManager* listener) {
  if (resolver_ == nullptr) return false;
  listener_.store(listener);
  return resolver_->Resolve(destination, output, this);
}

void PointResolverRequestPort::Cancel() {
  if (resolver_ != nullptr) resolver_->Cancel();
}

void PointResolverRequestPort::OnResolution(int event, int value) {
  RouteRequestManager* listener = listener_.load();
  if (listener != nullptr) listener->OnResolutionEvent(event, value);
}

void PointResolverRequestPort::CollectCountryCodes(std::vector<std::uint16_t>& codes) {
  if (mapFiles_ == nullptr) return;
  const MapFileEntryArray& entries = mapFiles_->GetEntries();
  int contributing = 0;
  for (std::uint32_t f = 0; f < entries.GetCount(); ++f) {
    const MapFileEntry* entry = entries.GetAt(f);
    if (entry == nullptr) continue;
    const std::uint8_t* table = entry->GetCountryTable();
    const std::uint32_t size = entry->GetCountryTableSize();
    if (!MapCountryTable::IsValid(table, size)) continue;
    const std::uint32_t count = table[MapCountryTable::kCountAt] | (table[MapCountryTable::kCountAt + 1] << 8);
    if (count == 0) continue;
    ++contributing;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t at = MapCountryTable::kOffsetsAt + 2 * i;
      const std::uint32_t offset = table[at] | (table[at + 1] << 8);
      codes.push_back(table[offset + MapCountryTable::kCodeAt]);
    }
  }
  if (contributing > 1) {
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  }
}
