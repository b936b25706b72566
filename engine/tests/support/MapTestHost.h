// Stand-ins for the host services that the map file code uses: an in-memory map file list with
// scripted failures and background reads, a test clock that the list's Sleep advances (no real
// sleeping), a capped memory pool, a settings storage and a recording waiter.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/tests/support/NoFileStorage.h"
#include "engine/Lockable.h"
#include "engine/MapFileList.h"
#include "engine/MemoryPoolAdapter.h"
#include "engine/NavJob.h"
#include "engine/TickSource.h"
#include "support/TestHost.h"  // TestLock

class TestClock : public TickSource {
 public:
  std::uint32_t GetTickCount() override { return now; }
  std::uint32_t now = 1000;
};

// Map files held in memory. Reads finish within the call unless background reads are switched on;
// then Read answers 2 and the test finishes the read with CompleteRead.
class FakeMapFileList : public MapFileList {
 public:
  explicit FakeMapFileList(TestClock* clock = nullptr) : clock_(clock) {}

  // Adds a file; an absent file fails to open.
  std::uint32_t AddFile(std::vector<std::uint8_t> bytes, bool present = true);
  std::vector<std::uint8_t>& Bytes(std::uint32_t index) { return files_[index].bytes; }

  // The next reads of the file answer these results in turn (4 fails, 0 reads normally).
  void ScriptReads(std::uint32_t index, std::vector<int> results) {
    files_[index].script.insert(files_[index].script.end(), results.begin(), results.end());
  }
  // Every read of the file fails from now on.
  void FailAlways(std::uint32_t index, bool fail) { files_[index].failAlways = fail; }
  void SetBackgroundReads(bool on) { background_ = on; }
  // Finishes the oldest background read of the file: copies the bytes (on success) and reports the
  // status to the listener.
  void CompleteRead(std::uint32_t index, int status = 0) {
    if (TakeRead(index, status)) ReportRead(index, status);
  }
  // The two halves of CompleteRead, for a test that acts between them as another thread may:
  // TakeRead takes the oldest background read of the file off the list and copies its bytes (on
  // success; status becomes the report's status), false when the file has none; ReportRead makes
  // the report. A CancelRead between them answers that the report still comes.
  bool TakeRead(std::uint32_t index, int& status);
  void ReportRead(std::uint32_t index, int status);
  std::size_t PendingReads() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return pending_.size();
  }

  void SetListener(MapFileReadListener* listener) { listener_ = listener; }

  std::uint32_t GetCount() override { return static_cast<std::uint32_t>(files_.size()); }
  int Open(std::uint32_t index) override;
  int Close(std::uint32_t index) override;
  int Read(std::uint32_t index, void* destination, std::uint32_t offsetLow, std::uint32_t offsetHigh,
           std::uint32_t size, std::uint32_t* bytesRead, std::uint32_t flag) override;
  int Write(std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t*,
            std::uint32_t) override {
    return kFailed;
  }
  int GetSize(std::uint32_t index, std::uint64_t& size) override;
  int CancelRead(std::uint32_t index) override;
  void Sleep(std::uint32_t milliseconds) override;

  // What the set did.
  int opens = 0;
  int closes = 0;
  int reads = 0;
  int cancels = 0;
  std::vector<std::uint32_t> sleeps;
  std::vector<std::uint32_t> readOffsets;  // offsets of the reads the host performed, in order

 private:
  struct File {
    std::vector<std::uint8_t> bytes;
    bool present = true;
    bool open = false;
    bool failAlways = false;
    std::deque<int> script;
  };
  struct Pending {
    std::uint32_t index;
    std::uint8_t* destination;
    std::uint32_t offset;
    std::uint32_t size;
    std::uint32_t* bytesRead;
  };
  int CopyOut(File& file, std::uint8_t* destination, std::uint32_t offset, std::uint32_t size,
              std::uint32_t* bytesRead);

  std::vector<File> files_;
  mutable std::mutex mutex_;  // background reads may be finished from another thread
  std::deque<Pending> pending_;
  std::map<std::uint32_t, int> reporting_;  // per file: reads taken whose report has not yet been made
  bool background_ = false;
  MapFileReadListener* listener_ = nullptr;
  TestClock* clock_;
};

// The host's pool: the general heap with a cap (the device's pool is 4 MiB).
class TestMemoryPool : public MemoryPoolAdapter {
 public:
  explicit TestMemoryPool(std::size_t capacity = 4u * 1024 * 1024) : capacity_(capacity) {}
  ~TestMemoryPool() override;
  void* Allocate(std::size_t size) override;
  void* Reallocate(void* block, std::size_t size) override;
  void Free(void* block) override;
  std::size_t BytesAllocated() const {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    return used_;
  }
  std::size_t BlockCount() const {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    return sizes_.size();
  }
  void SetCapacity(std::size_t capacity) {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    capacity_ = capacity;
  }

 private:
  // The route calculator and the block cache may allocate from one pool on different threads.
  mutable std::recursive_mutex mutex_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  // Route calculations allocate and free per block: a hash map keeps that from costing more than
  // the program's own pool does.
  std::unordered_map<void*, std::size_t> sizes_;
};

class TestEngineStorage : public NoFileStorage {
 public:
  bool WriteText(const char* name, const char* text) override {
    texts[name] = text;
    return true;
  }
  bool ReadText(const char* name, char* buffer, std::uint32_t capacity, const char* defaultText) override;
  bool WriteValue(const char* name, std::uint32_t value) override {
    values[name] = value;
    return true;
  }
  bool ReadValue(const char* name, std::uint32_t& value, std::uint32_t defaultValue) override;

  std::map<std::string, std::uint32_t> values;
  std::map<std::string, std::string> texts;
};

// Records every OnDataReady; an optional action runs inside the call.
class RecordingWaiter : public NavJobCallback {
 public:
  struct Call {
    std::uintptr_t handle;
    std::uintptr_t userValue;
    std::uintptr_t result;
  };
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override {
    calls.push_back({handle, userValue, result});
    if (onCall) onCall(calls.back());
  }
  std::vector<Call> calls;
  std::function<void(const Call&)> onCall;
};

#include "engine/map/MapFileSet.h"

// A map file set over the fake list, opened on demand.
struct MapSetHarness {
  TestClock clock;
  FakeMapFileList files{&clock};
  TestLock setLock;
  TestEngineStorage storage;
  MapFileSet set;

  void Open() {
    set.Init(&files, &setLock, &storage);
    files.SetListener(&set);
    set.Open();
  }
  void Reopen() {
    set.Close();
    set.Open();
  }
};

// The bytes of a usable map file (region, vehicle type, one country, a non-empty directory) with
// the given blocks appended; keys of the blocks come back in order.
struct UsableMapSpec {
  std::uint8_t region = 3;
  std::uint8_t vehicleType = 0;
  std::int32_t firstCount = 0;
  std::int32_t secondCount = 0;
  std::uint32_t largestBlockSize = 0;
  bool directory = true;
  bool countries = true;
};
std::vector<std::uint8_t> BuildUsableMap(const UsableMapSpec& spec);
