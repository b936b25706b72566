#include "traffic/tmc/TmcCodeIndexLoader.h"

#include <cstring>

#include "engine/ScopedLock.h"
#include "engine/map/MapDataResult.h"
#include "foundation/ByteReaders.h"

namespace {

constexpr BlockLoadTag kNodeTag{100, 2};

}  // namespace

TmcCodeIndexLoader::TmcCodeIndexLoader(BlockCache* cache, std::uint32_t fileIndex, std::uint32_t rootOffset,
                                       std::uint32_t depth, std::uint64_t fileSize, Lockable* lock)
    : cache_(cache),
      lock_(lock),
      fileIndex_(fileIndex),
      depth_(depth),
      fileSize_(fileSize),
      rootKey_(fileIndex, rootOffset, kNodeSize, false) {}

int TmcCodeIndexLoader::Begin(std::uint16_t code, std::uint8_t* result, bool* found, NavJobCallback* done,
                              std::uintptr_t userValue) {
  Abandon();  // a lookup still under way would otherwise answer for this one
  code_ = code;
  userValue_ = userValue;
  result_ = result;
  found_ = found;
  done_ = done;
  *found_ = false;
  waiting_ = false;
  busy_ = true;
  // A waiting answer hands the lookup to the block cache's thread: only a holder of the owner's lock
  // may touch the loader after.
  const int answer = Run();
  if (answer != 1) busy_ = false;
  return answer;
}

void TmcCodeIndexLoader::Abandon() {
  if (!busy_) return;
  const bool waited = waiting_;
  waiting_ = false;
  busy_ = false;
  done_ = nullptr;
  // A call that has already begun finds no wait with its tag and gives its node back itself.
  if (waited) cache_->CancelWait(handle_, this);
  node_ = nullptr;
}

void TmcCodeIndexLoader::OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) {
  ScopedLock hold(lock_);
  if (!waiting_ || userValue != nodeTag_) {
    // The call of an abandoned lookup's read (a later lookup may be under way): it goes back.
    if (result == kMapDataReady) cache_->CancelWait(handle, this);
    return;
  }
  waitResult_ = static_cast<int>(result);
  if (Run() == 1) return;
  busy_ = false;
  if (done_ != nullptr) done_->OnDataReady(kPassBack, userValue_, *found_ ? 1 : 0);
}

int TmcCodeIndexLoader::Run() {
  int answer = 0;
  if (waiting_) {
    waiting_ = false;
    if (waitResult_ != kMapDataReady) {
      node_ = nullptr;  // a failed read holds no reference
      return 0;
    }
  } else {
    levelsLeft_ = depth_;
    if (depth_ == 0 || depth_ > kMaxDepth) return 0;  // 0 would never reach a leaf
    if (!Request(rootKey_.offset, answer)) return 0;
    if (answer == 1) return 1;
  }
  for (;;) {
    std::uint32_t child = 0;
    const bool descend = Descend(child);
    ReleaseNode();
    if (!descend) return 0;
    --levelsLeft_;
    if (!Request(child, answer)) return 0;
    if (answer == 1) return 1;
  }
}

bool TmcCodeIndexLoader::Request(std::uint32_t offset, int& answer) {
  if (fileSize_ != 0 && std::uint64_t{offset} + kNodeSize > fileSize_) return false;
  node_ = nullptr;
  waiting_ = true;
  if (++nodeTag_ == 0) ++nodeTag_;
  const int result = cache_->GetBlock(BlockKey(fileIndex_, offset, kNodeSize, false), &node_, &handle_,
                                      nodeTag_, this, kNodeTag);
  if (result == kMapDataPending) {
    answer = 1;
    return true;
  }
  waiting_ = false;
  answer = 0;
  return result == kMapDataReady;
}

bool TmcCodeIndexLoader::Descend(std::uint32_t& childOffset) {
  if (node_ == nullptr || cache_->GetDataSize(node_) < kNodeSize) return false;
  const std::uint32_t count = ReadU32At(node_, 0);
  if (levelsLeft_ <= 1) {
    if (count > kMaxLeafEntries) return false;
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint8_t* entry = node_ + 4 + 6 * k;
      if (ReadU16At(entry, 0) == code_) {
        std::memcpy(result_, entry + 2, 4);
        *found_ = true;
        break;
      }
    }
    return false;
  }
  if (count > kMaxInnerKeys) return false;
  // Child j holds the codes from key j - 1 up to below key j.
  std::uint32_t j = 0;
  while (j < count && code_ >= ReadU16At(node_, static_cast<int>(8 + 6 * j))) ++j;
  childOffset = ReadU32At(node_, static_cast<int>(4 + 6 * j));
  return true;
}

void TmcCodeIndexLoader::ReleaseNode() {
  if (node_ != nullptr) cache_->ReleaseByData(node_);
  node_ = nullptr;
}
