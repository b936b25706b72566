// The fixture of the tests that run the screen layer on the skin: a private device root with a
// fixture skin, the real toolkit on this thread as the user-interface thread (the window stand-in
// and the platform's message loop, no display), a 320 x 240 screen and a skin host reading its
// folder from in-memory settings.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/screen/RebootRequest.h"
#include "app/screen/SkinHost.h"
#include "app/tests/support/MemorySettings.h"
#include "foundation/ActionTarget.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinToolkitImpl.h"

// The areas of the fixture skin: main menu on top, the main area below it, the menu at the bottom.
inline const char kAreaTexts[] = R"(100 : "0,0,320,40"; 101 : "0,200,320,40"; 102 : "0,40,320,160"; 103 : "0,120,320,120";)";

// Forms of the fixture skin. "Radios" has the main menu's buttons for the radio-button area's
// tests, whose factory makes plain elements of the button classes.
inline const char kFixtureForms[] = R"(Skins
{
  MainMenu
  {
    coordinates : 0,0,320,40;
    Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; }
  }
  Radios
  {
    coordinates : 0,0,320,40;
    Destination { class : RadioButton; id : 7; coordinates : 0,0,60,40; }
    Navigation { class : RadioButton; id : 3; coordinates : 60,0,60,40; }
    Map { class : RadioButton; id : 4; coordinates : 120,0,60,40; }
    Settings { class : radiobutton; id : 5; coordinates : 180,0,60,40; enabledstate : disabled; }
    Quit { class : skintext; id : 1; text : Quit; coordinates : 260,0,60,40; }
  }
  Sized { coordinates : 10,50,100,60; Label { class : skintext; id : 11; text : sized; } }
  Free { Label { class : skintext; id : 12; text : free; } Other { class : skintext; id : 13; text : other; } }
  MenuForm { Label { class : skintext; id : 14; text : menu; } }
  MainMenuArea1 { Tile { class : skincontainer; id : 26; enablefocus : 1; coordinates : 0,0,50,50; } }
  MainMenuArea2 { Label { class : skintext; id : 21; text : simulated; } }
  MainMenuNoFunctionArea { Label { class : skintext; id : 22; text : none; } }
  SystemMessageDefaultMenu { Continue { class : skintext; id : 31; text : continue; } }
  SystemMessageArea { Label { class : skintext; id : 32; text : battery; } }
  StorageCardOut { Label { class : skintext; id : 33; text : card; } }
  CSMOkCancelMenu { Ok { class : skintext; id : 41; text : ok; } }
  CSMMessageArea { CSMMessage { class : skintext; id : 42; text : none; } }
}
)";

// Records the actions it receives as "<target> <action>".
class RecordingTarget : public ActionTarget {
 public:
  RecordingTarget(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  bool OnAction(const char* action, SkinElement*) override {
    log_.push_back(name_ + " " + (action ? action : "(null)"));
    return true;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class SkinHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::DeviceConfig device;
    device.screenWidth = 320;
    device.screenHeight = 240;
    device.workArea = {0, 0, 320, 240};
    ce::SetDeviceConfig(device);
    ResetPlatformCaches();
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    SkinToolkitImpl::Install();
    ResetSkinFileSearch();
    app_ = std::make_unique<SkinApplication>();
    skin_ = GetSkinManager();
    ASSERT_NE(skin_, nullptr);
    settings_.texts[{u"SkinResources", u"Path"}] = u"\\Skins\\";
    rebootLog_ = &log_;
    RebootRequest::Install([](bool reboot) { rebootLog_->push_back(reboot ? "reboot" : "no reboot"); });
  }

  void TearDown() override {
    if (host_) {
      if (host_->IsInitialised()) host_->Exit();
      host_.reset();
    }
    RebootRequest::Install(nullptr);
    app_.reset();
    ce::RunUntilIdle();
    SkinToolkitImpl::Uninstall();
    ResetSkinFileSearch();
    ce::ResetDeviceConfig();
    ResetPlatformCaches();
  }

  // Writes the skin file the host loads: the strings given, then the fixture's forms.
  void WriteSkin(const std::string& strings, const std::string& forms = kFixtureForms) {
    const std::string folder = device_.HostFolder() + "/Skins";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/VMSkin.skn") << "System { framename : Velomar; }\nStrings { " << strings << " }\n" << forms;
  }

  // A host over the fixture skin, initialised.
  SkinHost& MakeHost(const std::string& strings = kAreaTexts) {
    WriteSkin(strings);
    host_ = std::make_unique<SkinHost>(&settings_);
    EXPECT_TRUE(host_->Init());
    return *host_;
  }

  static std::vector<std::string>* rebootLog_;
  ce::TestDeviceRoot device_;
  MemorySettings settings_;
  std::unique_ptr<SkinApplication> app_;
  SkinManager* skin_ = nullptr;
  std::unique_ptr<SkinHost> host_;
  std::vector<std::string> log_;
};

inline std::vector<std::string>* SkinHostFixture::rebootLog_ = nullptr;
