// Reports that must not be made while the calling thread holds the routing manager's job lock.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "routing/job/JobLockCalls.h"

namespace {

TEST(JobLockCallsTest, CallsWaitUntilTheThreadLeftItsLastHold) {
  std::vector<std::string> made;
  JobLockCalls::MakeOrKeep([&] { made.push_back("free"); });
  EXPECT_EQ(made, std::vector<std::string>{"free"}) << "made at once without a hold";

  made.clear();
  JobLockCalls::Enter();
  JobLockCalls::Enter();  // the lock is recursive
  EXPECT_TRUE(JobLockCalls::Held());
  JobLockCalls::MakeOrKeep([&] { made.push_back("a"); });
  JobLockCalls::MakeOrKeep([&] {
    made.push_back("b");
    // A kept call that takes the lock again and keeps a further call.
    JobLockCalls::Enter();
    JobLockCalls::MakeOrKeep([&] { made.push_back("c"); });
    JobLockCalls::Leave();
  });
  JobLockCalls::Leave();
  EXPECT_TRUE(made.empty()) << "one hold is left";
  JobLockCalls::Leave();
  EXPECT_EQ(made, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(JobLockCalls::Held());
}

TEST(JobLockCallsTest, AnotherThreadsHoldKeepsNothingHere) {
  JobLockCalls::Enter();
  bool made = false;
  std::thread other([&] { JobLockCalls::MakeOrKeep([&] { made = true; }); });
  other.join();
  EXPECT_TRUE(made);
  JobLockCalls::Leave();
}

}  // namespace
