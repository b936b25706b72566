/*
 * Passes block reads and cancels on to the file set, which copies the request's fields, so the
 * local request need not outlive the call.
 */
#include "engine/map/MapFileReader.h"

#include "engine/map/MapFileSet.h"

int MapFileReader::Read(const BlockKey& key, std::uint8_t* destination, MapReadRequest** request,
                        std::uintptr_t userValue, std::uint32_t orderWord) {
  MapReadRequest params;
  params.fileIndex = key.fileIndex;
  params.destination = destination;
  params.offsetLow = key.offset;
  // The file set reads only within 32-bit offsets.
  params.offsetHigh = 0;
  params.size = key.storedSize;
  params.userValue = userValue;
  params.listener = listener_;
  params.orderWord = orderWord;
  return files_->SubmitRead(params, request);
}

int MapFileReader::Cancel(MapReadRequest* request) { return files_->CancelRead(request); }
