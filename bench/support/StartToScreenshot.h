// The start-time benchmarks' measurement: a headless program started with a script that takes a
// screenshot once its first screen is up; the time runs from the process start until the
// screenshot's file appears.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

// Seconds from the start of the program (argv, null-terminated; its standard error thrown away)
// to the screenshot; -1 when it did not start, -2 when it ended without one. Waits for its end.
inline double SecondsToScreenshot(const char* const* argv, const std::filesystem::path& shot) {
  std::filesystem::remove(shot);
  const auto begin = std::chrono::steady_clock::now();
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  bool seen = false;
  int status = 0;
  while (!seen) {
    seen = std::filesystem::exists(shot) && std::filesystem::file_size(shot) > 0;
    if (!seen && waitpid(child, &status, WNOHANG) == child) break;
    if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  waitpid(child, &status, 0);
  return seen ? seconds : -2;
}
