// The clock that the manager sets belongs to the device: another program of the same device
// root reads it.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/tests/support/MemorySettings.h"
#include "platform/TestDeviceRoot.h"
#include "support/TimeZoneTestSupport.h"

namespace {

TEST(TimeZoneProcessesTest, TimeSetByOneProgramIsTheLocalTimeAnotherReads) {
  ce::TestDeviceRoot root;
  // The navigation program: a first fix in Bradford, 14 August 2008, 15:05:53 UTC, British zone.
  const pid_t navigator = fork();
  if (navigator == 0) {
    MemorySettings settings;
    TimeZoneManager manager(settings);
    manager.Load(0);
    manager.SetTimeZone(1);
    manager.OnPosition(GoodFix(2008, 8, 14, 15, 5, 53));
    _exit(0);
  }
  int status = -1;
  waitpid(navigator, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // Another program of the device: summer time, a moment later.
  CalendarTime now;
  now.SetToLocalNow();
  const CalendarTime set = GoodFix(2008, 8, 14, 16, 5, 53).utc;
  const std::int64_t late =
      static_cast<std::int64_t>(now.ToSecondsSince1970()) - static_cast<std::int64_t>(set.ToSecondsSince1970());
  EXPECT_GE(late, 0) << now;
  EXPECT_LT(late, 5) << now;
}

}  // namespace
