// The volume screen of StartShell as a program on a device whose audio manager (the stand-in, a
// process of the device) knows the navigator's channel "Navigation": three steps, 0 to 2 in the
// control panel's "Screen" and "Key" values, the level icon at its first, middle and last state.
// The shell runs headless on its generated skin (480 x 272) with a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/NamedObject.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "support/AudioManagerProcess.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kShellVolumeKey[] = u"ControlPanel\\Volume";

long ShellVolumeValue(const char16_t* name) {
  ce::HKEY key = nullptr;
  long result = -1;
  if (ce::RegOpenKeyEx(ce::HKEY_CURRENT_USER, kShellVolumeKey, 0, 0, &key) == 0) {
    ce::DWORD type = 0, value = 0, size = sizeof value;
    if (ce::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<ce::BYTE*>(&value), &size) == 0) {
      result = static_cast<long>(value);
    }
    ce::RegCloseKey(key);
  }
  return result;
}

TEST(ShellVolumeProcessTest, WithTheNavigatorsAudioChannelTheVolumeHasThreeSteps) {
  const std::string space = "vshellvol-" + std::to_string(::getpid());
  ce::SetNamedObjectNamespace(space);
  ce::TestDeviceRoot root;
  const fs::path host = root.HostFolder();
  const fs::path program = host / "Storage" / "Velomar";
  fs::create_directories(program / "res" / "gb");
  fs::create_directories(host / "Storage" / "Settings" / "Navigation");
  ASSERT_TRUE(CopyDefaultSkin(program));
  fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
  // The navigator's last volume: the middle step.
  ce::HKEY key = nullptr;
  ce::DWORD disposition = 0;
  ASSERT_EQ(ce::RegCreateKeyEx(ce::HKEY_CURRENT_USER, kShellVolumeKey, 0, nullptr, 0, 0, nullptr, &key, &disposition), 0);
  const ce::DWORD middle = 1;
  ce::RegSetValueEx(key, u"Screen", 0, ce::REG_DWORD, reinterpret_cast<const ce::BYTE*>(&middle), sizeof middle);
  ce::RegCloseKey(key);

  AudioManagerProcess server;
  ASSERT_TRUE(server.Start({"--namespace", space}));
  auto shot = [&](const char* name) { return "idle\nshot " + (host / name).string() + "\n"; };
  // The main screen's volume tile, then minus, plus, plus, plus (at the last step) on its screen.
  std::ofstream(host / "volume.script") << "wait 1\ntap 423 78\n" << shot("middle.png") << "tap 75 110\n"
                                         << shot("first.png") << "tap 405 110\nidle\ntap 405 110\n" << shot("last.png")
                                         << "tap 405 110\n" << shot("still-last.png") << "quit\n";
  const std::string script = (host / "volume.script").string();
  const std::u16string arguments = u"--headless --screen 480x272 --script " + std::u16string(script.begin(), script.end());
  ce::PROCESS_INFORMATION info{};
  ASSERT_TRUE(ce::CreateProcess(u"\\Storage\\Velomar\\StartShell.exe", arguments.c_str(), nullptr, nullptr, ce::FALSE, 0,
                                nullptr, nullptr, nullptr, &info));
  if (info.hThread) ce::CloseHandle(info.hThread);
  EXPECT_EQ(FinishProgram(info.hProcess), 0);
  server.Stop();

  EXPECT_EQ(ShellVolumeValue(u"Screen"), 2);
  EXPECT_EQ(ShellVolumeValue(u"Key"), 2);
  Picture first, middleShot, last, stillLast;
  ASSERT_TRUE(middleShot.Read(host / "middle.png"));
  ASSERT_TRUE(first.Read(host / "first.png"));
  ASSERT_TRUE(last.Read(host / "last.png"));
  ASSERT_TRUE(stillLast.Read(host / "still-last.png"));
  // The level icon's box: the three steps show three different states; plus at the last changes nothing.
  EXPECT_GT(middleShot.Differences(first, 140, 90, 200, 40), 0);
  EXPECT_GT(last.Differences(middleShot, 140, 90, 200, 40), 0);
  EXPECT_GT(last.Differences(first, 140, 90, 200, 40), 0);
  EXPECT_EQ(stillLast.Differences(last, 0, 0, 480, 272), 0);
  // Kept for review; the title names the navigator's volume (text 30013) while its channel is known.
  for (const char* name : {"first.png", "middle.png", "last.png"}) {
    fs::copy_file(host / name, fs::path(VELOMAR_START_SHELL).parent_path() / (std::string("shell-volume-") + name),
                  fs::copy_options::overwrite_existing);
  }
  ce::RemoveNamedObjects();
}

}  // namespace
