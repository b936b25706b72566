// The open-file screen in the whole program on the default skin: this process runs the program's
// own components (the screens on the skin made by the skin generator, the navigation, GPS and
// position components) over a device whose program folder holds recorded tracks. "OpenFile.Open"
// shows the skin's file list with the tracks (also those in a subfolder named like a track),
// "OpenFile.Open_Ok" hands the chosen one's path to the GPS simulation device and returns to the
// screen shown before. The screen with the list is kept in the build folder for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/TrackReplay.h"
#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/frame/OpenFileForm.h"
#include "app/TrackReplay.h"
#include "app/screen/IScreenManager.h"
#include "foundation/SkinManager.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "skin/TextListBox.h"
#include "support/InProcessProgram.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

class OpenFileSteps;
OpenFileSteps* g_steps = nullptr;
void Step(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD);

// The program's position component, which runs the user's steps from a timer of the
// user-interface thread while the program runs.
class SteppingPositionComponent : public DevicePositionComponent {
 public:
  SteppingPositionComponent() : DevicePositionComponent(ProgramComponentFactory::PositionDevices()) {}
  bool Start(AppCore& core) override {
    timer_ = ce::SetTimer(nullptr, 0, 100, Step);
    return DevicePositionComponent::Start(core);
  }
  void Destroy(AppCore& core) override {
    if (timer_ != 0) ce::KillTimer(nullptr, timer_);
    timer_ = 0;
    DevicePositionComponent::Destroy(core);
  }

 private:
  ce::UINT_PTR timer_ = 0;
};

// The program's composition with the stepping position component.
class OpenFileProgramFactory : public ProgramComponentFactory {
 public:
  PositionComponent* CreatePosition() override { return position = new SteppingPositionComponent; }
  HmiComponent* CreateHmi() override {
    HmiComponent* made = ProgramComponentFactory::CreateHmi();
    hmi = static_cast<HmiComponentImpl*>(made);
    return made;
  }

  std::atomic<DevicePositionComponent*> position{nullptr};
  std::atomic<HmiComponentImpl*> hmi{nullptr};
};

// The user's steps, one a tick on the user-interface thread once the main menu is up; what each
// saw is kept for the test.
class OpenFileSteps {
 public:
  OpenFileSteps(OpenFileProgramFactory& factory, std::string picture) : factory_(factory), picture_(std::move(picture)) {}

  void Next() {
    HmiComponentImpl* hmi = factory_.hmi;
    IScreenManager* screens = hmi != nullptr ? hmi->GetSkinHost().GetScreenManager() : nullptr;
    SkinManager* skin = SkinManager::Instance();
    if (screens == nullptr || skin == nullptr || done) return;
    switch (step_) {
      case 0:
        before = screens->GetCurrentScreen();
        if (before == nullptr) return;  // the start is not through yet
        skin->InvokeAction("OpenFile", "Open", nullptr);
        break;
      case 1: {
        openFileShown = screens->GetCurrentScreen() == &hmi->GetOpenFileArea();
        OpenFileForm* form = hmi->GetOpenFileArea().GetCurrentForm();
        TextListBox* list = form != nullptr ? form->GetListBox() : nullptr;
        if (list == nullptr) break;
        for (int i = 0; i < list->GetEntryCount(); ++i) {
          list->Select(i, false);
          listed.push_back(list->GetSelectedText());
        }
        paths = form->GetFiles().GetPaths();
        const auto chosen = std::find(listed.begin(), listed.end(), "b.trk");
        if (chosen != listed.end()) list->Select(static_cast<int>(chosen - listed.begin()), false);
        break;
      }
      case 2:
        pictureWritten = ce::WriteScreenPng(picture_);
        skin->InvokeAction("OpenFile", "Open_Ok", nullptr);
        break;
      case 3: {
        returned = screens->GetCurrentScreen() == before;
        trackFile = factory_.position.load()->GetTrackReplay()->GetTrackName();
        done = true;
        skin->InvokeAction("MainMenu", "1", nullptr);
        break;
      }
    }
    ++step_;
  }

  std::atomic<bool> done{false};
  IFunctionUnit* before = nullptr;
  bool openFileShown = false;
  bool returned = false;
  bool pictureWritten = false;
  std::vector<std::string> listed;
  std::vector<std::string> paths;
  std::string trackFile;

 private:
  OpenFileProgramFactory& factory_;
  std::string picture_;
  int step_ = 0;
};

void Step(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD) {
  if (g_steps != nullptr) g_steps->Next();
}

void Touch(const char16_t* path) { std::ofstream(ce::MapDevicePath(path)) << "$GPRMC\n"; }

TEST(OpenFileOnDefaultSkinTest, TheListShowsTheTracksAndOkHandsTheChosenOneToTheSimulation) {
  ce::TestDeviceRoot root;
  ASSERT_FALSE(MakeDefaultProgramFolder().empty()) << "the skin generator failed";
  ce::CreateDirectory(u"\\Storage\\Velomar\\Tracks", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar\\Tracks\\2026.trk", nullptr);  // a folder named like a track
  Touch(u"\\Storage\\Velomar\\Tracks\\a.trk");
  Touch(u"\\Storage\\Velomar\\Tracks\\notes.txt");
  Touch(u"\\Storage\\Velomar\\Tracks\\2026.trk\\b.trk");

  const fs::path kept = BesideTestProgram("open-file-screens");
  fs::create_directories(kept);
  OpenFileProgramFactory factory;
  OpenFileSteps steps(factory, (kept / "open-file.png").string());
  g_steps = &steps;
  const int code = RunProgramInProcess(factory);
  g_steps = nullptr;

  EXPECT_EQ(code, 0);
  ASSERT_TRUE(steps.done) << "the program's main menu never came up";
  EXPECT_TRUE(steps.openFileShown);
  std::vector<std::string> listed = steps.listed;
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"a.trk", "b.trk"}));
  EXPECT_TRUE(steps.pictureWritten);
  EXPECT_TRUE(steps.returned) << "Ok returns to the screen shown before";
  EXPECT_EQ(steps.trackFile, "\\Storage\\Velomar\\Tracks\\2026.trk\\b.trk");
}

}  // namespace
