#include "foundation/audiomanager_src/util/UtilAssert.h"

#include <atomic>

#include "foundation/audiomanager_src/util/UtLog.h"
#include "foundation/audiomanager_src/util/UtLogChannel.h"

namespace {

std::atomic<long> gAssertCount{0};
std::atomic<long> gCheckCount{0};

}  // namespace

int UtilAssert(const char* condition, const char* sourcePath, int line) {
  UtLogChannel& channel = UtLog::AlwaysChannel();
  const std::int32_t flags = channel.Flags();
  if (flags >= 0 && (flags & UtLogChannel::kFlagReportAsserts)) {
    // Without the "written before" bit the report and the lines after it are flushed to the log
    // file at once.
    channel.SetFlags(flags & ~UtLogChannel::kFlagFileWritten);
    channel.Printf(u"UTIL_ASSERT COND '%hs' failed\r\n %hs(%d): \r\n", condition ? condition : "", sourcePath ? sourcePath : "",
                   line);
  }
  return 0;
}

void UtilAssertBreak() { gAssertCount.fetch_add(1); }
void UtilCheckBreak() { gCheckCount.fetch_add(1); }
long UtilAssertCount() { return gAssertCount.load(); }
long UtilCheckCount() { return gCheckCount.load(); }
