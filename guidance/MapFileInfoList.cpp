/*
 * Stores map file records, each with its own string copies, in a bounded list that owns them and
 * lends out plain pointers.
 */
#include "guidance/MapFileInfoList.h"

#include <ostream>

// A null name becomes an empty string, since std::string must not be built from a null pointer.
MapFileInfo::MapFileInfo(const char* name, std::uint32_t sizeBytes, const char* secondName)
    : name_(name != nullptr ? name : ""), size_(sizeBytes), secondName_(secondName != nullptr ? secondName : "") {}

bool MapFileInfoList::Add(MapFileInfo* item) {
  // Owning the item first deletes it on the early return, and also if push_back throws.
  std::unique_ptr<MapFileInfo> owned(item);
  if (owned == nullptr || static_cast<int>(items_.size()) >= kMaxEntries) return false;
  items_.push_back(std::move(owned));
  return true;
}

MapFileInfo* MapFileInfoList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

std::ostream& operator<<(std::ostream& os, const MapFileInfo& info) {
  return os << "MapFileInfo{\"" << info.GetName() << "\", " << info.GetSize() << ", \"" << info.GetSecondName()
            << "\"}";
}
