// Failure injection and kill runs for the saves of user files: whatever goes wrong during a save,
// the file afterwards holds its old content or its new one, whole.
//
// A save under test is a SaveSubject: Restore puts the file (and whatever state the save reads) back
// to the old content, Save runs one save of the new content and answers whether it reported
// success, Read answers what a reader finds in the file ("<missing>" when there is none).
//
// ExpectEveryFaultKeepsOldOrNew runs the save once without faults to learn the new content and to
// count the save's write and sync calls, then once per call number with that call failing, in turn
// with a full disk from there on and with a single I/O error. After each run the file must be the
// old content or the new, a save that reported success must have left the new one, and a save
// without faults from the old content again must succeed.
//
// ExpectKillsKeepWholeFile forks a child that saves two contents in turn until it is killed at a
// random moment; after every kill the file must be one of the contents it ever held.
// KillWhileRepeating is its engine, for files that grow rather than being replaced.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Sync.h"

namespace savefaults {

inline const std::string kMissing = "<missing>";

// Where faults are injected: the device's file calls by default, or another layer's (a database's).
struct FaultSeam {
  // From call number `call` (1: the next) on, calls fail with `error`; only that one with `once`.
  std::function<void(std::uint64_t call, ce::DWORD error, bool once)> arm;
  // Ends the faults.
  std::function<void()> disarm;
  // The calls counted since the last arm.
  std::function<std::uint64_t()> count;
};

// The bytes of a file of the device, kMissing when it cannot be opened.
inline std::string DeviceFileText(const std::u16string& path) {
  const ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_READ, ce::FILE_SHARE_READ, nullptr, ce::OPEN_EXISTING,
                                         ce::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return kMissing;
  std::string text;
  char buffer[4096];
  ce::DWORD count = 0;
  while (ce::ReadFile(file, buffer, sizeof buffer, &count, nullptr) && count > 0) text.append(buffer, count);
  ce::CloseHandle(file);
  return text;
}

inline FaultSeam DeviceFileSeam() {
  return {[](std::uint64_t call, ce::DWORD error, bool once) { ce::SetFileFaultAtCall(call, error, once); },
          [] { ce::SetFileFaultAtCall(ce::kNoWriteFault, ce::ERROR_SUCCESS); }, [] { return ce::CountedFileCalls(); }};
}

struct SaveSubject {
  std::function<void()> restore;
  std::function<bool()> save;
  std::function<std::string()> read;
  FaultSeam seam = DeviceFileSeam();
};

inline void ExpectEveryFaultKeepsOldOrNew(const SaveSubject& subject) {
  const FaultSeam& seam = subject.seam;
  subject.restore();
  const std::string before = subject.read();
  seam.arm(ce::kNoWriteFault, ce::ERROR_SUCCESS, false);
  ASSERT_TRUE(subject.save()) << "the save without faults";
  const std::uint64_t calls = seam.count();
  seam.disarm();
  const std::string after = subject.read();
  ASSERT_NE(before, after) << "the save must change the file for the test to mean anything";
  ASSERT_GT(calls, 0u) << "the save made no counted call";

  struct Fault {
    ce::DWORD error;
    bool once;
    const char* name;
  };
  const Fault faults[] = {{ce::ERROR_DISK_FULL, false, "disk full"}, {ce::ERROR_WRITE_FAULT, true, "one I/O error"}};
  for (const Fault& fault : faults) {
    for (std::uint64_t call = 1; call <= calls; ++call) {
      SCOPED_TRACE(std::string(fault.name) + " at call " + std::to_string(call) + " of " + std::to_string(calls));
      subject.restore();
      ASSERT_EQ(subject.read(), before);
      seam.arm(call, fault.error, fault.once);
      const bool reported = subject.save();
      seam.disarm();
      const std::string now = subject.read();
      EXPECT_TRUE(now == before || now == after) << "the file is neither the old content nor the new:\n" << now;
      if (reported) {
        EXPECT_EQ(now, after) << "a save that reported success";
      }
      // Whatever the failed save left behind does not stop the next one.
      subject.restore();
      EXPECT_TRUE(subject.save()) << "the next save, without faults";
      EXPECT_EQ(subject.read(), after);
    }
  }
}

// Forks `kills` times a child that runs `step` (with a count from 0) over and over, reporting each
// step on a pipe, and kills it at a random moment within a few steps' time (`stepTime` each) after
// its first step; `check` runs after every kill.
inline void KillWhileRepeating(const std::function<bool(int)>& step, std::chrono::steady_clock::duration stepTime,
                               const std::function<void()>& check, int kills = 50) {
  const auto window = std::chrono::duration_cast<std::chrono::microseconds>(stepTime * 4) + std::chrono::microseconds(50);
  std::mt19937 random(191);
  for (int round = 0; round < kills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      // Never back into the test program: a child that is not killed in time ends by itself.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      for (int n = 0; std::chrono::steady_clock::now() < deadline; ++n) {
        if (!step(n)) _exit(3);
        const char done = 1;
        if (::write(pipeEnds[1], &done, 1) != 1) _exit(4);
      }
      _exit(0);
    }
    close(pipeEnds[1]);
    // A child that hangs (a lock held by another thread at the fork) fails the test, not the run.
    pollfd ready{pipeEnds[0], POLLIN, 0};
    char done = 0;
    const bool stepped = poll(&ready, 1, 20000) == 1 && ::read(pipeEnds[0], &done, 1) == 1;
    std::uniform_int_distribution<long long> delay(0, window.count());
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    ASSERT_TRUE(stepped) << "the child's first step failed (status " << status << ")";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself (status " << status << ")";
    check();
  }
}

// The child saves `first` and `second` in turn; after every kill the file must be one of the
// contents it ever held, and over all kills more than one must have been found.
inline void ExpectKillsKeepWholeFile(const std::function<void()>& restore, const std::function<bool()>& saveFirst,
                                     const std::function<bool()>& saveSecond,
                                     const std::function<std::string()>& readFile, int kills = 50) {
  restore();
  std::set<std::string> allowed{readFile()};
  ASSERT_TRUE(saveFirst());
  allowed.insert(readFile());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(saveSecond());
  const auto oneSave = std::chrono::steady_clock::now() - start;
  allowed.insert(readFile());
  ASSERT_EQ(allowed.size(), 3u) << "the old content and the two saved ones must differ";

  std::set<std::string> seen;
  KillWhileRepeating([&](int n) { return n % 2 == 0 ? saveFirst() : saveSecond(); }, oneSave,
                     [&] {
                       const std::string now = readFile();
                       EXPECT_TRUE(allowed.count(now)) << "after a kill the file is no content it ever held:\n" << now;
                       seen.insert(now);
                     },
                     kills);
  EXPECT_GE(seen.size(), 2u) << "every kill found the same content: the kills did not land among the saves";
}

}  // namespace savefaults
