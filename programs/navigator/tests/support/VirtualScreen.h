// A virtual X server (Xvfb) on a free display for the whole-program runs in a real window, ended
// with its owner. The display is given only once the server has answered a client's connection
// with its welcome; empty where Xvfb is missing or the server does not come up.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

class VirtualScreen {
 public:
  static constexpr char kXvfb[] = "/usr/bin/Xvfb";

  VirtualScreen() {
    if (::access(kXvfb, X_OK) != 0) return;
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
    std::string noListen = "-nolisten";
    std::string tcp = "tcp";
    // Without a reset when the last client goes, the server is the same for the program that
    // connects right after the welcome check below.
    std::string noReset = "-noreset";
    char* argv[] = {program.data(), displayFd.data(), fdText.data(), size.data(), zero.data(), geometry.data(),
                    noListen.data(), tcp.data(), noReset.data(), nullptr};
    const bool spawned = posix_spawn(&pid_, kXvfb, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (!spawned) {
      pid_ = -1;
      ::close(pipe[0]);
      return;
    }
    // The server writes its number and then a line feed, in two writes, and ends when the second
    // finds the pipe closed: the whole line is read. It closes the pipe when it ends without one.
    std::string number;
    for (char c = 0; ::read(pipe[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(pipe[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return;
    if (Welcomes(number)) display_ = ":" + number;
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
  // Whether the server of the display, still our own, answers a client's connection setup with
  // its welcome ("success"); the server needs no authorisation.
  bool Welcomes(const std::string& number) const {
    if (::waitpid(pid_, nullptr, WNOHANG) != 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + number;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    bool welcome = false;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      // Least significant byte first, protocol 11.0, no authorisation name or data.
      const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
      unsigned char answer = 0;
      pollfd ready{socket, POLLIN, 0};
      // The bound is for a server that stopped answering altogether, not a pace.
      welcome = ::write(socket, setup, sizeof setup) == static_cast<ssize_t>(sizeof setup) &&
                ::poll(&ready, 1, 120000) == 1 && ::read(socket, &answer, 1) == 1 && answer == 1;
    }
    ::close(socket);
    return welcome;
  }

  pid_t pid_ = -1;
  std::string display_;
};
