#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"

namespace {

// Children of this process that have ended but were not reaped.
int ZombieChildren() {
  int zombies = 0;
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the command may hold blanks, so read after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && state == 'Z') ++zombies;
  }
  closedir(proc);
  return zombies;
}

class ProcessTest : public ::testing::Test {
 protected:
  // A helper program of the device: a shell script that writes its arguments and the device root
  // it sees into a file beside it, then exits with `code`.
  void WriteHelper(const std::string& name, int code) {
    const std::string path = root_.HostFolder() + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n"
                        << "echo \"$# $1|$2 $VELOMAR_ROOT\" > \"$(dirname \"$0\")/out.tmp\"\n"
                        << "echo \"$VELOMAR_COMMAND_LINE\" >> \"$(dirname \"$0\")/out.tmp\"\n"
                        << "mv \"$(dirname \"$0\")/out.tmp\" \"$(dirname \"$0\")/out.txt\"\n"
                        << "exit " << code << "\n";
    chmod(path.c_str(), 0755);
  }

  // The program's first line of output; "<no output>" only after a minute, a guard against a hang.
  std::string WaitForOutput() {
    const std::string path = root_.HostFolder() + "/out.txt";
    for (int i = 0; i < 6000; ++i) {
      std::ifstream in(path);
      std::string line;
      if (std::getline(in, line)) return line;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "<no output>";
  }

  static bool NoZombiesWithin(int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (ZombieChildren() == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ZombieChildren() == 0;
  }

  ce::TestDeviceRoot root_;
};

TEST_F(ProcessTest, ProgramRunsOnTheSameDeviceWithItsArgumentsAndReportsItsExitCode) {
  WriteHelper("Helper.exe", 7);
  ce::PROCESS_INFORMATION info{};
  ASSERT_TRUE(ce::CreateProcess(u"\\helper.exe", u"first \"second word\"", nullptr, nullptr, ce::FALSE,
                                ce::CREATE_NEW_CONSOLE, nullptr, nullptr, nullptr, &info));
  ASSERT_EQ(ce::WaitForSingleObject(info.hProcess, 10000), ce::WAIT_OBJECT_0);
  ce::DWORD code = 0;
  ASSERT_TRUE(ce::GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(WaitForOutput(), "2 first|second word " + root_.HostFolder());
  // The command line as given, quotes and all.
  std::ifstream out(root_.HostFolder() + "/out.txt");
  std::string line;
  std::getline(out, line);
  std::getline(out, line);
  EXPECT_EQ(line, "first \"second word\"");
  EXPECT_EQ(ce::WaitForSingleObject(info.hThread, 0), ce::WAIT_OBJECT_0);
  EXPECT_TRUE(ce::CloseHandle(info.hThread));
  EXPECT_TRUE(ce::CloseHandle(info.hProcess));
  EXPECT_TRUE(NoZombiesWithin(60000));
}

TEST_F(ProcessTest, ChildWhoseHandlesAreClosedAtOnceIsStillReaped) {
  WriteHelper("quick.exe", 0);
  ce::PROCESS_INFORMATION info{};
  ASSERT_TRUE(ce::CreateProcess(u"\\quick.exe", nullptr, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr, nullptr,
                                &info));
  ce::CloseHandle(info.hProcess);
  ce::CloseHandle(info.hThread);
  EXPECT_EQ(WaitForOutput(), "0 | " + root_.HostFolder());
  EXPECT_TRUE(NoZombiesWithin(60000));
}

TEST_F(ProcessTest, MissingOrNonExecutableProgramFails) {
  ce::PROCESS_INFORMATION info{};
  EXPECT_FALSE(ce::CreateProcess(u"\\nothing.exe", nullptr, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr, nullptr,
                                 &info));
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_FILE_NOT_FOUND);
  std::ofstream(root_.HostFolder() + "/plain.exe") << "not a program\n";
  chmod((root_.HostFolder() + "/plain.exe").c_str(), 0644);
  EXPECT_FALSE(ce::CreateProcess(u"\\plain.exe", nullptr, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr, nullptr,
                                 &info));
  EXPECT_EQ(ce::GetLastError(), ce::ERROR_ACCESS_DENIED);
  EXPECT_FALSE(ce::CreateProcess(nullptr, nullptr, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr, nullptr, &info));
}

// The module path a program sees is the device path it was started from; a bare name is found in
// "\Windows\" before the root. The probe notes its module path in "module.txt" of the root.
TEST_F(ProcessTest, StartedProgramSeesTheDevicePathItWasStartedFromAsItsModulePath) {
  namespace fs = std::filesystem;
  const fs::path root = root_.HostFolder();
  for (const char* folder : {"SD/Setup", "Windows"}) fs::create_directories(root / folder);
  fs::create_symlink(VELOMAR_MODULE_PROBE, root / "SD" / "Setup" / "Probe.exe");
  fs::create_symlink(VELOMAR_MODULE_PROBE, root / "probe.exe");
  struct Case {
    const char16_t* started;
    bool inWindows;  // a probe in "\Windows\" too
    const char* module;
  } cases[] = {
      {u"\\SD\\Setup\\Probe.exe", false, "\\SD\\Setup\\Probe.exe"},
      {u"\\sd\\SETUP\\probe.EXE", false, "\\SD\\Setup\\Probe.exe"},  // the file system's spelling
      {u"probe.exe", false, "\\probe.exe"},
      {u"probe.exe", true, "\\Windows\\probe.exe"},
      {u"\\probe.exe", true, "\\probe.exe"},  // only a bare name is looked for in "\Windows\"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    fs::remove(root / "module.txt");
    if (c.inWindows) fs::create_symlink(VELOMAR_MODULE_PROBE, root / "Windows" / "probe.exe");
    ce::PROCESS_INFORMATION info{};
    ASSERT_TRUE(ce::CreateProcess(c.started, nullptr, nullptr, nullptr, ce::FALSE, 0, nullptr, nullptr, nullptr, &info));
    ASSERT_EQ(ce::WaitForSingleObject(info.hProcess, 10000), ce::WAIT_OBJECT_0);
    ce::CloseHandle(info.hProcess);
    ce::CloseHandle(info.hThread);
    std::ifstream in(root / "module.txt");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, c.module);
    fs::remove(root / "Windows" / "probe.exe");
  }
}

// Started from a host path outside the device root, a program keeps the default module path.
TEST_F(ProcessTest, ProgramStartedOutsideTheDeviceKeepsTheDefaultModulePath) {
  const std::string variable = "VELOMAR_ROOT=" + root_.HostFolder();
  char* argv[] = {const_cast<char*>(VELOMAR_MODULE_PROBE), nullptr};
  char* envp[] = {const_cast<char*>(variable.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, VELOMAR_MODULE_PROBE, nullptr, nullptr, argv, envp), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::ifstream in(root_.HostFolder() + "/module.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "\\Storage\\Velomar\\platform_module_probe.exe");
}

TEST(CommandLineTest, BlanksSeparateAndQuotesGroup) {
  struct Case {
    const char16_t* line;
    int count;
  } cases[] = {{nullptr, 0}, {u"", 0}, {u"  a   b ", 2}, {u"\"a b\" c", 2}, {u"\"\"", 1}, {u"x\"y z\"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(ce::CountCommandLineArguments(c.line), c.count);
  }
}

}  // namespace
