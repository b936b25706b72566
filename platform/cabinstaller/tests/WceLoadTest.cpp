// The installer program as the setup launcher starts it: "/noaskdest" and the quoted package path.
// Other command lines are refused (exit code 2); a malformed package is refused with a clear
// message (exit code 1) and changes nothing on the device; a good one is installed (exit code 0).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/TestDeviceRoot.h"
#include "support/DeviceTree.h"
#include "support/PackageFixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// GoogleTest builds a new fixture object for each test, so the tests do not share a device root. A
// test writes a package below that root, starts the real installer as a child process and judges
// it by its exit code, its error text and the device tree before and after.
class WceLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(Host("SD")); }
  fs::path Host(const std::string& relative) const { return fs::path(root_.HostFolder()) / relative; }

  // Truncating makes a case's package replace the one before, with no tail of a longer file left
  // behind. This is the host side of the device path the tests pass on the command line.
  void PutPackage(const Bytes& bytes) {
    std::ofstream out(Host("SD/tlnavdce_Wegoro_2.3A.cab"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Runs the installer on this device with the arguments; its exit code (-1 when it did not end
  // normally) and its error output in *errors.
  int Run(const std::vector<std::string>& arguments, std::string* errors) {
    // The strings live in args and argv only points into them, so args has to be complete before
    // the first pointer is taken: a later insertion could move them. The null pointer marks the
    // end of the array for posix_spawn.
    std::vector<std::string> args{VELOMAR_WCELOAD_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** v = environ; *v; ++v) {
      // A VELOMAR_ROOT inherited from the caller is dropped, so that the child finds the variable
      // once, with this fixture's root.
      if (std::string(*v).rfind("VELOMAR_ROOT=", 0) != 0) variables.emplace_back(*v);
    }
    variables.push_back("VELOMAR_ROOT=" + root_.HostFolder());
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    // Kept beside the root folder, not in it: the tests compare the whole tree below the root, and
    // this file would count as a change.
    const std::string errorFile = root_.HostFolder() + "-errors.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With a file instead of a pipe the child cannot block on a full pipe while the parent sits in
    // waitpid.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // The message is read only after the child has ended, when its output is complete.
    waitpid(child, &status, 0);
    std::ifstream in(errorFile);
    errors->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(errorFile);
    // A child ended by a signal gives -1, which differs from the exit codes 0, 1 and 2, so a crash
    // cannot pass for a refusal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ce::TestDeviceRoot root_;
};

// The package on the card is good throughout, so a refusal comes from the arguments alone. Without
// any argument the missing /noaskdest is reported before the missing package, and "/delete" is
// refused before the "0" after it could be taken for a package.
TEST_F(WceLoadTest, OnlyTheLaunchersCommandLineIsTaken) {
  PutPackage(cabtest::PackageBytes(cabtest::GoodPackage()));
  const std::string package = "\\SD\\tlnavdce_Wegoro_2.3A.cab";
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{}, "only /noaskdest"},
      {{package}, "only /noaskdest"},
      {{"/noaskdest"}, "no package"},
      {{"/silent", "/noaskdest", package}, "unknown option /silent"},
      {{"/noaskdest", "/delete", "0", package}, "unknown option /delete"},
      {{"/noaskdest", package, package}, "a second package"},
  };
  // One snapshot serves all refused command lines; it is compared once after the loop, before the
  // accepted run changes the tree.
  const auto before = cabtest::DeviceTree(root_.HostFolder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string errors;
    EXPECT_EQ(Run(c.arguments, &errors), 2);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
  }
  EXPECT_EQ(cabtest::DeviceTree(root_.HostFolder()), before);
  std::string errors;
  // The option is matched without case. The success also proves that the package was installable
  // during the refusals above.
  EXPECT_EQ(Run({"/NoAskDest", package}, &errors), 0) << errors;
  EXPECT_TRUE(fs::is_regular_file(Host("Storage/Velomar/VMSkin.skn")));
}

// Each malformed package: a clear message, exit code 1, nothing installed.
TEST_F(WceLoadTest, MalformedPackagesInstallNothing) {
  const Bytes good = cabtest::PackageBytes(cabtest::GoodPackage());
  // The link puts this folder within reach of a path below the root. "\Elsewhere\Nav" contains no
  // "..", so a check of the text alone would let it through; the link has to be resolved to see
  // that it leaves the root.
  const fs::path outside = root_.HostFolder() + "-outside";
  fs::create_directories(outside);
  fs::create_symlink(outside, Host("Elsewhere"));
  // Changes the raw members after the manifest has become install.ini, for damage that a package
  // description cannot express. withPackage below changes the description first, so its
  // install.ini is written normally but asks for something that must be refused.
  auto withMembers = [](std::function<void(std::vector<ce::RawMember>&)> change) {
    std::vector<ce::RawMember> members = ce::PackageMembers(cabtest::GoodPackage());
    change(members);
    return cabtest::CabinetBytes(members);
  };
  auto withPackage = [](std::function<void(ce::InstallPackage&)> change) {
    ce::InstallPackage package = cabtest::GoodPackage();
    change(package);
    return cabtest::PackageBytes(package);
  };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"truncated", Bytes(good.begin(), good.end() - 100), "truncated"},
      {"wrong signature", [&] { Bytes b = good; b[1] = 'Z'; return b; }(), "not a cabinet"},
      {"..\\ member", withMembers([](auto& m) { m[2].name = "..\\..\\Windows\\evil.exe"; }), "contains \"..\""},
      {"member over the size limit",
       [&] {
         Bytes b = good;
         cabtest::PutU32(b, cabtest::FirstFileSizeOffset(b), ce::kMaxMemberBytes + 1);
         return b;
       }(),
       "is over"},
      {"no install.ini", withMembers([](auto& m) { m.erase(m.begin()); }), "no install.ini"},
      {"destination with ..", withPackage([](auto& p) { p.manifest.destination = "\\Storage\\..\\..\\tmp"; }),
       "contains \"..\""},
      {"destination outside the device root", withPackage([](auto& p) { p.manifest.destination = "\\Elsewhere\\Nav"; }),
       "outside the device root"},
      {"link pointing outside", withPackage([](auto& p) { p.manifest.links[0].target = "/etc/passwd"; }),
       "points outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // CabinetBytes answers with no bytes when it could not write the cabinet; the test stops here
    // so that such a failure is not taken for a malformed package.
    ASSERT_FALSE(c.bytes.empty());
    PutPackage(c.bytes);
    // Taken after PutPackage, because the package file itself lies in the compared tree.
    const auto before = cabtest::DeviceTree(root_.HostFolder());
    std::string errors;
    EXPECT_EQ(Run({"/noaskdest", "\\SD\\tlnavdce_Wegoro_2.3A.cab"}, &errors), 1);
    EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    EXPECT_NE(errors.find("nothing was installed"), std::string::npos) << errors;
    // In a build with sanitizers a memory error is reported on the same error output; it fails the
    // case even if the exit code is the expected one.
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(cabtest::DeviceTree(root_.HostFolder()), before);
    // DeviceTree records the link "Elsewhere" without walking through it, so a file written by way
    // of the link would not show in the comparison above.
    EXPECT_TRUE(fs::is_empty(outside));
  }
  fs::remove_all(outside);
}

}  // namespace
