// The shell tests' fixtures: a simulated device with the navigator's program and settings folders,
// and a shell running on the test's thread with a fixture skin in the program folder, a recording
// launcher and the test clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/DevicePrograms.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "platform/Windows.h"
#include "programs/shell/FactoryResetAction.h"
#include "programs/shell/RegFile.h"
#include "programs/shell/ShellApp.h"
#include "programs/shell/ShellLauncher.h"
#include "programs/shell/StartShell.h"
#include "skin/SkinElement.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"



inline constexpr char16_t kShellProgramFolder[] = u"\\Storage\\Velomar\\";
inline constexpr char16_t kShellSettingsFolder[] = u"\\Storage\\Settings\\Navigation\\";
inline constexpr char16_t kShellNavigatorFile[] = u"\\Storage\\Settings\\Navigation\\velomar.reg";
inline constexpr char16_t kShellCommon[] = u"CommonSettings";

// The text of a registry text file as the navigator's store writes it (UTF-16 with a byte-order
// mark), with one value line in CommonSettings.
inline std::string ShellRegText(const std::string& valueLine) {
  const std::string text = "[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings]\r\n" + valueLine + "\r\n";
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes.push_back(c);
    bytes.push_back('\0');
  }
  return bytes;
}

inline bool ShellWrite(const std::u16string& path, const std::string& bytes) {
  const ce::HANDLE file = ce::CreateFile(path.c_str(), ce::GENERIC_WRITE, 0, nullptr, ce::CREATE_ALWAYS, 0, nullptr);
  if (file == ce::INVALID_HANDLE_VALUE) return false;
  ce::DWORD written = 0;
  const bool ok = ce::WriteFile(file, bytes.data(), static_cast<ce::DWORD>(bytes.size()), &written, nullptr);
  ce::CloseHandle(file);
  return ok && written == bytes.size();
}

inline bool ShellExists(const std::u16string& path) { return ce::GetFileAttributes(path.c_str()) != ce::INVALID_FILE_ATTRIBUTES; }

inline std::uint32_t ShellDword(const std::u16string& path, const char16_t* name, std::uint32_t missing = 0xFFFFFFFFu) {
  std::uint32_t value = 0;
  return RegFile::ReadDword(String(path.c_str()), String(kShellCommon), String(name), value) ? value : missing;
}

class ShellDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* folder : {u"\\Storage", u"\\Storage\\Velomar", u"\\Storage\\Velomar\\res", u"\\Storage\\Settings",
                                   u"\\Storage\\Settings\\Navigation"}) {
      ce::CreateDirectory(folder, nullptr);
    }
  }
  void TearDown() override { ce::ResetDeviceConfig(); }
  static void Install(std::initializer_list<const char16_t*> codes) {
    for (const char16_t* code : codes) {
      ce::CreateDirectory((std::u16string(kShellProgramFolder) + u"res\\" + code).c_str(), nullptr);
    }
  }
  static void SetDeviceLanguage(ce::WORD id) {
    ce::DeviceConfig config;
    config.uiLanguage = id;
    ce::SetDeviceConfig(config);
  }

  ce::TestDeviceRoot root_;
};

// A shell on the test's thread: the fixture skin in the program folder, a recording launcher.
class ShellRunTest : public ShellDeviceTest {
 protected:
  void SetUp() override {
    ShellDeviceTest::SetUp();
    Install({u"gb"});
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    TimerManager::DestroyInstance();
    SkinToolkitImpl::Install();
    ResetSkinFileSearch();
    ShellLauncher::Set([this](const std::string& program, const std::string& parameters) {
      launched_.push_back(program + "|" + parameters);
      return true;
    });
  }
  void TearDown() override {
    if (shell_) {
      EXPECT_EQ(shell_->Exit(), 0);
      shell_.reset();
    }
    ce::RunUntilIdle();
    ShellLauncher::Set(nullptr);
    SkinToolkitImpl::Uninstall();
    ResetSkinFileSearch();
    TimerManager::DestroyInstance();
    ShellDeviceTest::TearDown();
  }

  // The fixture skin; the forms named in `without` are left out, `bodies` gives forms elements of
  // their own (else a label), `extraForms` are added (popup forms).
  static std::string Skin(const std::vector<std::string>& without = {}, const std::string& texts = "",
                          const std::map<std::string, std::string>& bodies = {}, const std::string& extraForms = "") {
    std::string skin =
        "System\n{\n  framename : \"Shell\";\n  Urbexa : \"VelomarApp.exe\";\n  UrbexaParams : \"-p 1\";\n"
        "  UBFrameName : \"Velomar\";\n  UBRegFile : \"velomar.reg\";\n}\n";
    if (!texts.empty()) skin += "Strings\n{\n" + texts + "}\n";
    skin += "Forms\n{\n";
    for (const char* form : {"MainScreen", "ConfigScreen", "RebootScreen", "PhoneScreen", "MapSelectionScreen",
                             "ErrorScreen", "StartupNaviScreen", "BrightnessScreen", "PowermanagmentScreen",
                             "VolumeScreen", "BatteryStatus", "DeviceInfoScreen", "FactoryDefaultsScreen",
                             "MP3PopupSettingsScreen"}) {
      if (std::find(without.begin(), without.end(), form) != without.end()) continue;
      skin += std::string("  ") + form + "\n  {\n    Label" + form + " { class : skintext; coordinates : 0,0,100,20; text : \"" +
              form + "\"; }\n";
      if (std::string(form) == "MainScreen") {
        skin += "    MP3SettingsButton { class : skinbutton; coordinates : 0,30,60,30; text : \"MP3\"; }\n";
      }
      if (const auto body = bodies.find(form); body != bodies.end()) skin += body->second;
      skin += "  }\n";
    }
    return skin + extraForms + "}\n";
  }
  void Start(const std::string& skin) {
    ASSERT_TRUE(ShellWrite(u"\\Storage\\Velomar\\Settings.skn", skin));
    shell_ = std::make_unique<StartShell>();
    ASSERT_TRUE(shell_->Init());
    ce::RunUntilIdle();
  }
  ShellApp& App() { return *shell_->GetApp(); }
  ShellSettings& Settings() { return App().GetSettings(); }
  int Current() { return App().GetScreens().GetCurrentType(); }
  bool Exists(const char* name) { return SkinManager::Instance()->FindElement(name) != nullptr; }
  bool Action(const char* target, const char* action) {
    return SkinManager::Instance()->InvokeAction(target, action, nullptr);
  }
  // Runs the body while a second thread moves the test clock on whenever the body sleeps, once for
  // each wait: a woken thread has left its wait before the clock moves for it again.
  void WhileTheClockRuns(const std::function<void()>& body) {
    std::atomic<bool> done{false};
    std::thread driver([&] {
      while (!done) {
        if (clock_.WaitForPendingWaiters(1, 20)) clock_.Advance(100);
      }
    });
    body();
    done = true;
    driver.join();
  }

  ce::TestClock clock_;
  std::unique_ptr<StartShell> shell_;
  std::vector<std::string> launched_;
};

