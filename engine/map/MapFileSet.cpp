#include "engine/map/MapFileSet.h"

#include <algorithm>
#include <ostream>

#include "engine/ClampedInt.h"
#include "engine/EngineStorage.h"
#include "engine/NavJob.h"
#include "engine/ScopedLock.h"
#include "engine/map/MapFileName.h"
#include "engine/map/MapIndexPage.h"

namespace {

constexpr const char* kPreferredRegionName = "PreferredWorldRegion";
constexpr const char* kPreferredVehicleTypeName = "PreferredVehicleType";
constexpr const char* kPreferredMapName = "PreferredMapFile";
// The identification is at most MapFileName's 31 characters; the buffer leaves room for more.
constexpr std::uint32_t kPreferredMapCapacity = 256;

std::string Identification(const MapFileEntry& entry) {
  const std::uint8_t* header = entry.GetHeaderBytes();
  return header != nullptr ? MapFileName::Read(header).name : std::string();
}

// Whether [offset, offset + size) lies within the 32-bit offsets the set can read.
bool RangeFits(std::uint32_t offset, std::uint32_t size) {
  return static_cast<std::uint64_t>(offset) + size <= 0xFFFFFFFFull + 1;
}

// The most bytes a map file can use: its offsets are 32-bit.
constexpr std::uint64_t kMaxMapFileBytes = 0x100000000ull;

// A header's block count is at most what the file's size can hold, every block taking at least a
// byte (the largest size the offsets reach when the host cannot tell the size); a negative count
// is damage and counts as none. Users of the totals hold them to their own limits as well.
std::int64_t HeldBlockCount(std::int32_t count, std::uint64_t fileSize) {
  const std::uint64_t size = fileSize != 0 ? std::min(fileSize, kMaxMapFileBytes) : kMaxMapFileBytes;
  if (count <= 0) return 0;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(count), size));
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const RegionVehiclePair& pair) {
  return os << "(" << pair.region << ", " << pair.vehicleType << ")";
}

MapFileSet::~MapFileSet() = default;

void MapFileSet::Init(MapFileList* files, Lockable* lock, EngineStorage* storage) {
  files_ = files;
  lock_ = lock;
  storage_ = storage;
}

bool MapFileSet::ReadPreferences(RegionVehiclePair& pair) const {
  if (storage_ == nullptr) return false;
  std::uint32_t region = 0;
  std::uint32_t vehicleType = 0;
  const bool hasRegion = storage_->ReadValue(kPreferredRegionName, region, 0);
  const bool hasVehicleType = storage_->ReadValue(kPreferredVehicleTypeName, vehicleType, 0);
  if (hasRegion) pair.region = static_cast<int>(region);
  if (hasVehicleType) pair.vehicleType = static_cast<int>(vehicleType);
  return hasRegion && hasVehicleType;
}

void MapFileSet::WritePreferences(int region, int vehicleType) {
  if (storage_ == nullptr) return;
  storage_->WriteValue(kPreferredRegionName, static_cast<std::uint32_t>(region));
  storage_->WriteValue(kPreferredVehicleTypeName, static_cast<std::uint32_t>(vehicleType));
}

std::string MapFileSet::ReadPreferredMap() const {
  if (storage_ == nullptr) return {};
  char text[kPreferredMapCapacity] = {};
  storage_->ReadText(kPreferredMapName, text, sizeof text, "");
  return text;
}

bool MapFileSet::WritePreferredMap(const std::string& identification) {
  if (storage_ == nullptr) return false;
  if (identification.empty()) return storage_->WriteText(kPreferredMapName, "");
  RegionVehiclePair pair;
  bool found = false;
  {
    ScopedLock guard(lock_);
    for (std::uint32_t i = 0; i < info_.entries.GetCount() && !found; ++i) {
      const MapFileEntry& entry = *info_.entries.GetAt(i);
      if (entry.GetHeader() == nullptr || Identification(entry) != identification) continue;
      pair = {entry.header_.worldRegion, entry.header_.vehicleType};
      found = true;
    }
  }
  if (!found) return false;
  WritePreferences(pair.region, pair.vehicleType);
  return storage_->WriteText(kPreferredMapName, identification.c_str());
}

void MapFileSet::KeepPreferredMap() {
  const std::string preferred = ReadPreferredMap();
  if (preferred.empty()) return;
  bool held = false;
  for (std::uint32_t i = 0; i < info_.entries.GetCount() && !held; ++i) {
    const MapFileEntry& entry = *info_.entries.GetAt(i);
    held = entry.IsOpen() && Identification(entry) == preferred;
  }
  // A chosen map that is gone (or belongs to another region now in use) leaves every file in use.
  if (!held) return;
  for (std::uint32_t i = 0; i < info_.entries.GetCount(); ++i) {
    MapFileEntry& entry = *info_.entries.At(i);
    if (entry.IsOpen() && Identification(entry) != preferred) entry.SetOpen(false);
  }
}

// One read during Open. The reads of Open must end within the call: a host that continues one in
// the background is asked to cancel it and the read counts as failed. A short read fails too.
bool MapFileSet::ReadWhole(std::uint32_t file, std::uint32_t offset, std::uint32_t size, std::uint8_t* out) {
  if (!RangeFits(offset, size)) return false;
  std::uint32_t count = 0;
  const int result = files_->Read(file, out, offset, 0, size, &count, 0);
  if (result == MapFileList::kPending) {
    files_->CancelRead(file);
    return false;
  }
  return result == MapFileList::kDone && count == size;
}

// Reads the index directory, country table and level table that the header points to. Any of
// them missing, beyond the file or of an impossible size makes the file unusable.
bool MapFileSet::ReadTables(std::uint32_t file, MapFileEntry& entry) {
  const MapFileHeader& h = entry.header_;
  if (h.directoryOffset != 0) {
    entry.directory_ = std::make_unique<MapIndexDirectory>();
    if (!ReadWhole(file, h.directoryOffset, kMapIndexDirectorySize, entry.directory_->bytes.data())) return false;
  }
  if (h.HasCountryTable()) {
    if (h.countryTableSize > kMaxCountryTableSize) return false;
    entry.countryTable_.resize(h.countryTableSize);
    if (!ReadWhole(file, h.countryTableOffset, h.countryTableSize, entry.countryTable_.data())) return false;
    entry.hasCountryTable_ = true;
  }
  if (h.levelTableSize != 0) {
    if (h.levelTableSize > kMapLevelTableSize) return false;
    entry.levelTable_ = std::make_unique<std::array<std::uint8_t, kMapLevelTableSize>>();
    entry.levelTable_->fill(0xFF);
    if (!ReadWhole(file, h.levelTableOffset, h.levelTableSize, entry.levelTable_->data())) return false;
  }
  return true;
}

void MapFileSet::Open() {
  ScopedLock guard(lock_);
  info_.levelCount = 5;
  info_.firstTotal = 0;
  info_.secondTotal = 0;
  info_.largestBlockSize = 0;
  info_.state = MapFilesInfo::kNotOpened;
  info_.entries.entries_.clear();
  for (std::uint32_t i = 0; files_ != nullptr && i < files_->GetCount(); ++i) {
    MapFileEntry& entry = info_.entries.entries_.emplace_back();
    if (files_->Open(i) != MapFileList::kDone) continue;
    // Knowing the size lets a read beyond the end fail alone instead of closing the file.
    std::uint64_t size = 0;
    if (files_->GetSize(i, size) == MapFileList::kDone) entry.fileSize_ = size;
    entry.headerBytes_ = std::make_unique<std::array<std::uint8_t, kMapFileHeaderSize>>();
    if (!ReadWhole(i, 0, kMapFileHeaderSize, entry.headerBytes_->data())) {
      entry.headerBytes_.reset();
      continue;
    }
    entry.header_ = MapFileHeader::Decode(entry.headerBytes_->data());
    if (entry.header_.version != kMapFileVersion) {
      info_.state = MapFilesInfo::kWrongVersion;
      continue;
    }
    if (entry.header_.levelCount > IndexDirectoryWord::kDetailLevels) {
      info_.state = MapFilesInfo::kBadLevelCount;
      continue;
    }
    if (!ReadTables(i, entry)) {
      entry.FreeData();
      continue;
    }
    entry.SetOpen(true);
  }
  queues_.assign(info_.entries.GetCount(), {});
  lateReports_.assign(info_.entries.GetCount(), false);

  CollectRegionVehicleTypes();

  bool first = true;
  std::int64_t firstTotal = 0;
  std::int64_t secondTotal = 0;
  bool anyDirectory = false;
  bool anyCountryTable = false;
  for (std::uint32_t i = 0; i < info_.entries.GetCount(); ++i) {
    MapFileEntry& entry = *info_.entries.At(i);
    if (!entry.IsOpen()) continue;
    const MapFileHeader& h = entry.header_;
    if (pairs_.empty() || h.worldRegion != pairs_.front().region ||
        (h.vehicleType != 0 && h.vehicleType != pairs_.front().vehicleType)) {
      entry.SetOpen(false);
    }
  }
  KeepPreferredMap();
  for (std::uint32_t i = 0; i < info_.entries.GetCount(); ++i) {
    MapFileEntry& entry = *info_.entries.At(i);
    if (!entry.IsOpen()) continue;
    const MapFileHeader& h = entry.header_;
    firstTotal += HeldBlockCount(h.firstCount, entry.fileSize_);
    secondTotal += HeldBlockCount(h.secondCount, entry.fileSize_);
    if (first) {
      info_.levelCount = h.levelCount;
      info_.largestBlockSize = h.largestBlockSize;
      first = false;
    } else {
      info_.largestBlockSize = std::max(info_.largestBlockSize, h.largestBlockSize);
    }
    if (entry.directory_ && !entry.directory_->IsEmpty()) anyDirectory = true;
    if (entry.hasCountryTable_) anyCountryTable = true;
  }
  info_.firstTotal = ClampToInt32(firstTotal);
  info_.secondTotal = ClampToInt32(secondTotal);
  if (!first && anyDirectory && anyCountryTable) info_.state = MapFilesInfo::kUsable;
  opened_ = true;
}

void MapFileSet::CollectRegionVehicleTypes() {
  pairs_.clear();
  RegionVehiclePair preferred;
  const bool hasPreferred = ReadPreferences(preferred);
  std::size_t preferredAt = 0;
  for (std::uint32_t i = 0; i < info_.entries.GetCount(); ++i) {
    const MapFileEntry& entry = *info_.entries.GetAt(i);
    if (!entry.IsOpen() || !entry.directory_ || entry.directory_->IsEmpty()) continue;
    const RegionVehiclePair pair{entry.header_.worldRegion, entry.header_.vehicleType};
    if (std::find(pairs_.begin(), pairs_.end(), pair) != pairs_.end()) continue;
    pairs_.push_back(pair);
    if (hasPreferred && pair == preferred) preferredAt = pairs_.size() - 1;
  }
  if (preferredAt > 0) std::swap(pairs_[0], pairs_[preferredAt]);
}

void MapFileSet::Close() {
  ScopedLock guard(lock_);
  if (!opened_) return;
  for (std::uint32_t i = 0; i < info_.entries.GetCount(); ++i) {
    MapFileEntry& entry = *info_.entries.At(i);
    files_->Close(i);
    entry.FreeData();
    entry.SetOpen(false);
    entry.SetReadPending(false);
    lateReports_[i] = false;
    // Queued reads are dropped without a listener call: the engine is going away.
    for (MapReadRequest* request : queues_[i]) ReturnRequest(request);
    queues_[i].clear();
  }
  opened_ = false;
}

MapReadRequest* MapFileSet::TakeRequest() {
  if (freeRequests_.empty()) {
    // Requests come in blocks of ten.
    for (int i = 0; i < 10; ++i) freeRequests_.push_back(&requestPool_.emplace_back());
  }
  MapReadRequest* request = freeRequests_.back();
  freeRequests_.pop_back();
  return request;
}

void MapFileSet::ReturnRequest(MapReadRequest* request) {
  request->handle = nullptr;
  request->atHost_ = false;
  freeRequests_.push_back(request);
}

int MapFileSet::ExecuteRead(MapReadRequest* request) {
  MapFileEntry* entry = info_.entries.At(request->fileIndex);
  // A file that is not in use, or that failed for good, is not read again.
  if (entry == nullptr || !entry->IsOpen()) return kMapDataReadFailed;
  if (!RangeFits(request->offsetLow, request->size)) return kMapDataDamaged;
  if (entry->fileSize_ != 0 && std::uint64_t{request->offsetLow} + request->size > entry->fileSize_) {
    return kMapDataDamaged;  // a block beyond the end of the file: the index that named it is damaged
  }
  if (request->size == 0) return kMapDataReady;
  const std::uint32_t file = request->fileIndex;
  std::uint32_t* count = request->bytesRead != nullptr ? request->bytesRead : &request->transferred_;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (attempt > 0) files_->Sleep(kRetryPauseMs);
    if (!entry->IsOpen() && files_->Open(file) == MapFileList::kDone) entry->SetOpen(true);
    if (!entry->IsOpen()) continue;
    *count = 0;
    const int result = files_->Read(file, request->destination, request->offsetLow, request->offsetHigh,
                                    request->size, count, 0);
    switch (result) {
      case MapFileList::kDone:
        return *count >= request->size ? kMapDataReady : kMapDataDamaged;
      case MapFileList::kPending:
        entry->SetReadPending(true);
        request->atHost_ = true;
        return kMapDataPending;
      case MapFileList::kBadIndex:
        // The host does not know the file: no attempt can succeed.
        return kMapDataReadFailed;
      case 1:
        entry->SetOpen(false);
        break;
      default:
        files_->Close(file);
        entry->SetOpen(false);
        break;
    }
  }
  // Ten failed attempts: the file stays closed for good.
  return kMapDataReadFailed;
}

int MapFileSet::SubmitRead(const MapReadRequest& params, MapReadRequest** handle) {
  ScopedLock guard(lock_);
  if (params.fileIndex >= queues_.size()) return kMapDataReadFailed;
  MapReadRequest* request = TakeRequest();
  request->fileIndex = params.fileIndex;
  request->destination = params.destination;
  request->offsetLow = params.offsetLow;
  request->offsetHigh = params.offsetHigh;
  request->size = params.size;
  request->bytesRead = params.bytesRead;
  request->userValue = params.userValue;
  request->listener = params.listener;
  request->orderWord = params.orderWord;
  request->transferred_ = 0;
  std::list<MapReadRequest*>& queue = queues_[params.fileIndex];
  // Behind the late report of a cancelled read the read waits in the queue.
  if (queue.empty() && !lateReports_[params.fileIndex]) {
    const int result = ExecuteRead(request);
    if (result != kMapDataPending) {
      ReturnRequest(request);
      return result;
    }
  }
  request->handle = request;
  if (handle != nullptr) *handle = request;
  queue.push_back(request);
  return kMapDataPending;
}

void MapFileSet::ProcessQueue(std::uint32_t file, std::vector<Completion>& done) {
  std::list<MapReadRequest*>& queue = queues_[file];
  MapFileEntry* entry = info_.entries.At(file);
  while (!queue.empty() && !entry->IsReadPending()) {
    MapReadRequest* head = queue.front();
    const int result = ExecuteRead(head);
    if (result == kMapDataPending) break;  // the host continues it; its report comes later
    queue.pop_front();
    done.push_back({head->listener, head, head->userValue, result});
  }
}

void MapFileSet::OnReadComplete(std::uint32_t fileIndex, int status) {
  std::vector<Completion> done;
  {
    ScopedLock guard(lock_);
    MapFileEntry* entry = info_.entries.At(fileIndex);
    if (entry == nullptr || fileIndex >= queues_.size()) return;
    if (lateReports_[fileIndex]) {
      // The report of a read that was cancelled while the host was reporting it. It completes
      // nothing; the file's next read has waited for it and starts now.
      lateReports_[fileIndex] = false;
      entry->SetReadPending(false);
      ProcessQueue(fileIndex, done);
    } else {
      CompleteHead(fileIndex, status, done);
    }
  }
  Deliver(done);
}

void MapFileSet::CompleteHead(std::uint32_t fileIndex, int status, std::vector<Completion>& done) {
  MapFileEntry* entry = info_.entries.At(fileIndex);
  if (queues_[fileIndex].empty()) return;
  MapReadRequest* head = queues_[fileIndex].front();
  // A report that belongs to no running read is ignored.
  if (!head->atHost_) return;
  queues_[fileIndex].pop_front();
  entry->SetReadPending(false);
  int result = kMapDataReady;
  if (status == MapFileList::kDone) {
    const std::uint32_t count = head->bytesRead != nullptr ? *head->bytesRead : head->transferred_;
    if (count < head->size) result = kMapDataDamaged;
  } else if (status == MapFileList::kBadIndex) {
    result = kMapDataReadFailed;
  } else {
    files_->Close(fileIndex);
    entry->SetOpen(false);
    result = kMapDataReadFailed;
  }
  done.push_back({head->listener, head, head->userValue, result});
  ProcessQueue(fileIndex, done);
}

int MapFileSet::CancelRead(MapReadRequest* handle) {
  if (handle == nullptr) return 0;
  std::vector<Completion> done;
  {
    ScopedLock guard(lock_);
    const std::uint32_t file = handle->fileIndex;
    if (file >= queues_.size()) return 0;
    std::list<MapReadRequest*>& queue = queues_[file];
    const auto it = std::find(queue.begin(), queue.end(), handle);
    if (it == queue.end()) return 0;
    const bool wasHead = it == queue.begin();
    if (wasHead && handle->atHost_) {
      if (files_->CancelRead(file) == MapFileList::kPending) {
        // The host is already reporting this read: the report names only the file, so the next
        // read must not reach the host before it (the flag stays set until it comes).
        lateReports_[file] = true;
      } else {
        info_.entries.At(file)->SetReadPending(false);
      }
    }
    queue.erase(it);
    ReturnRequest(handle);
    if (wasHead) ProcessQueue(file, done);
  }
  Deliver(done);
  return 1;
}

void MapFileSet::Deliver(const std::vector<Completion>& done) {
  if (done.empty()) return;
  for (const Completion& c : done) {
    if (c.listener != nullptr) {
      c.listener->OnDataReady(reinterpret_cast<std::uintptr_t>(c.request), c.userValue,
                              static_cast<std::uintptr_t>(c.result));
    }
  }
  // Only now may the requests carry other reads: until its listener has heard it, the submitter
  // may still cancel a read by its handle, and that cancel must find nothing (the call comes)
  // rather than a new read that took over the request.
  ScopedLock guard(lock_);
  for (const Completion& c : done) ReturnRequest(c.request);
}
