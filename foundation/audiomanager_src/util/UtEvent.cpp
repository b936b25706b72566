/*
 * Wraps a named platform event and turns its wait results into the class's own codes; without an
 * event, which the constructor reports, each operation just fails.
 */
#include "foundation/audiomanager_src/util/UtEvent.h"

#include "foundation/audiomanager_src/util/UtilAssert.h"
#include "platform/NamedEvent.h"

UtEvent::UtEvent(const char16_t* name) {
  if (name) event_ = ce::NamedEvent::CreateOrOpen(name, false, nullptr);
  if (!event_) UtilCheckBreak();
}

UtEvent::~UtEvent() = default;

bool UtEvent::Set() { return event_ && event_->Set(); }

bool UtEvent::Reset() { return event_ && event_->Reset(); }

int UtEvent::Wait(std::int32_t ms) {
  if (!event_) return kFailure;
  // Negative times mean no limit; others are milliseconds.
  switch (event_->Wait(ms < 0 ? ce::INFINITE : static_cast<ce::DWORD>(ms))) {
    case ce::NamedWaitResult::kSignalled: return kSignalled;
    case ce::NamedWaitResult::kTimeout: return kTimeout;
    default: return kFailure;
  }
}
