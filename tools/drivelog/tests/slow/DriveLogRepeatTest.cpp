// drivelog promises the same log on every run. Within each fix the engine's workers run at once
// (the route calculation, the guidance controller, the map-data servers, the position listeners
// woken again), so the log may depend on the fixes only, never on which thread ran first: the
// program runs several times at once while busy threads keep every core loaded, and all its logs
// must be the same, for the plain replay and for a detour.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tools/SharedDataFile.h"
#include "tools/tests/support/BesideTestProgram.h"

extern char** environ;

namespace {

constexpr int kRuns = 10;
constexpr int kAtOnce = 5;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts drivelog with its log going to `logFile`; the process id, or -1.
pid_t StartDriveLog(const std::vector<std::string>& args, const std::string& logFile) {
  std::vector<std::string> all = {DRIVELOG_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

bool Finished(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Threads that keep every core busy while they live.
class CoreLoad {
 public:
  CoreLoad() {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      threads_.emplace_back([this] {
        std::uint64_t x = 1;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 6364136223846793005ULL + 1;
        sink_.fetch_add(x, std::memory_order_relaxed);
      });
    }
  }
  ~CoreLoad() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sink_{0};
  std::vector<std::thread> threads_;
};

class DriveLogRepeatTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string nmea = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
    if (nmea.empty()) return;
    // One run alone compiles the extract into the cache (or finds it current).
    const std::string log = Kept("drive-repeat-compile.log");
    ready_ = Finished(StartDriveLog({Extract(), "--cache", MapCache()}, log)) && std::filesystem::exists(MapCache());
  }
  static std::string Extract() { return std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2"; }
  // The compiled extract is kept beside the test program between runs, and so are the logs.
  static std::string Kept(const std::string& name) { return BesideTestProgram(name).string(); }
  static std::string MapCache() { return Kept("drive-repeat-neubrandenburg.psf"); }
  static std::string RunLog(int i) { return Kept("drive-repeat-" + std::to_string(i) + ".log"); }

  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "the drive or the map extract is missing, or the extract did not compile";
  }

  static bool ready_;
};

bool DriveLogRepeatTest::ready_ = false;

TEST_F(DriveLogRepeatTest, EveryRunUnderLoadGivesTheSameLog) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {{"plain replay", {"--raw"}}, {"detour", {"--detour", "--raw"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {MapCache()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::vector<std::string> logs;
    {
      CoreLoad load;
      for (int first = 0; first < kRuns; first += kAtOnce) {
        std::vector<std::pair<pid_t, std::string>> running;
        for (int i = first; i < first + kAtOnce && i < kRuns; ++i) {
          const std::string file = RunLog(i);
          running.emplace_back(StartDriveLog(args, file), file);
        }
        for (const auto& [pid, file] : running) {
          ASSERT_TRUE(Finished(pid)) << "drivelog failed, its log: " << file;
          logs.push_back(ReadFile(file));
        }
      }
    }
    ASSERT_GT(logs.front().size(), 10000u) << "hardly a log";
    EXPECT_NE(logs.front().find("step{#2000 "), std::string::npos) << "the drive was not replayed to its end";
    for (int i = 1; i < kRuns; ++i) {
      SCOPED_TRACE(i);
      if (logs[i] == logs.front()) continue;
      // The first line that differs, for the reader.
      std::size_t at = 0;
      while (at < logs[i].size() && at < logs.front().size() && logs[i][at] == logs.front()[at]) ++at;
      const std::size_t line = logs.front().rfind('\n', at == 0 ? 0 : at - 1);
      const std::size_t from = line == std::string::npos ? 0 : line + 1;
      ADD_FAILURE() << "run " << i << " differs from run 0 at\n  " << logs.front().substr(from, 200) << "\nvs\n  "
                    << logs[i].substr(from, 200);
    }
    for (int i = 0; i < kRuns; ++i) std::remove(RunLog(i).c_str());
  }
}

}  // namespace
