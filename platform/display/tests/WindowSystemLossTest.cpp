// A program in an X window whose X server goes away while it runs: it ends as when its window is
// closed (the close request, its normal quit, exit code 0), instead of dying inside Xlib's exit.
// A headless X server (Xvfb) stands for the user's; without one the test is skipped.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string WindowSystemLossFindXvfb() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / "Xvfb";
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

std::string WindowSystemLossRead(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits up to `seconds` for the child to end; -1 while it still runs.
int WindowSystemLossWait(pid_t pid, int seconds, int& status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return 0;
    if (done < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// An X server of its own on a free display; killed when the fixture ends.
class WindowSystemLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = WindowSystemLossFindXvfb();
    if (xvfb_.empty()) GTEST_SKIP() << "no Xvfb here";
    folder_ = fs::temp_directory_path() / ("window-system-loss-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "root");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    server_ = ::fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execl(xvfb_.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    pollfd ready{fds[0], POLLIN, 0};
    std::string number;
    while (::poll(&ready, 1, 20000) > 0) {
      char c = 0;
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    display_ = ":" + number;
  }
  void TearDown() override {
    StopServer();
    if (!folder_.empty()) fs::remove_all(folder_);
  }
  void StopServer() {
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    int status = 0;
    ::waitpid(server_, &status, 0);
    server_ = -1;
  }

  std::string xvfb_;
  fs::path folder_;
  pid_t server_ = -1;
  std::string display_;
};

TEST_F(WindowSystemLossTest, TheProgramEndsAsWhenItsWindowIsClosed) {
  const fs::path out = folder_ / "out.txt", err = folder_ / "err.txt";
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("VELOMAR_IPC_NAMESPACE", ("window-system-loss-" + std::to_string(::getppid())).c_str(), 1);
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(126);
    const std::string root = (folder_ / "root").string();
    ::execl(VELOMAR_WINDOW_DEMO, "WindowDemo", "--root", root.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The program prints the screen once its window is open, and its worker paints a moment later.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a hang guard
  while (WindowSystemLossRead(out).find("worker painted") == std::string::npos &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_NE(WindowSystemLossRead(out).find("worker painted"), std::string::npos)
      << WindowSystemLossRead(out) << WindowSystemLossRead(err);

  StopServer();
  int status = 0;
  const bool ended = WindowSystemLossWait(program, 60, status) == 0;
  if (!ended) {
    ::kill(program, SIGKILL);
    ::waitpid(program, &status, 0);
  }
  const std::string errors = WindowSystemLossRead(err);
  ASSERT_TRUE(ended) << "still running without its X server\n" << errors;
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << errors;
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << errors;
  EXPECT_NE(errors.find("display: the window system went away"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("terminate called"), std::string::npos) << errors;
}

}  // namespace
