/*
 * Runs a child program with its standard input and output on pipes and talks to it in text lines.
 * Start must come first; then Command writes a line and waits for the matching answer. The waiting
 * methods get their input through ReadLine, which moves complete lines from a raw buffer to a list
 * that is kept, so a line can still be found long after it came. Stop ends the child, collects its
 * last output and may be called again, as each handle is reset to -1.
 */
#include "support/AudioManagerProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

AudioManagerProcess::~AudioManagerProcess() { Stop(); }

bool AudioManagerProcess::Start(const std::vector<std::string>& args) {
  int in[2];
  int out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The child must not keep the write end of its own input, or it would not see the end of input
  // when the parent closes it.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> all{VELOMAR_AUDIOMANAGER_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of `all`, so `all` must be complete here and outlive the spawn.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Without closing the parent's copy of the child's ends, reading would not report the end of
  // output after the child is gone.
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  if (rc != 0) {
    pid_ = -1;
    return false;
  }
  // Makes a write to an ended child fail with an error; the signal would otherwise kill this
  // process. It applies to the whole process.
  signal(SIGPIPE, SIG_IGN);
  return WaitForLine("ready");
}

bool AudioManagerProcess::ReadLine(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Buffered lines are served before the time is checked. If one read brings "a\nb\nc", two
    // calls return "a" and "b", and "c" waits for its newline.
    const std::size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      lines_.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || fromChild_ < 0) return false;
    pollfd p{fromChild_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[512];
    const ssize_t n = read(fromChild_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool AudioManagerProcess::WaitForLine(const std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Starts at 0 so that lines received earlier count too; each line is compared once.
  std::size_t checked = 0;
  for (;;) {
    for (; checked < lines_.size(); ++checked) {
      if (lines_[checked] == line) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !ReadLine(static_cast<int>(left))) return false;
  }
}

bool AudioManagerProcess::WaitForLines(const std::string& prefix, std::size_t count, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (LinesStartingWith(prefix).size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !ReadLine(static_cast<int>(left))) return false;
  }
  return true;
}

bool AudioManagerProcess::Command(const std::string& command) {
  const std::string line = command + "\n";
  if (toChild_ < 0 || write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
  return WaitForLine("ok " + command);
}

std::vector<std::string> AudioManagerProcess::LinesStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  }
  return found;
}

void AudioManagerProcess::Stop() {
  if (toChild_ >= 0) {
    const char quit[] = "quit\n";
    (void)!write(toChild_, quit, sizeof quit - 1);
    close(toChild_);
    toChild_ = -1;
  }
  if (pid_ > 0) {
    // Give it a moment to end by itself, then make sure it does.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      usleep(10000);
    }
    if (pid_ > 0) {
      // SIGKILL cannot be ignored, so the blocking wait that follows ends and leaves no zombie.
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  if (fromChild_ >= 0) {
    // Keep what it reported before it ended.
    while (ReadLine(100)) {
    }
    close(fromChild_);
    fromChild_ = -1;
  }
}
