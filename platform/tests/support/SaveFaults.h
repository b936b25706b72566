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
// ExpectKillsKeepOldOrNew forks a child for every kill point of the save: killed by the seam before
// each counted call, midway through each write, and after the save, so that every phase of a save is
// hit on any machine, however fast. After each kill the file must be the old content or the new.
// KillPoints and KillChildAt are its engine, for files that grow rather than being replaced.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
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
  // Counts calls from the next one on and kills the process at call number `call` (1: the next),
  // before it does anything or, with `midway`, halfway through a write.
  std::function<void(std::uint64_t call, bool midway)> killAt;
  // What counted call `call` did ("write", "rename", ...).
  std::function<std::string(std::uint64_t call)> name;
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
          [] { ce::SetFileFaultAtCall(ce::kNoWriteFault, ce::ERROR_SUCCESS); }, [] { return ce::CountedFileCalls(); },
          [](std::uint64_t call, bool midway) { ce::SetFileKillAtCall(call, midway); },
          [](std::uint64_t call) { return ce::CountedFileCallName(call); }};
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

// A moment at which a child is killed amid a run of counted calls: before call `call` does anything,
// midway through it (a write that has put half its bytes on the disk), or, with call 0, after the
// run has ended.
struct KillPoint {
  std::uint64_t call = 0;
  bool midway = false;
  std::string phase;  // "before rename (call 4)", "midway through write (call 1)", "after the run"
};

// The calls counted in the seam's last run, by name.
inline std::vector<std::string> CountedCallNames(const FaultSeam& seam) {
  std::vector<std::string> names;
  for (std::uint64_t call = 1, calls = seam.count(); call <= calls; ++call) names.push_back(seam.name(call));
  return names;
}

// The named calls with each run of the same name taken together: the phases of a run.
inline std::vector<std::string> Phases(const std::vector<std::string>& names) {
  std::vector<std::string> phases;
  for (const std::string& name : names) {
    if (phases.empty() || phases.back() != name) phases.push_back(name);
  }
  return phases;
}

// The kill points of a run whose counted calls were `names`: before each call and midway through
// each write, and after the run. Of a long row of calls of one name (a file written in many
// pieces) only the first, the middle and the last are taken: the calls between do alike.
inline std::vector<KillPoint> KillPoints(const std::vector<std::string>& names) {
  std::vector<KillPoint> points;
  for (std::uint64_t call = 1; call <= names.size(); ++call) {
    const std::string& name = names[call - 1];
    std::uint64_t first = call, last = call;
    while (first > 1 && names[first - 2] == name) --first;
    while (last < names.size() && names[last] == name) ++last;
    if (call != first && call != last && call != (first + last) / 2) continue;
    const std::string which = name + " (call " + std::to_string(call) + ")";
    points.push_back({call, false, "before " + which});
    if (name.rfind("write", 0) == 0) points.push_back({call, true, "midway through " + which});
  }
  points.push_back({0, false, "after the run"});
  return points;
}

// Forks a child that runs `prepare`, then `run` with the seam set to kill it at `point` (or kills
// itself after `run` for the point after the run), and waits for it to die. The child never returns
// into the test program; one that ends by itself, because the point was never reached, fails the
// test. No time limit decides: a child that hangs is left to the test runner's.
inline void KillChildAt(const FaultSeam& seam, const KillPoint& point, const std::function<void()>& prepare,
                        const std::function<bool()>& run) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (prepare) prepare();
    if (point.call != 0) seam.killAt(point.call, point.midway);
    const bool ran = run();
    if (point.call != 0) _exit(ran ? 5 : 6);
    ::kill(getpid(), SIGKILL);
    _exit(7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child was not killed at its point (status " << status
      << "; exit 5: the run ended without reaching it, 6: the run failed)";
}

// Kills a child at every point of a save, from the old content each time: afterwards the file must
// hold the old content or the new, whole (the new one after the save has ended), and a save without
// a kill from the old content must succeed beside whatever the killed one left behind. `phases` names the save's counted calls
// in order, each run of the same call taken together, as "write", "flush", "sync file", "rename",
// "sync folder": the test states which phases its kills hit.
inline void ExpectKillsKeepOldOrNew(const SaveSubject& subject, const std::vector<std::string>& phases) {
  const FaultSeam& seam = subject.seam;
  subject.restore();
  const std::string before = subject.read();
  seam.arm(ce::kNoWriteFault, ce::ERROR_SUCCESS, false);
  ASSERT_TRUE(subject.save()) << "the save without a kill";
  const std::vector<std::string> names = CountedCallNames(seam);
  seam.disarm();
  const std::string after = subject.read();
  ASSERT_NE(before, after) << "the save must change the file for the test to mean anything";
  ASSERT_EQ(Phases(names), phases) << "the save's counted calls, each run of one name taken together";

  std::set<std::string> found;
  for (const KillPoint& point : KillPoints(names)) {
    SCOPED_TRACE("killed " + point.phase);
    subject.restore();
    ASSERT_EQ(subject.read(), before);
    KillChildAt(seam, point, nullptr, subject.save);
    const std::string now = subject.read();
    EXPECT_TRUE(now == before || now == after) << "the file is neither the old content nor the new:\n" << now;
    if (point.call == 0) {
      EXPECT_EQ(now, after) << "a save that had ended";
    }
    found.insert(now);
    // Whatever the killed save left behind does not stop the next one.
    subject.restore();
    EXPECT_TRUE(subject.save()) << "the next save, without a kill";
    EXPECT_EQ(subject.read(), after);
  }
  EXPECT_EQ(found.size(), 2u) << "the kills found the old content and the new";
}

}  // namespace savefaults
