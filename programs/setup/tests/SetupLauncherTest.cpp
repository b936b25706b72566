// The launcher with a recording installer double at "\Windows\wceload.exe", started from a storage
// card as the device starts it: the double gets "/noaskdest" and the package path in quotes, sees
// the package read-only, and the launcher ends only after it; the package's attributes come back.
// Without a package, with a path too long for the path buffer, or without an installer nothing
// runs and the launcher still ends with 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Errors.h"
#include "platform/NamedObject.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Utf8.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "programs/setup/SetupLauncher.h"

namespace {

namespace fs = std::filesystem;

class SetupLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The launcher joins the device's programs: a device of this test's own.
    ce::SetNamedObjectNamespace("setup-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Host("SD"));
    fs::create_directories(Host("Windows"));
    fs::create_symlink(VELOMAR_SETUP_LAUNCHER, Host("SD/SetupLauncher.exe"));
  }
  void TearDown() override { ce::RemoveNamedObjects(); }
  fs::path Host(const std::string& relative) const { return fs::path(root_.HostFolder()) / relative; }
  void PlaceDouble() { fs::create_symlink(VELOMAR_INSTALLER_DOUBLE, Host("Windows/wceload.exe")); }
  void PlacePackage(const fs::path& at, fs::perms perms = fs::perms(0644)) {
    fs::create_directories(at.parent_path());
    std::ofstream(at) << "package\n";
    fs::permissions(at, perms);
  }
  // The double's lines so far.
  std::vector<std::string> Calls() const {
    std::ifstream in(Host("installer-calls.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool WaitForCalls(std::size_t count) const {
    for (int waited = 0; waited < 20000; waited += 10) {
      if (Calls().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Release(int code) { std::ofstream(Host("installer-release")) << code << "\n"; }
  static unsigned Mode(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
  }
  // Starts the launcher program as the device starts it.
  ce::HANDLE StartLauncher(const char16_t* devicePath = u"\\SD\\SetupLauncher.exe") {
    ce::PROCESS_INFORMATION info{};
    EXPECT_TRUE(ce::CreateProcess(devicePath, nullptr, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr, nullptr, &info));
    ce::CloseHandle(info.hThread);
    return info.hProcess;
  }
  static long Finish(ce::HANDLE process, ce::DWORD milliseconds = 20000) {
    if (ce::WaitForSingleObject(process, milliseconds) != ce::WAIT_OBJECT_0) return -1;
    ce::DWORD code = 0;
    ce::GetExitCodeProcess(process, &code);
    ce::CloseHandle(process);
    return static_cast<long>(code);
  }

  ce::TestDeviceRoot root_;
};

TEST_F(SetupLauncherTest, RunsTheInstallerOnTheQuotedPackageReadOnlyAndEndsAfterIt) {
  PlaceDouble();
  struct Case {
    const char* name;
    fs::perms perms;
  } cases[] = {{"writable package", fs::perms(0644)}, {"read-only package", fs::perms(0444)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Host("installer-calls.txt"));
    const fs::path package = Host("SD/tlnavdce_Wegoro_2.3A.cab");
    fs::remove(package);
    PlacePackage(package, c.perms);
    const ce::HANDLE launcher = StartLauncher();
    ASSERT_TRUE(WaitForCalls(1));
    // The path in quotes although it has no blank; the package read-only while the installer runs.
    EXPECT_EQ(Calls()[0], "/noaskdest \"\\SD\\tlnavdce_Wegoro_2.3A.cab\" mode=444");
    // The launcher waits for the installer.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ce::WaitForSingleObject(launcher, 0), ce::WAIT_TIMEOUT);
    Release(5);  // the installer's code is not the launcher's
    EXPECT_EQ(Finish(launcher), 0);
    EXPECT_EQ(Mode(package), static_cast<unsigned>(c.perms));
    EXPECT_EQ(Calls().size(), 1u);
  }
}

TEST_F(SetupLauncherTest, WithoutAPackageOrAnInstallerNothingRuns) {
  // No package: the installer is not started.
  PlaceDouble();
  EXPECT_EQ(Finish(StartLauncher()), 0);
  EXPECT_TRUE(Calls().empty());
  // A package in another folder than the launcher's is not its package.
  PlacePackage(Host("Storage/tlnavdce_Wegoro_2.3A.cab"));
  EXPECT_EQ(Finish(StartLauncher()), 0);
  EXPECT_TRUE(Calls().empty());

  // An installer that cannot be started: the attributes stay as they were.
  fs::remove(Host("Windows/wceload.exe"));
  const fs::path package = Host("SD/tlnavdce_Wegoro_2.3A.cab");
  for (fs::perms perms : {fs::perms(0644), fs::perms(0444)}) {
    SCOPED_TRACE(static_cast<unsigned>(perms));
    fs::remove(package);
    PlacePackage(package, perms);
    EXPECT_EQ(Finish(StartLauncher()), 0);
    EXPECT_EQ(Mode(package), static_cast<unsigned>(perms));
  }
  // Nor when the installer in "\Windows\" is not a program.
  std::ofstream(Host("Windows/wceload.exe")) << "not a program\n";
  fs::permissions(Host("Windows/wceload.exe"), fs::perms(0644));
  EXPECT_EQ(Finish(StartLauncher()), 0);
  EXPECT_EQ(Mode(package), 0444u);
  EXPECT_TRUE(Calls().empty());
}

// The package path goes into a buffer of 260 characters with its terminating zero: a path of 259
// characters runs; 260 and 261 do not fit and count as no package. A cut module path runs nothing.
TEST_F(SetupLauncherTest, PackagePathsUpTo259CharactersRun) {
  PlaceDouble();
  const std::u16string name = kPackageName;  // "\tlnavdce_Wegoro_2.3A.cab"
  for (std::size_t length : {259u, 260u, 261u}) {
    SCOPED_TRACE(length);
    // "\SD\<folder of x>\<folder of y>" with the package name after it makes `length` characters.
    const std::size_t folder = length - name.size();
    const std::size_t first = (folder - 5) / 2;
    const std::u16string launcherFolder = u"\\SD\\" + std::u16string(first, u'x') + u"\\" +
                                          std::u16string(folder - 5 - first, u'y');
    ASSERT_EQ(launcherFolder.size() + name.size(), length);
    const fs::path package = ce::MapDevicePath(launcherFolder + name);
    PlacePackage(package);
    fs::remove(Host("installer-calls.txt"));
    Release(0);  // the double ends at once
    ce::SetModulePath(launcherFolder + u"\\SetupLauncher.exe");
    RunCabInstaller();
    ce::SetModulePath(u"");
    fs::remove(Host("installer-release"));
    if (length <= 259) {
      ASSERT_EQ(Calls().size(), 1u);
      EXPECT_EQ(Calls()[0], "/noaskdest \"" + ce::ToUtf8(launcherFolder + name) + "\" mode=444");
    } else {
      EXPECT_TRUE(Calls().empty());
    }
    EXPECT_EQ(Mode(package), 0644u);
    fs::remove_all(Host("SD/" + std::string(first, 'x')));
  }
  // A module path longer than the buffer comes back cut: its last backslash would then name an
  // ancestor folder, here "\SD", whose package is not the launcher's.
  PlacePackage(Host("SD/tlnavdce_Wegoro_2.3A.cab"));
  Release(0);
  ce::SetModulePath(u"\\SD\\" + std::u16string(276, u'x') + u"\\SetupLauncher.exe");
  RunCabInstaller();
  ce::SetModulePath(u"");
  fs::remove(Host("installer-release"));
  EXPECT_TRUE(Calls().empty());
}

// Started from the host as a program of the device: the device options are taken (a malformed
// one ends it with 2 before anything runs), and the host path inside the device root is its
// module path, so it finds the package beside it on the card.
TEST_F(SetupLauncherTest, TakesTheDeviceOptionsWhenStartedFromTheHost) {
  PlaceDouble();
  const fs::path package = Host("SD/tlnavdce_Wegoro_2.3A.cab");
  PlacePackage(package);
  const std::string launcher = Host("SD/SetupLauncher.exe").string();
  const std::string space = "VELOMAR_IPC_NAMESPACE=" + ce::NamedObjectNamespace();
  EXPECT_EQ(RunProgram({launcher, "--root", root_.HostFolder(), "--screen", "0x0"}, {space}, 20), 2);
  EXPECT_EQ(RunProgram({launcher, "--root", root_.HostFolder(), "--frobnicate"}, {space}, 20), 2);
  EXPECT_TRUE(Calls().empty());
  Release(0);
  EXPECT_EQ(RunProgram({launcher, "--root", root_.HostFolder(), "--screen", "320x240", "--headless"}, {space}, 20), 0);
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0], "/noaskdest \"\\SD\\tlnavdce_Wegoro_2.3A.cab\" mode=444");
  EXPECT_EQ(Mode(package), 0644u);
}

TEST(FileExistsTest, AnExistingFileOnly) {
  ce::TestDeviceRoot root;
  std::ofstream(root.HostFolder() + "/file.txt") << "x";
  fs::create_directories(root.HostFolder() + "/Folder");
  EXPECT_TRUE(FileExists(u"\\file.txt"));
  EXPECT_TRUE(FileExists(u"\\FILE.TXT"));
  EXPECT_FALSE(FileExists(u"\\missing.txt"));
  EXPECT_FALSE(FileExists(u"\\Folder"));
}

}  // namespace
