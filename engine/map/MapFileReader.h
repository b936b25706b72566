// The block cache's path to the map file bytes: turns a block key and a destination into a read
// request of the map file set. Results as MapFileSet::SubmitRead.
#pragma once

#include <cstdint>

#include "engine/map/BlockKey.h"

class MapFileSet;
class MapReadRequest;
class NavJobCallback;

class MapFileReader {
 public:
  explicit MapFileReader(MapFileSet* files) : files_(files) {}
  virtual ~MapFileReader() = default;

  // kMapDataReady: the bytes are in the destination. kMapDataPending: *request names the read and
  // the listener's OnDataReady(request, user value, result) follows. A failure code: nothing follows.
  virtual int Read(const BlockKey& key, std::uint8_t* destination, MapReadRequest** request,
                   std::uintptr_t userValue, std::uint32_t orderWord);
  // Withdraws a pending read; 1 when it was still queued.
  virtual int Cancel(MapReadRequest* request);

  void SetListener(NavJobCallback* listener) { listener_ = listener; }
  MapFileSet* GetFileSet() const { return files_; }

 private:
  MapFileSet* files_;
  NavJobCallback* listener_ = nullptr;
};
