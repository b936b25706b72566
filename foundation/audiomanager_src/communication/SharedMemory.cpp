/*
 * Opens or creates a named mapping while a named mutex is held, and lends that same mutex out for
 * later access.
 */
#include "foundation/audiomanager_src/communication/SharedMemory.h"

#include <cstdio>
#include <cstring>

#include "foundation/audiomanager_src/util/UtilAssert.h"
#include "platform/SharedMemory.h"

SharedMemory::SharedMemory(const char16_t* name, std::uint32_t size) : mutex_(u"SharedMemory_mtx") {
  mutex_.Lock();
  bool existed = false;
  mapping_ = name ? ce::SharedMemory::CreateOrOpen(name, size, &existed) : nullptr;
  if (UT_ASSERT(mapping_ != nullptr)) {
    view_ = mapping_->View();
    size_ = size;
    createdNew_ = !existed;
    // Only a fresh mapping is cleared; zeroing an existing one would wipe what other processes
    // keep in it.
    if (createdNew_) std::memset(view_, 0, size_);
  }
  mutex_.Unlock();
  std::fputs("Shared memory initialized\n", stdout);
}

SharedMemory::~SharedMemory() = default;

void SharedMemory::Lock() { mutex_.Lock(); }

void SharedMemory::Unlock() { mutex_.Unlock(); }
