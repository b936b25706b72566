// The open-file screen in the whole program on the default skin: this process runs the program's
// own components (the screens on the skin made by the skin generator, the navigation, GPS and
// position components) over a device whose program folder holds recorded tracks. "OpenFile.Open"
// shows the skin's file list with the tracks (also those in a subfolder named like a track),
// "OpenFile.Open_Ok" hands the chosen one's path to the GPS simulation device and returns to the
// screen shown before; opened again, the list selects the track playing. The screen with the list
// is kept in the build folder for people to look at.
// A track replay started by the position component runs through the program's track player and
// position manager into the engine, and is recorded on the storage card.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/NavEngineHost.h"
#include "app/TrackReplay.h"
#include "app/frame/AppCore.h"
#include "app/frame/DevicePositionComponent.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/frame/OpenFileForm.h"
#include "app/frame/PositionManager.h"
#include "app/screen/IScreenManager.h"
#include "engine/GeoCoord.h"
#include "engine/PositionDispatcher.h"
#include "foundation/SkinManager.h"
#include "navengine/NavEngine.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "skin/TextListBox.h"
#include "support/InProcessProgram.h"
#include "support/SteppingProgram.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The program's composition with the stepping position component.
class OpenFileProgramFactory : public ProgramComponentFactory {
 public:
  NavigationComponent* CreateNavigation() override {
    NavigationComponent* made = ProgramComponentFactory::CreateNavigation();
    navigation = made;
    return made;
  }
  PositionComponent* CreatePosition() override { return position = new SteppingPositionComponent(RunProgramStep); }
  HmiComponent* CreateHmi() override {
    HmiComponent* made = ProgramComponentFactory::CreateHmi();
    hmi = static_cast<HmiComponentImpl*>(made);
    return made;
  }

  std::atomic<NavigationComponent*> navigation{nullptr};
  std::atomic<DevicePositionComponent*> position{nullptr};
  std::atomic<HmiComponentImpl*> hmi{nullptr};
};

// The user's steps, one a tick on the user-interface thread once the main menu is up; what each
// saw is kept for the test.
class OpenFileSteps : public ProgramSteps {
 public:
  OpenFileSteps(OpenFileProgramFactory& factory, std::string picture) : factory_(factory), picture_(std::move(picture)) {}

  void Next() override {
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
      case 3:
        returned = screens->GetCurrentScreen() == before;
        trackFile = factory_.position.load()->GetTrackReplay()->GetTrackName();
        skin->InvokeAction("OpenFile", "Open", nullptr);
        break;
      case 4: {
        // Opened again: the list starts at the track playing.
        OpenFileForm* form = hmi->GetOpenFileArea().GetCurrentForm();
        TextListBox* list = form != nullptr ? form->GetListBox() : nullptr;
        if (list != nullptr) selectedAgain = list->GetSelectedText();
        skin->InvokeAction("OpenFile", "Open_Cancel", nullptr);
        break;
      }
      case 5:
        done = true;
        skin->InvokeAction("MainMenu", "1", nullptr);
        break;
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
  std::string selectedAgain;

 private:
  OpenFileProgramFactory& factory_;
  std::string picture_;
  int step_ = 0;
};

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
  EXPECT_EQ(steps.selectedAgain, "b.trk") << "the list opened again starts at the track playing";
}

// Keeps the ticks of the records the position manager hands out (on the player's thread).
class TickWatch : public PositionListener {
 public:
  void OnPosition(const PositionRecord& record) override {
    std::lock_guard<std::mutex> guard(mutex_);
    ticks_.push_back(record.tick);
  }
  std::vector<std::uint32_t> Ticks() {
    std::lock_guard<std::mutex> guard(mutex_);
    return ticks_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::uint32_t> ticks_;
};

// Track lines as the position manager writes them: `count` fixes a second apart from the tick and
// the minute after 12:00 on, at 30 km/h northwards, 11 m apart from the latitude on.
std::string TrackLines(std::uint32_t firstTick, int minute, int count, double latitude, double longitude) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%u, 12%.2d%.2d, %lf, %lf, 0, 30, 2, 0.900000, 8\n", firstTick + i * 1000, minute,
                  i, longitude, latitude + i * 0.0001);
    text += line;
  }
  return text;
}

constexpr const char* kTrackA = "\\Storage\\Velomar\\Tracks\\a.trk";
constexpr const char* kTrackB = "\\Storage\\Velomar\\Tracks\\2026.trk\\b.trk";

// The replay's steps: start the replay of a.trk, see the engine follow it, choose b.trk on the
// open-file screen, see the replay switch to it, then start it over with "Close".
class ReplaySteps : public ProgramSteps {
 public:
  explicit ReplaySteps(OpenFileProgramFactory& factory) : factory_(factory) {}

  void Next() override {
    HmiComponentImpl* hmi = factory_.hmi;
    DevicePositionComponent* position = factory_.position;
    IScreenManager* screens = hmi != nullptr ? hmi->GetSkinHost().GetScreenManager() : nullptr;
    SkinManager* skin = SkinManager::Instance();
    if (screens == nullptr || skin == nullptr || position == nullptr || done) return;
    PositionManager* manager = position->GetPositionManager();
    const std::vector<std::uint32_t> ticks = watch_.Ticks();
    if (++waited_ > 100) Finish(skin, manager);  // 10 s in one step: give up
    switch (step_) {
      case 0:
        if (screens->GetCurrentScreen() == nullptr) return;  // the start is not through yet
        manager->AddListener(&watch_);
        position->StartTrackReplay(kTrackA, 0, 50);
        break;
      case 1:
        // The whole of a.trk and the empty record that ends the pass.
        if (ticks.size() < 5) return;
        engineFollowed = EngineWithin(53.5570, 53.5572, 13.2610);
        skin->InvokeAction("OpenFile", "Open", nullptr);
        break;
      case 2: {
        OpenFileForm* form = hmi->GetOpenFileArea().GetCurrentForm();
        TextListBox* list = form != nullptr ? form->GetListBox() : nullptr;
        if (list == nullptr) return;
        for (int i = 0; i < list->GetEntryCount(); ++i) {
          list->Select(i, false);
          if (list->GetSelectedText() == "b.trk") break;
        }
        break;
      }
      case 3:
        skin->InvokeAction("OpenFile", "Open_Ok", nullptr);
        okAt_ = ticks.size();
        break;
      case 4:
        if (std::find(ticks.begin() + static_cast<std::ptrdiff_t>(okAt_), ticks.end(), 23000u) == ticks.end()) return;
        switchedTo = position->GetTrackReplay()->GetTrackName();
        engineFollowedB = EngineWithin(53.5590, 53.5601, 13.2610);
        skin->InvokeAction("OpenFile", "Close", nullptr);
        closeAt_ = ticks.size();
        break;
      case 5:
        // A record read before the rewind may still be on its way; the one after is the first line.
        if (ticks.size() < closeAt_ + 2) return;
        startedOver = ticks[closeAt_] == 21000u || ticks[closeAt_ + 1] == 21000u;
        Finish(skin, manager);
        return;
    }
    ++step_;
    waited_ = 0;
  }

  std::atomic<bool> done{false};
  bool engineFollowed = false;
  bool engineFollowedB = false;
  std::string switchedTo;
  bool startedOver = false;
  std::u16string recorded;  // the position manager's track

 private:
  // The engine's position lies on the track between the two latitudes (the position manager moves
  // each fix on by 8 m, 0.00007°).
  bool EngineWithin(double south, double north, double longitude) {
    NavEngineHost* host = factory_.navigation.load()->GetEngineHost();
    if (host == nullptr || host->GetEngine() == nullptr) return false;
    host->GetSharedLock().Lock();
    const GeoCoord at = host->GetEngine()->GetPositionDispatcher()->GetCurrentPosition()->position;
    host->GetSharedLock().Unlock();
    return at.latitude > south && at.latitude < north + 0.0001 && std::fabs(at.longitude - longitude) < 1e-6;
  }
  void Finish(SkinManager* skin, PositionManager* manager) {
    manager->RemoveListener(&watch_);
    recorded = manager->GetTrackPath();
    done = true;
    skin->InvokeAction("MainMenu", "1", nullptr);
  }

  OpenFileProgramFactory& factory_;
  TickWatch watch_;
  int step_ = 0;
  int waited_ = 0;
  std::size_t okAt_ = 0;
  std::size_t closeAt_ = 0;
};

std::string DeviceFileText(const std::u16string& path) {
  std::ifstream in(ce::MapDevicePath(path), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(OpenFileOnDefaultSkinTest, AReplayRunsThroughThePlayerAndTheManagerIntoTheEngineAndTheCardsTrack) {
  ce::TestDeviceRoot root;
  ASSERT_FALSE(MakeDefaultProgramFolder().empty()) << "the skin generator failed";
  ce::CreateDirectory(u"\\SD\\tracks", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar\\Tracks", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar\\Tracks\\2026.trk", nullptr);
  // b lies 200 m north of a: the engine holds back a jump of more than 500 m for 3 s.
  const std::string a = TrackLines(1000, 0, 3, 53.5570, 13.2610);
  std::ofstream(ce::MapDevicePath(u"\\Storage\\Velomar\\Tracks\\a.trk"), std::ios::binary) << a;
  std::ofstream(ce::MapDevicePath(u"\\Storage\\Velomar\\Tracks\\2026.trk\\b.trk"), std::ios::binary)
      << TrackLines(21000, 10, 12, 53.5590, 13.2610);

  OpenFileProgramFactory factory;
  ReplaySteps steps(factory);
  g_steps = &steps;
  const int code = RunProgramInProcess(factory);
  g_steps = nullptr;

  EXPECT_EQ(code, 0);
  ASSERT_TRUE(steps.done) << "the program's main menu never came up";
  EXPECT_TRUE(steps.engineFollowed) << "the engine's position feed got the replayed fixes";
  EXPECT_EQ(steps.switchedTo, kTrackB) << "Open_Ok switches the replay";
  EXPECT_TRUE(steps.engineFollowedB);
  EXPECT_TRUE(steps.startedOver) << "Close starts the track over";
  // The replayed records are real ones: the manager recorded them on the storage card, line for
  // line as the track holds them.
  EXPECT_EQ(steps.recorded.rfind(u"\\SD\\tracks\\track", 0), 0u);
  EXPECT_EQ(DeviceFileText(steps.recorded).substr(0, a.size()), a);
}

}  // namespace
