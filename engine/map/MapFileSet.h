// The engine's owner of the map region files. The host lists the files (MapFileList); Open reads
// and checks every header and the index structures it points to, chooses the files of one
// (world region, vehicle type) pair and publishes the result in MapFilesInfo. Afterwards every
// byte of map data is read through SubmitRead: one first-in first-out queue per file, reads of a
// file one after the other, a failing read retried with a reopen up to ten attempts one second
// apart (MapFileList::Sleep, so tests run on a test clock).
//
// How reads end (every submitted read ends exactly once unless it is cancelled or Close drops it):
// - SubmitRead answers kMapDataReady (0) when the bytes are in the destination; no listener call.
// - It answers kMapDataPending (1) when the read is queued or continues at the host; the
//   listener's NavJobCallback::OnDataReady(handle, user value, result) follows, where result is
//   kMapDataReady or a failure code of MapDataResult.h.
// - It answers a failure code when the read failed at once; no listener call.
// Failures: a file whose read failed ten times, or whose background read failed, is closed for
// good and every later read of it fails at once (kMapDataReadFailed), as do reads of files that are
// not in use. A read that comes back short (the block lies beyond the end of the file) fails with
// kMapDataDamaged and leaves the file open.
// Listener calls are made after the set's lock is left, so a listener may take its own lock
// (which comes before the set's lock in the lock order) without risk of deadlock. A handle names
// its read until the read's listener call has returned: a cancel by it meanwhile answers 0.
// A report names only the file, so a file has at most one read at the host and one report to
// come. A read cancelled while the host is already reporting it (MapFileList::CancelRead answers
// 2) keeps the file's read-pending flag: the file's next read starts only once that late report
// has come, and the report completes nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <list>
#include <string>
#include <vector>

#include "engine/MapFileList.h"
#include "engine/map/MapDataResult.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/MapReadRequest.h"

class EngineStorage;
class Lockable;
class NavJobCallback;

// A (world region, vehicle type) pair that the files offer.
struct RegionVehiclePair {
  int region = 255;
  int vehicleType = 0;
  friend bool operator==(const RegionVehiclePair&, const RegionVehiclePair&) = default;
};

std::ostream& operator<<(std::ostream& os, const RegionVehiclePair& pair);

class MapFileSet : public MapFileReadListener {
 public:
  static constexpr int kReadAttempts = 10;
  static constexpr std::uint32_t kRetryPauseMs = 1000;

  MapFileSet() = default;
  MapFileSet(MapFileList* files, Lockable* lock, EngineStorage* storage) { Init(files, lock, storage); }
  ~MapFileSet() override;
  MapFileSet(const MapFileSet&) = delete;
  MapFileSet& operator=(const MapFileSet&) = delete;

  // The host's list (not owned), the set's lock (not owned) and the storage of the preferences.
  void Init(MapFileList* files, Lockable* lock, EngineStorage* storage);

  void Open();
  void Close();
  bool IsOpened() const { return opened_; }

  // Reads "PreferredWorldRegion" and "PreferredVehicleType"; true only when both exist (the pair
  // keeps its previous value for a missing one).
  bool ReadPreferences(RegionVehiclePair& pair) const;
  // Takes effect at the next Open.
  void WritePreferences(int region, int vehicleType);
  // The map file the user chose, by the identification in its header (MapFileName): its pair
  // becomes the preferred one and, from the next Open on, only the files of that pair carrying
  // this identification are used while any of them opens. False (nothing written) when no file
  // of the set carries it; an empty text clears the choice.
  bool WritePreferredMap(const std::string& identification);
  // The chosen identification, or empty.
  std::string ReadPreferredMap() const;
  // The pairs the files offer; the first is the one in use.
  std::vector<RegionVehiclePair> GetRegionVehicleTypes() const { return pairs_; }

  const MapFilesInfo* GetInfo() const { return &info_; }

  // Queues a read described by the fields of request (copied into a request of the set's pool);
  // see the header comment for the results. On kMapDataPending *handle names the read.
  int SubmitRead(const MapReadRequest& request, MapReadRequest** handle);
  // 1 when the read was queued and is now withdrawn (no listener call follows), 0 otherwise.
  int CancelRead(MapReadRequest* handle);
  // The host's report of a read that it had reported as continuing in the background.
  void OnReadComplete(std::uint32_t fileIndex, int status) override;

 private:
  // A finished read whose listener is still to be called. Its request stays out of the pool until
  // the call has been made.
  struct Completion {
    NavJobCallback* listener;
    MapReadRequest* request;
    std::uintptr_t userValue;
    int result;
  };

  bool ReadWhole(std::uint32_t file, std::uint32_t offset, std::uint32_t size, std::uint8_t* out);
  bool ReadTables(std::uint32_t file, MapFileEntry& entry);
  void CollectRegionVehicleTypes();
  // Closes the files of the pair in use that lack the chosen identification, when one has it.
  void KeepPreferredMap();
  int ExecuteRead(MapReadRequest* request);
  void ProcessQueue(std::uint32_t file, std::vector<Completion>& done);
  void CompleteHead(std::uint32_t file, int status, std::vector<Completion>& done);
  MapReadRequest* TakeRequest();
  void ReturnRequest(MapReadRequest* request);
  // Calls the listeners (without the set's lock), then returns the requests to the pool.
  void Deliver(const std::vector<Completion>& done);

  bool opened_ = false;
  std::vector<std::list<MapReadRequest*>> queues_;  // one per entry; head = running or next
  std::vector<bool> lateReports_;  // per entry: the report of a cancelled read is still to come
  MapFileList* files_ = nullptr;
  MapFilesInfo info_;
  std::deque<MapReadRequest> requestPool_;  // requests never move; free ones are listed below
  std::vector<MapReadRequest*> freeRequests_;
  Lockable* lock_ = nullptr;
  std::vector<RegionVehiclePair> pairs_;
  EngineStorage* storage_ = nullptr;
};
