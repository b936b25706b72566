/*
 * Couples a name, flags and an output mask to the sink. Printf ends in VPrintf, which drops the
 * message before any formatting when the channel is off and otherwise goes on to UtLog::Write,
 * where the mask is read. Flags and masks are atomic, so they can be changed while other threads
 * log.
 */
#include "foundation/audiomanager_src/util/UtLogChannel.h"

#include "foundation/audiomanager_src/util/UtLog.h"
#include "foundation/audiomanager_src/util/UtLogSink.h"

namespace {
std::atomic<std::uint32_t> gDefaultOutputMask{UtLogChannel::kOutputDebug};
}  // namespace

std::uint32_t UtLogChannel::DefaultOutputMask() { return gDefaultOutputMask.load(); }

void UtLogChannel::SetDefaultOutputMask(std::uint32_t mask) { gDefaultOutputMask.store(mask); }

UtLogChannel::UtLogChannel(const char16_t* name, std::int32_t flags)
    : UtLogChannel(name, flags, UtLogSink::Instance()) {}

// Flags of 0xFFFFF become 0x08CFFFFF. The mask is copied here, so later changes of the default
// miss this channel.
UtLogChannel::UtLogChannel(const char16_t* name, std::int32_t flags, UtSmartPtr<UtLogSink> sink)
    : name_(name), flags_(flags | kDefaultFlags), mask_(DefaultOutputMask()), sink_(std::move(sink)) {}

UtLogChannel::~UtLogChannel() = default;

void UtLogChannel::AttachSink() {
  // The registry keeps the bare address, so a registered channel must stay alive while lookups can
  // return it.
  if (sink_ && name_) sink_->Register(name_, this);
}

int UtLogChannel::CheckFormat(const char16_t* format) {
  int count = 0;
  for (const char16_t* p = format; p && *p; ++p) {
    if (*p != u'%') continue;
    if (p[1] == u'%') {
      ++p;
    } else {
      ++count;
    }
  }
  return count;
}

void UtLogChannel::Printf(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  VPrintf(format, args);
  va_end(args);
}

void UtLogChannel::VPrintf(const char16_t* format, va_list args) {
  if (Flags() < 0 || !sink_) return;
  UtLog::Write(*sink_, *this, format, args);
}
