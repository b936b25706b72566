// The list of map files that the screens show beside the guidance ("%s %1.3fMB"). Nothing in the
// guidance engine fills it; the snapshot only carries it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class MapFileInfo {
 public:
  MapFileInfo(const char* name, std::uint32_t sizeBytes, const char* secondName);
  virtual ~MapFileInfo() = default;

  const char* GetName() const { return name_.c_str(); }
  const char* GetSecondName() const { return secondName_.c_str(); }
  std::uint32_t GetSize() const { return size_; }  // bytes

 private:
  std::string name_;
  std::uint32_t size_;
  std::string secondName_;
};

class MapFileInfoList {
 public:
  // The count is an 8-bit value for its readers.
  static constexpr int kMaxEntries = 255;

  MapFileInfoList() = default;
  virtual ~MapFileInfoList() = default;
  MapFileInfoList(const MapFileInfoList&) = delete;
  MapFileInfoList& operator=(const MapFileInfoList&) = delete;

  // Takes ownership. Refuses (false, item deleted) a null item and any item beyond kMaxEntries,
  // since an 8-bit count would otherwise wrap and hide the whole list.
  bool Add(MapFileInfo* item);
  std::uint8_t GetCount() const { return static_cast<std::uint8_t>(items_.size()); }
  // Null at or beyond the count.
  MapFileInfo* GetAt(int index) const;
  void RemoveAll() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<MapFileInfo>> items_;
};

std::ostream& operator<<(std::ostream& os, const MapFileInfo& info);
