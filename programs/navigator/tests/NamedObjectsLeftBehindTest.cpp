// The device's programs share named objects (POSIX shared memory, which outlives its processes):
// however a run of the navigator, the shell or the slide viewer ends, the device's namespace is
// empty afterwards, and a start after a killed run reclaims what the killed run left. The test
// process itself never names an object of the namespace, so it is not one of its users.
#include <gtest/gtest.h>
#include <unistd.h>

#include <dirent.h>

#include <filesystem>
#include <fstream>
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
  };
  const Case cases[] = {
      {"VelomarApp", "wait 1\nidle\nquit\n", nullptr, false},
      {"VelomarApp", "wait 1\nidle\nfrobnicate\nquit\n", nullptr, true},  // the script's error ends it
      {"VelomarApp", "wait 1\nidle\nquit\n", "VMForms.skn", true},
      {"StartShell", "wait 1\nidle\nquit\n", nullptr, false},
      {"StartShell", "wait 1\nidle\nquit\n", "SHForms.skn", true},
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
    EXPECT_TRUE(NoObjectsLeft()) << Objects().size() << " objects left, the first " << Objects().front();
  }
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
