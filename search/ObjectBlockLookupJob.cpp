/*
 * Looks up one id in a map file's index and turns the entry found into a block key. Start
 * completes the job itself when the walk needs no wait; otherwise Step drives the walk until it
 * returns 0, and both ways end in Finish. The out pointer is kept, so the key must outlive the
 * lookup.
 */
#include "search/ObjectBlockLookupJob.h"

#include "engine/map/MapBytes.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/MapFileHeader.h"

ObjectBlockWalk::ObjectBlockWalk() : KeyedIndexWalk(kObjectBlockPageSize, kEntrySize) {}

void ObjectBlockLookupJob::Start(std::uint32_t fileIndex, std::uint32_t id, BlockKey* out, MapDataServer* server) {
  walk_.Cancel();
  NavJob::Start(server);
  found_ = false;
  out_ = out;
  const MapFilesInfo* files = GetMapFiles();
  const MapFileEntry* file =
      files != nullptr && files->IsUsable() ? files->GetEntries().GetAt(fileIndex) : nullptr;
  const MapFileHeader* header = file != nullptr && file->IsOpen() ? file->GetHeader() : nullptr;
  if (out_ == nullptr || header == nullptr || header->objectBlockIndex == 0) {
    SetDone();
    return;
  }
  out_->fileIndex = fileIndex;
  out_->compressed = (header->flags & kMapFlagPoiCompressed) != 0 ? 1 : 0;
  if (walk_.Begin(GetBlockCache(), fileIndex, header->objectBlockRoot, header->objectBlockRootSize,
                  header->objectBlockLevels, id) == 0) {
    Finish();
  } else {
    SetWaiting();
  }
}

void ObjectBlockLookupJob::Step() {
  if (IsWaiting() && walk_.Step() == 0) Finish();
}

void ObjectBlockLookupJob::Finish() {
  if (walk_.IsFound()) {
    const std::uint8_t* e = walk_.GetEntry();
    out_->offset = ReadU32Le(e + 4);
    out_->storedSize = ReadU32Le(e + 8);
    // An entry with size 0 counts as not found although the key has already been written, so the
    // key's contents alone prove nothing.
    found_ = out_->storedSize != 0;
  }
  SetDone();
}

void ObjectBlockLookupJob::Restart() {
  walk_.Cancel();
  found_ = false;
  SetDone();
}
