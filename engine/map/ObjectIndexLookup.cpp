/*
 * Looks up an object id by walking the page index of one map file after another until an entry
 * matches. Start resets the lookup under the lock; Walk does the descent, returning 1 while it
 * must wait and 0 at the end, whether or not the id was found. The place reached is kept in
 * members, so a further Walk call goes on from there.
 */
#include "engine/map/ObjectIndexLookup.h"

#include "engine/ScopedLock.h"
#include "engine/map/MapBytes.h"
#include "engine/map/MapFileEntry.h"

using namespace IndexDirectoryWord;

int ObjectIndexLookup::Start(std::uint32_t id, ObjectLocator* out, std::uint8_t* found, std::uintptr_t userValue,
                             NavJobCallback* listener) {
  ScopedLock guard(lock_);
  Cancel();
  id_ = id & MapBlockId::kMask;
  file_ = 0;
  nextFile_ = 0;
  found_ = false;
  // Both pointers are kept and written during the walk, so the caller's memory must stay valid
  // after Start returns.
  out_ = out;
  foundFlag_ = found;
  if (foundFlag_ != nullptr) *foundFlag_ = 0;
  return Begin(userValue, listener);
}

int ObjectIndexLookup::Walk() {
  for (;;) {
    if (IsWaiting()) return 1;
    if (stack_.empty()) {
      if (found_) return 0;
      bool started = false;
      while (!started && nextFile_ < FileCount()) {
        const std::uint32_t f = nextFile_++;
        const MapFileEntry* entry = UsableFile(f);
        if (entry == nullptr) continue;
        const MapIndexDirectory* dir = entry->GetDirectory();
        const std::uint32_t low = id_ & MapBlockId::kFileIdMask;
        if (dir->Word(kObjectRoot) == 0 || low < dir->Word(kLowestId) || low > dir->Word(kHighestId)) continue;
        file_ = f;
        PushPage(f, dir->Word(kObjectRoot), kIndexPageSize, dir->Word(kObjectLevels), kPagePriority);
        started = true;
      }
      if (!started) return 0;
      continue;
    }
    Frame& frame = stack_.back();
    if (frame.level <= 1) {
      const std::uint32_t n = ObjectLeafCount(frame.data, frame.size);
      for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = frame.data + ObjectLeafPage::kEntriesAt + ObjectLeafPage::kEntrySize * i;
        ++entriesExamined_;
        if ((ReadU32Le(e) & MapBlockId::kMask) != id_) continue;
        if (out_ != nullptr) out_->SetFromIndexEntry(file_, e, files_->largestBlockSize);
        if (foundFlag_ != nullptr) *foundFlag_ = 1;
        found_ = true;
        break;
      }
      PopPage();
      continue;
    }
    // Child i holds the ids below key i and not below key i - 1: i = the number of keys <= id.
    const std::uint32_t n = ObjectInnerCount(frame.data, frame.size);
    // The n keys separate n + 1 children. With keys 10, 20, 30 and id 20, child becomes 2, whose
    // page offset is read at 4 + 8 * 2 = 20.
    std::uint32_t child = 0;
    while (child < n && ReadU32Le(frame.data + 8 + 8 * child) <= id_) ++child;
    const std::uint32_t offset = ReadU32Le(frame.data + 4 + 8 * child);
    const std::uint32_t level = frame.level - 1;
    PopPage();
    PushPage(file_, offset, kIndexPageSize, level, kPagePriority);
  }
}
