// The device's programs share named objects (POSIX shared memory, which outlives its processes):
// however a run of the navigator, the shell, the slide viewer or the audio manager ends (their
// own quit, a failed start, the termination signal of the device's power-off), the device's
// namespace is empty afterwards, and a start after a killed run reclaims what the killed run left.
// The test process itself never names an object of the namespace, so it is not one of its users.
#include <gtest/gtest.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <sys/mman.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "platform/tests/support/Within.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using ce::testsupport::Within;

class NamedObjectsLeftBehindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace_ = "vleft-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    image_ = root_.HostFolder();
    const fs::path program = image_ / "Storage" / "Velomar";
    fs::create_directories(program);
    fs::create_directories(image_ / "SD");  // the navigator's host waits for its storage card
    std::ofstream(image_ / ".storagecards") << "SD\n";
    fs::create_symlink(VELOMAR_APP_PROGRAM, program / "VelomarApp.exe");
    fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
    fs::create_symlink(VELOMAR_INTRO_VIEWER, program / "IntroViewer.exe");
    ASSERT_TRUE(CopyDefaultSkin(program));
  }

  // The objects of the test's namespace that stand in the host's shared-memory folder.
  std::vector<std::string> Objects() const {
    std::vector<std::string> names;
    const std::string prefix = namespace_ + ".";
    if (DIR* dir = opendir("/dev/shm")) {
      while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) == 0) names.push_back(name);
      }
      closedir(dir);
    }
    return names;
  }
  bool NoObjectsLeft() const { return Objects().empty(); }
  // What a failed case left, so that the next case starts on an empty namespace.
  void RemoveLeftovers() const {
    for (const std::string& name : Objects()) shm_unlink(("/" + name).c_str());
  }

  // Runs the program headless with the script (or the script folder); its exit code, -1 when it
  // was killed after `seconds`.
  int Run(const std::string& program, const std::string& script, int seconds = 60) {
    const fs::path file = image_ / (program + ".script");
    std::ofstream(file) << script;
    return RunProgram({(image_ / "Storage" / "Velomar" / (program + ".exe")).string(), "--headless", "--root",
                       image_.string(), "--script", file.string()},
                      {"VELOMAR_IPC_NAMESPACE=" + namespace_}, seconds, image_ / (program + ".errors"));
  }
  std::string Errors(const std::string& program) const { return FileText(image_ / (program + ".errors")); }

  // Starts the program on the real clock (SDL's dummy drivers for a window) without waiting for
  // it; its input is a pipe whose writing end goes to `input` (the audio manager reads commands
  // until its input ends), its output and errors go to NAME.out and NAME.errors. -1 when it could
  // not be started.
  pid_t Start(const std::string& name, std::vector<std::string> words, int& input) const {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables{"VELOMAR_IPC_NAMESPACE=" + namespace_, "SDL_VIDEODRIVER=dummy",
                                       "SDL_AUDIODRIVER=dummy"};
    for (char** variable = environ; *variable; ++variable) variables.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const std::string out = (image_ / (name + ".out")).string();
    const std::string err = (image_ / (name + ".errors")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (spawned != 0) {
      close(ends[1]);
      return -1;
    }
    input = ends[1];
    return pid;
  }
  // Signals the program and waits for its end; its wait status, -1 when it was still running a
  // minute later (it is killed then).
  static int Terminate(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    if (Within(60000, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) return status;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }

  ce::TestDeviceRoot root_;
  fs::path image_;
  std::string namespace_;
};

TEST_F(NamedObjectsLeftBehindTest, ARunThatEndsLeavesNoObjectWhateverItsEnd) {
  struct Case {
    const char* program;
    const char* script;
    const char* missing;  // a skin file of the program folder taken away for the run: its start fails
    bool failed;
    const char* started = nullptr;  // what a program the run starts says on the run's errors
  };
  const Case cases[] = {
      {"VelomarApp", "wait 1\nidle\nquit\n", nullptr, false},
      {"VelomarApp", "wait 1\nidle\nfrobnicate\nquit\n", nullptr, true},  // the script's error ends it
      {"VelomarApp", "wait 1\nidle\nquit\n", "VMForms.skn", true},
      {"StartShell", "wait 1\nidle\nquit\n", nullptr, false},
      {"StartShell", "wait 1\nidle\nquit\n", "SHForms.skn", true},
      // "Navigation" starts the navigator, headless without a script, and the shell leaves 7 s
      // later: the navigator ends with it, the last of the two.
      {"StartShell", "wait 1\nidle\ntap 83 154\nidle\nwait 8000\n", nullptr, false, "VelomarApp: headless"},
      {"IntroViewer", "wait 1\nidle\nquit\n", nullptr, false},
      {"IntroViewer", "wait 1\nidle\nquit\n", "IVForms.skn", true},
  };
  const fs::path program = image_ / "Storage" / "Velomar";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.missing ? std::string(" without ") + c.missing : "") + ": " + c.script);
    if (c.missing) fs::rename(program / c.missing, image_ / c.missing);
    const int code = Run(c.program, c.script);
    if (c.missing) fs::rename(image_ / c.missing, program / c.missing);
    EXPECT_NE(code, -1) << "the run ended by itself";
    if (!c.failed) {
      EXPECT_EQ(code, 0) << Errors(c.program);
    } else {
      EXPECT_FALSE(Errors(c.program).empty()) << "the run says why it failed";
    }
    if (c.started) {
      EXPECT_NE(Errors(c.program).find(c.started), std::string::npos) << Errors(c.program);
    }
    // A program the run started may still be ending.
    EXPECT_TRUE(Within(60000, [&] { return NoObjectsLeft(); }))
        << Objects().size() << " objects left\n" << Errors(c.program);
    RemoveLeftovers();
  }
}

// The device's power-off ends its programs with SIGTERM (./run.sh ends the audio manager so): each
// ends as on its own quit, with code 0, and removes what it made. The programs run on the real
// clock: in a window of SDL's dummy driver (signalled once their script took its first picture),
// headless without a script (signalled once they made their objects), and the audio manager
// reading commands from a pipe (signalled once it is ready).
TEST_F(NamedObjectsLeftBehindTest, ATerminationSignalEndsAProgramAsItsQuitLeavingNoObject) {
  const fs::path program = image_ / "Storage" / "Velomar";
  const fs::path shot = image_ / "ready.png";
  const fs::path managerOut = image_ / "AudioManager.out";
  std::ofstream(image_ / "long.script") << "wait 1\nidle\nshot " << shot.string() << "\nwait 600000\nquit\n";
  const std::vector<std::string> windowed{"--root", image_.string(), "--script", (image_ / "long.script").string()};
  const std::vector<std::string> headless{"--root", image_.string(), "--headless"};
  const std::function<bool()> shotTaken = [&] { return fs::exists(shot); };
  const std::function<bool()> objectsMade = [&] { return !NoObjectsLeft(); };
  const std::function<bool()> managerReady = [&] { return FileText(managerOut).find("ready\n") != std::string::npos; };
  const struct {
    const char* name;
    std::string path;
    std::vector<std::string> arguments;
    const std::function<bool()>& up;
  } cases[] = {
      {"AudioManager", VELOMAR_AUDIOMANAGER_EXE, {"--namespace", namespace_}, managerReady},
      {"VelomarApp", (program / "VelomarApp.exe").string(), windowed, shotTaken},
      {"StartShell", (program / "StartShell.exe").string(), windowed, shotTaken},
      {"IntroViewer", (program / "IntroViewer.exe").string(), windowed, shotTaken},
      {"VelomarApp", (program / "VelomarApp.exe").string(), headless, objectsMade},
      {"StartShell", (program / "StartShell.exe").string(), headless, objectsMade},
      {"IntroViewer", (program / "IntroViewer.exe").string(), headless, objectsMade},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.arguments.back());
    fs::remove(shot);
    std::vector<std::string> words{c.path};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    int input = -1;
    const pid_t pid = Start(c.name, words, input);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Within(60000, c.up)) << Errors(c.name);
    const int status = Terminate(pid);
    close(input);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << ": " << Errors(c.name);
    EXPECT_TRUE(NoObjectsLeft()) << Objects().size() << " objects left, the first " << Objects().front();
    RemoveLeftovers();
  }
}

// ./run.sh's watch over the device (devicewatch wait) ends at a termination signal too, as a
// normal end that tells it did not see the device end; the device's program goes on and takes the
// namespace's objects with it when it ends.
TEST_F(NamedObjectsLeftBehindTest, TheDeviceWatchEndsAtATerminationSignal) {
  const fs::path shot = image_ / "ready.png";
  std::ofstream(image_ / "long.script") << "wait 1\nidle\nshot " << shot.string() << "\nwait 600000\nquit\n";
  int shellInput = -1, watchInput = -1;
  const pid_t shell = Start("StartShell", {(image_ / "Storage" / "Velomar" / "StartShell.exe").string(), "--root",
                                           image_.string(), "--script", (image_ / "long.script").string()},
                            shellInput);
  ASSERT_GT(shell, 0);
  ASSERT_TRUE(Within(60000, [&] { return fs::exists(shot); })) << Errors("StartShell");
  const pid_t watch = Start("devicewatch", {DEVICEWATCH_PROGRAM, "wait"}, watchInput);
  ASSERT_GT(watch, 0);
  // The watch is in the namespace once it holds one of its objects open.
  const auto inNamespace = [&] {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(watch) + "/fd", error)) {
      if (fs::read_symlink(fd.path(), error).filename().string().rfind(namespace_ + ".", 0) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(Within(60000, inNamespace)) << Errors("devicewatch");
  const int watchStatus = Terminate(watch);
  EXPECT_TRUE(WIFEXITED(watchStatus) && WEXITSTATUS(watchStatus) == 1)
      << "status " << watchStatus << ": " << Errors("devicewatch");
  EXPECT_EQ(FileText(image_ / "devicewatch.out"), "") << "no count of reboots";
  const int shellStatus = Terminate(shell);
  EXPECT_TRUE(WIFEXITED(shellStatus) && WEXITSTATUS(shellStatus) == 0) << Errors("StartShell");
  close(shellInput);
  close(watchInput);
  EXPECT_TRUE(NoObjectsLeft()) << Objects().size() << " objects left, the first " << Objects().front();
}

// Exit code 99 starts the program again in a new process; the objects go when the second ends.
TEST_F(NamedObjectsLeftBehindTest, TheRestartedProgramRemovesTheObjectsWhenItEnds) {
  const fs::path scripts = image_ / "scripts";
  fs::create_directories(scripts);
  std::ofstream(scripts / "VelomarApp.1.script") << "wait 1\nidle\nquit 99\n";
  std::ofstream(scripts / "VelomarApp.2.script") << "wait 1\nidle\nshot " << (image_ / "second.png").string()
                                                  << "\nquit\n";
  EXPECT_EQ(RunProgram({(image_ / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                        image_.string(), "--scripts", scripts.string()},
                       {"VELOMAR_IPC_NAMESPACE=" + namespace_}, 60, image_ / "errors.txt"),
            99)
      << FileText(image_ / "errors.txt");
  ASSERT_TRUE(Within(30000, [&] { return fs::exists(image_ / "second.png"); })) << "the restart ran";
  EXPECT_TRUE(Within(30000, [&] { return NoObjectsLeft(); })) << Objects().size() << " objects left";
}

// A killed run cannot clean up; the next start finds no living user of the namespace and takes
// the leftovers away before it makes its own, which go when it ends.
TEST_F(NamedObjectsLeftBehindTest, AStartAfterAKilledRunReclaimsItsObjects) {
  // The run waits for a word that never comes and is killed after 5 s.
  EXPECT_EQ(Run("VelomarApp", "wait 1\nidle\nawait " + (image_ / "never.txt").string() + " go 600\nquit\n", 5), -1)
      << "killed";
  ASSERT_FALSE(NoObjectsLeft()) << "the killed run left its objects";
  EXPECT_EQ(Run("StartShell", "wait 1\nidle\nquit\n"), 0) << Errors("StartShell");
  EXPECT_TRUE(NoObjectsLeft()) << Objects().size() << " objects left, the first " << Objects().front();
}

}  // namespace
