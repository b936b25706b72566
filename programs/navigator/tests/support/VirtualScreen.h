// A virtual X server (Xvfb) on a free display for the whole-program runs in a real window, ended
// with its owner. Empty display where Xvfb is missing or the server does not come up.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

class VirtualScreen {
 public:
  static constexpr char kXvfb[] = "/usr/bin/Xvfb";

  VirtualScreen() {
    namespace fs = std::filesystem;
    if (!fs::exists(kXvfb)) return;
    int pipe[2];
    if (::pipe(pipe) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = kXvfb;
    std::string displayFd = "-displayfd";
    std::string fdText = std::to_string(pipe[1]);
    std::string size = "-screen";
    std::string zero = "0";
    std::string geometry = "640x480x24";
    char* argv[] = {program.data(), displayFd.data(), fdText.data(), size.data(), zero.data(), geometry.data(), nullptr};
    const bool spawned = posix_spawn(&pid_, kXvfb, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (!spawned) {
      pid_ = -1;
      ::close(pipe[0]);
      return;
    }
    char text[16] = {};
    const ssize_t got = ::read(pipe[0], text, sizeof text - 1);
    ::close(pipe[0]);
    if (got <= 0) return;
    const std::string number(text, static_cast<std::size_t>(got - (text[got - 1] == '\n' ? 1 : 0)));
    // The server names its display before it takes connections on a busy machine: wait for its
    // socket.
    const fs::path socket = fs::path("/tmp/.X11-unix") / ("X" + number);
    for (int waited = 0; waited < 100 && !fs::exists(socket); ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fs::exists(socket)) display_ = ":" + number;
  }
  ~VirtualScreen() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};
