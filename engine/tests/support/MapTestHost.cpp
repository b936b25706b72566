/*
 * Plays the host in memory: map files whose reads are done at once or held back, a memory pool
 * with a fixed capacity, stored texts and values, and a small map file. A held-back read is queued
 * by Read, taken out and copied by TakeRead and announced by ReportRead. CancelRead tells from the
 * queue and from the count of reports under way whether an announcement can still come, so both
 * are kept under one mutex.
 */
#include "support/MapTestHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::uint32_t FakeMapFileList::AddFile(std::vector<std::uint8_t> bytes, bool present) {
  File file;
  file.bytes = std::move(bytes);
  file.present = present;
  files_.push_back(std::move(file));
  return static_cast<std::uint32_t>(files_.size() - 1);
}

int FakeMapFileList::Open(std::uint32_t index) {
  if (index >= files_.size()) return kBadIndex;
  ++opens;
  File& file = files_[index];
  if (!file.present || file.open) return kFailed;
  file.open = true;
  return kDone;
}

int FakeMapFileList::Close(std::uint32_t index) {
  if (index >= files_.size()) return kBadIndex;
  ++closes;
  files_[index].open = false;
  return kDone;
}

int FakeMapFileList::CopyOut(File& file, std::uint8_t* destination, std::uint32_t offset, std::uint32_t size,
                             std::uint32_t* bytesRead) {
  *bytesRead = 0;
  if (offset >= file.bytes.size()) return kFailed;  // no byte could be read
  // A read across the end is cut short and still succeeds: 64 bytes from offset 90 of a 100 byte
  // file give 10.
  const std::size_t n = std::min<std::size_t>(size, file.bytes.size() - offset);
  std::memcpy(destination, file.bytes.data() + offset, n);
  *bytesRead = static_cast<std::uint32_t>(n);
  return kDone;
}

int FakeMapFileList::Read(std::uint32_t index, void* destination, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                          std::uint32_t size, std::uint32_t* bytesRead, std::uint32_t) {
  ++reads;
  File& file = files_[index];
  if (!file.open || offsetHigh != 0) return kFailed;
  // Each read of an open file uses up one scripted answer. kDone lets the read go on as usual;
  // another status is returned at once, and the offset is not recorded.
  if (!file.script.empty()) {
    const int scripted = file.script.front();
    file.script.pop_front();
    if (scripted != kDone) return scripted;
  }
  if (file.failAlways) return kFailed;
  readOffsets.push_back(offsetLow);
  if (background_) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The copy is made later, in TakeRead, so the destination and the byte count have to stay
    // valid until then or until a cancel.
    pending_.push_back({index, static_cast<std::uint8_t*>(destination), offsetLow, size, bytesRead});
    return kPending;
  }
  return CopyOut(file, static_cast<std::uint8_t*>(destination), offsetLow, size, bytesRead);
}

bool FakeMapFileList::TakeRead(std::uint32_t index, int& status) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto it = std::find_if(pending_.begin(), pending_.end(), [index](const Pending& p) { return p.index == index; });
  if (it == pending_.end()) return false;
  const Pending p = *it;
  pending_.erase(it);
  // Raised under the same lock that removes the read, so a cancel finds the read either waiting or
  // being reported, with no gap between.
  ++reporting_[index];
  if (status == kDone && CopyOut(files_[index], p.destination, p.offset, p.size, p.bytesRead) != kDone) {
    status = kFailed;
  }
  return true;
}

void FakeMapFileList::ReportRead(std::uint32_t index, int status) {
  // Reported without the list's own lock, as a host does: the set may read again from the call.
  if (listener_ != nullptr) listener_->OnReadComplete(index, status);
  // Only now is the report made: until then a cancel of the read must hear that it still comes.
  std::lock_guard<std::mutex> guard(mutex_);
  --reporting_[index];
}

int FakeMapFileList::GetSize(std::uint32_t index, std::uint64_t& size) {
  if (index >= files_.size()) return kFailed;
  size = files_[index].bytes.size();
  return kDone;
}

// kDone means that no report will follow, kPending that one is still being made, so the caller has
// to expect it.
int FakeMapFileList::CancelRead(std::uint32_t index) {
  std::lock_guard<std::mutex> guard(mutex_);
  ++cancels;
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->index == index) {
      pending_.erase(it);
      return kDone;
    }
  }
  // Not waiting any more: when a report of the file is being made, it is this read's.
  return reporting_[index] > 0 ? kPending : kDone;
}

void FakeMapFileList::Sleep(std::uint32_t milliseconds) {
  sleeps.push_back(milliseconds);
  // No real waiting: the time is just added to the test clock.
  if (clock_ != nullptr) clock_->now += milliseconds;
}

TestMemoryPool::~TestMemoryPool() {
  for (auto& [block, size] : sizes_) std::free(block);
}

void* TestMemoryPool::Allocate(std::size_t size) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (used_ + size > capacity_) return nullptr;
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) return nullptr;
  sizes_[block] = size;
  used_ += size;
  return block;
}

void* TestMemoryPool::Reallocate(void* block, std::size_t size) {
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  if (block == nullptr) return Allocate(size);
  // Old and new block count together for a moment: growing 40 bytes to 50 needs 90, which a pool
  // of 80 refuses. The old block then stays valid. The mutex is recursive because Allocate and
  // Free lock it again.
  void* fresh = Allocate(size);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, block, std::min(size, sizes_[block]));
  Free(block);
  return fresh;
}

void TestMemoryPool::Free(void* block) {
  // Null is freed as the general heap frees it, without the lock: the route calculation frees the
  // absent arrays of every block it lets go of.
  if (block == nullptr) return;
  std::lock_guard<std::recursive_mutex> hold(mutex_);
  const auto it = sizes_.find(block);
  if (it == sizes_.end()) return;
  used_ -= it->second;
  sizes_.erase(it);
  std::free(block);
}

bool TestEngineStorage::ReadText(const char* name, char* buffer, std::uint32_t capacity, const char* defaultText) {
  const auto it = texts.find(name);
  const bool found = it != texts.end();
  if (capacity > 0) {
    // strncpy does not end a text that fills its limit, so the last byte is set by hand: capacity
    // 4 turns Koeln into Koe.
    std::strncpy(buffer, found ? it->second.c_str() : defaultText, capacity - 1);
    buffer[capacity - 1] = 0;
  }
  return found;
}

bool TestEngineStorage::ReadValue(const char* name, std::uint32_t& value, std::uint32_t defaultValue) {
  const auto it = values.find(name);
  if (it == values.end()) {
    value = defaultValue;
    return false;
  }
  value = it->second;
  return true;
}

#include "tools/mapwriter/MapFileWriter.h"

std::vector<std::uint8_t> BuildUsableMap(const UsableMapSpec& spec) {
  MapFileWriter writer;
  writer.SetRegion(spec.region, spec.vehicleType);
  writer.SetCounts(spec.firstCount, spec.secondCount);
  writer.SetLargestBlockSize(spec.largestBlockSize);
  const std::vector<std::uint8_t> page(64, 0x5A);
  // The block is added even when spec.directory is off; the object index needs the offset it was
  // given, so it comes first.
  const StoredBlock root = writer.AddRawBlock(page);
  if (spec.directory) writer.SetObjectIndex(1, root.offset);
  if (spec.countries) writer.AddCountry(49);
  return writer.Build();
}
