// Favourites in the whole program, in this process, on the default skin and the compiled
// Neubrandenburg map: the address Neubrandenburg, Greifstrasse 12 is resolved to its information
// screen, where the store button opens the name keyboard; "Work" typed there and confirmed is
// stored, and the stored destinations list shows it (picture kept in the build folder,
// favourites/, and compared with the reviewed one in programs/navigator/tests/data). The address
// entered again, a second save under "work" asks whether to overwrite it instead of storing (the
// question's picture beside the list's).
// After the program has ended, "VM.cdb" holds the one favourite "Work".
// A second run stores "Work" the same way and deletes it from the list: the coordinate screen
// shows its latitude and longitude (picture beside the others), "77" confirms, the list is empty
// and, after the program has ended, so is "VM.cdb".
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/HmiComponentImpl.h"
#include "app/frame/PositionManager.h"
#include "app/screen/IScreenManager.h"
#include "destination/agents/CoordinateInfoScreen.h"
#include "destination/controller/DestinationSC.h"
#include "destination/favourites/ListMaintenance.h"
#include "destination/stores/SavedDestinationsDatabase.h"
#include "foundation/AppServices.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Png.h"
#include "platform/TestDeviceRoot.h"
#include "skin/SkinButton.h"
#include "skin/SkinElement.h"
#include "skin/SkinResourcePath.h"
#include "skin/VirtualDataTextListBox.h"
#include "support/CompiledExtract.h"
#include "support/InProcessProgram.h"
#include "support/ProgramRun.h"
#include "support/SettingsFolderVolume.h"
#include "support/SteppingProgram.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// Ticks of 100 ms each step may wait before the test gives up.
constexpr int kFavouritesTicks = 900;

class FavouritesFactory : public ProgramComponentFactory {
 public:
  PositionComponent* CreatePosition() override { return position = new SteppingPositionComponent(RunProgramStep); }
  HmiComponent* CreateHmi() override { return hmi = static_cast<HmiComponentImpl*>(ProgramComponentFactory::CreateHmi()); }

  std::atomic<DevicePositionComponent*> position{nullptr};
  std::atomic<HmiComponentImpl*> hmi{nullptr};
};

PositionRecord FavouritesFix() {
  PositionRecord record;
  record.fixStatus = PositionRecord::kValidFix;
  record.latitude = 53.5575;
  record.latitudeValid = 1;
  record.longitude = 13.2615;
  record.longitudeValid = 1;
  record.SetSpeed(0);
  record.tick = ce::GetTickCount();
  return record;
}

// The address is typed into the free input's fields as a whole: the standard input, not the
// assisted one that the default image's factory settings choose.
void FavouritesStandardInput() {
  AppServices* services = AppServices::Get();
  SettingsStore* store = services != nullptr ? services->GetSettingsStore() : nullptr;
  if (store != nullptr) store->WriteString(String(u"CommonSettings"), String(u"InputMethod"), String(u"standardInput"));
}

// The address Neubrandenburg, Greifstrasse 12 in the destination input, sent on to be resolved.
void FavouritesEnterAddress(IScreenManager& screens, DestinationSC& controller) {
  FavouritesStandardInput();
  screens.Activate(&controller, false, true);
  FreeTargetController& input = controller.GetFreeInput();
  input.city.AssignWide(u"Neubrandenburg");
  input.street.AssignWide(u"Greifstra\u00dfe");
  input.houseNumber.AssignWide(u"12");
  input.postcode = String();
  controller.GotoState(3, true, false);
  controller.OnAction("58", nullptr);
}

SkinElement* FavouritesElement(const char* name) {
  SkinManager* skin = SkinManager::Instance();
  SkinElement* element = skin != nullptr ? skin->FindElement(name) : nullptr;
  return element != nullptr && element->IsVisible() ? element : nullptr;
}

// A tap on a shown button, as the pointer's release makes it: false when it is not shown.
bool FavouritesTap(const char* name) {
  auto* button = dynamic_cast<SkinButton*>(FavouritesElement(name));
  if (button == nullptr) return false;
  button->ExecuteAction();
  return true;
}

// The keyboard's text emptied, then the word typed key by key: the first letter on the block
// shown, the rest on the small letters, to which the keyboard switches back after one capital.
bool FavouritesType(const std::vector<const char*>& keys) {
  for (int i = 0; i < 60; ++i) {
    if (!FavouritesTap("BigBack") && !FavouritesTap("SmallBack")) break;
  }
  for (const char* key : keys) {
    if (!FavouritesTap(key)) return false;
  }
  return FavouritesTap("KbOk");
}

// The default image at 480 x 272 with the compiled Neubrandenburg map in the device root.
void FavouritesPrepareImage() {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  ce::DeviceConfig device;
  device.screenWidth = 480;
  device.screenHeight = 272;
  device.workArea = {0, 0, 480, 272};
  ce::SetDeviceConfig(device);
  ResetPlatformCaches();
  ResetSkinFileSearch();
  ASSERT_FALSE(MakeDefaultProgramFolder().empty()) << "the skin generator failed";
  std::ofstream(ce::MapDevicePath(u"\\Storage\\Velomar\\MapRegions\\neubrandenburg.psf"), std::ios::binary)
      .write(reinterpret_cast<const char*>(map.bytes.data()), static_cast<std::streamsize>(map.bytes.size()));
}

class FavouritesSteps : public ProgramSteps {
 public:
  FavouritesSteps(FavouritesFactory& factory, fs::path picture, fs::path question)
      : factory_(factory), picture_(std::move(picture)), question_(std::move(question)) {}

  void Next() override {
    if (done) return;
    HmiComponentImpl* hmi = factory_.hmi;
    IScreenManager* screens = hmi != nullptr ? hmi->GetSkinHost().GetScreenManager() : nullptr;
    if (screens == nullptr || screens->GetCurrentScreen() == nullptr) return;
    auto* controller = dynamic_cast<DestinationSC*>(static_cast<IFunctionUnit*>(screens->GetObjectById(1)));
    if (controller == nullptr) return Finish("no destination controller");
    factory_.position.load()->GetPositionManager()->OnPosition(FavouritesFix());
    if (++ticks_ > kFavouritesTicks) {
      ce::WriteScreenPng((picture_.parent_path() / ("gave-up-" + std::to_string(phase_) + ".png")).string());
      SkinElement* ok = SkinManager::Instance()->FindElement("KbOk");
      return Finish("gave up in phase " + std::to_string(phase_) + " state " + std::to_string(controller->GetState()) +
                    " area " + std::to_string(controller->GetAreaType()) + " ok " + (ok ? (ok->IsVisible() ? "visible" : "hidden") : "none"));
    }
    ListMaintenance& lists = controller->GetListMaintenance();
    switch (phase_) {
      case kEnter:
        FavouritesEnterAddress(*screens, *controller);
        phase_ = kResolving;
        return;
      case kResolving:
        if (controller->GetState() == 11 && FavouritesTap("StoreDestButton")) phase_ = second_ ? kSecondName : kFirstName;
        return;
      case kFirstName:
        if (FavouritesElement("KbCancel") == nullptr) return;
        typedFirst = FavouritesType({"BigKey12", "SmallKey19", "SmallKey14", "SmallKey28"});
        phase_ = kToList;
        return;
      case kToList:
        if (FavouritesElement("KbCancel") != nullptr) return;
        // The destination start's button for the favourites.
        SkinManager::Instance()->InvokeAction("DestinationSC", "303", nullptr);
        phase_ = kList;
        return;
      case kList: {
        auto* list = dynamic_cast<VirtualDataTextListBox*>(FavouritesElement("StoredList"));
        if (controller->GetAreaType() != 26 || list == nullptr) return;
        listArea = controller->GetAreaType();
        listCount = list->GetEntryCount();
        listText = list->GetSelectedText();
        pictured = ce::WriteScreenPng(picture_.string());
        // The same address once more: a destination taken from the list is not offered for storing.
        second_ = true;
        phase_ = kEnter;
        return;
      }
      case kSecondName:
        if (FavouritesElement("KbCancel") == nullptr) return;
        typedSecond = FavouritesType({"BigBlock2", "SmallKey12", "SmallKey19", "SmallKey14", "SmallKey28"});
        phase_ = kQuestion;
        return;
      case kQuestion: {
        SkinElement* text = FavouritesElement("OverwriteText");
        if (text == nullptr) return;
        questionOverlay = lists.GetOverlayInfo().priority;
        questionArea = lists.GetAreaType();
        questionText = text->GetText() != nullptr ? text->GetText() : "";
        pendingName = lists.GetPendingName();
        questionPictured = ce::WriteScreenPng(question_.string());
        return Finish("");
      }
    }
  }

  std::atomic<bool> done{false};
  std::string failure;
  bool typedFirst = false, typedSecond = false;
  int listArea = -1, listCount = -1;
  std::string listText;
  bool pictured = false;
  bool questionPictured = false;
  int questionOverlay = 0, questionArea = -1;
  std::string questionText, pendingName;

 private:
  enum Phase { kEnter, kResolving, kFirstName, kToList, kList, kSecondName, kQuestion };

  void Finish(std::string why) {
    failure = std::move(why);
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }

  FavouritesFactory& factory_;
  fs::path picture_;
  fs::path question_;
  Phase phase_ = kEnter;
  bool second_ = false;
  int ticks_ = 0;
};

TEST(FavouritesEndToEndTest, AFavouriteTypedOnItsKeyboardIsListedStoredAndNotOverwrittenUnasked) {
  ce::TestDeviceRoot root;
  FavouritesPrepareImage();
  if (HasFatalFailure()) return;

  const fs::path kept = BesideTestProgram("favourites");
  fs::create_directories(kept);
  const std::string picture = "favourites-stored-list-480x272.png";
  const std::string question = "favourites-overwrite-question-480x272.png";
  FavouritesFactory factory;
  FavouritesSteps steps(factory, kept / picture, kept / question);
  g_steps = &steps;
  EXPECT_EQ(RunProgramInProcess(factory), 0);
  g_steps = nullptr;

  ASSERT_TRUE(steps.done) << "the program's screens never came up";
  EXPECT_EQ(steps.failure, "");
  EXPECT_TRUE(steps.typedFirst) << "the keyboard took \"Work\"";
  EXPECT_EQ(steps.listArea, 26);
  EXPECT_EQ(steps.listCount, 1);
  EXPECT_EQ(steps.listText.rfind("Work", 0), 0u) << steps.listText;
  ASSERT_TRUE(steps.pictured);
  EXPECT_EQ(CheckShotAgainstGolden(kept / picture, picture, {}), "");
  EXPECT_TRUE(steps.typedSecond) << "the keyboard took \"work\"";
  EXPECT_EQ(steps.questionOverlay, ListMaintenanceAccess::kOverwriteOverlay);
  EXPECT_EQ(steps.questionArea, ListMaintenanceAccess::kOverwriteArea);
  EXPECT_EQ(steps.pendingName, "work");
  EXPECT_EQ(steps.questionText, "A favourite named work exists. Overwrite it?");
  ASSERT_TRUE(steps.questionPictured);
  EXPECT_EQ(CheckShotAgainstGolden(kept / question, question, {}), "");

  // What the program left in its store (its volume went with its run: the test mounts the file of
  // the settings folder).
  {
    SettingsFolderVolume volume;
    SavedDestinationsDatabase saved(nullptr);
    EXPECT_TRUE(saved.Open());
    std::vector<std::string> names;
    DestinationRecord record;
    std::string street;
    while (saved.ReadNext(record)) {
      names.emplace_back(record.GetName());
      street = record.GetStreet();
    }
    saved.Close();
    EXPECT_EQ(names, std::vector<std::string>{"Work"});
    EXPECT_EQ(street, "Greifstra\xdf" "e");
  }

  ce::ResetDeviceConfig();
  ResetPlatformCaches();
  ResetSkinFileSearch();
}


// Stores "Work" as the first run does, then deletes it from the stored destinations list.
class FavouriteDeleteSteps : public ProgramSteps {
 public:
  FavouriteDeleteSteps(FavouritesFactory& factory, fs::path picture) : factory_(factory), picture_(std::move(picture)) {}

  void Next() override {
    if (done) return;
    HmiComponentImpl* hmi = factory_.hmi;
    IScreenManager* screens = hmi != nullptr ? hmi->GetSkinHost().GetScreenManager() : nullptr;
    if (screens == nullptr || screens->GetCurrentScreen() == nullptr) return;
    auto* controller = dynamic_cast<DestinationSC*>(static_cast<IFunctionUnit*>(screens->GetObjectById(1)));
    if (controller == nullptr) return Finish("no destination controller");
    factory_.position.load()->GetPositionManager()->OnPosition(FavouritesFix());
    if (++ticks_ > kFavouritesTicks) {
      return Finish("gave up in phase " + std::to_string(phase_) + " state " + std::to_string(controller->GetState()) +
                    " area " + std::to_string(controller->GetAreaType()));
    }
    auto* list = dynamic_cast<VirtualDataTextListBox*>(FavouritesElement("StoredList"));
    switch (phase_) {
      case kEnter:
        FavouritesEnterAddress(*screens, *controller);
        phase_ = kResolving;
        return;
      case kResolving:
        if (controller->GetState() == 11 && FavouritesTap("StoreDestButton")) phase_ = kName;
        return;
      case kName:
        if (FavouritesElement("KbCancel") == nullptr) return;
        typed = FavouritesType({"BigKey12", "SmallKey19", "SmallKey14", "SmallKey28"});
        phase_ = kToList;
        return;
      case kToList:
        if (FavouritesElement("KbCancel") != nullptr) return;
        SkinManager::Instance()->InvokeAction("DestinationSC", "303", nullptr);
        phase_ = kList;
        return;
      case kList:
        if (controller->GetAreaType() != 26 || list == nullptr) return;
        listedBefore = list->GetEntryCount();
        if (FavouritesTap("DeleteEntryButton")) phase_ = kCoordinates;
        return;
      case kCoordinates: {
        SkinElement* name = FavouritesElement("DeleteName");
        if (controller->GetAreaType() != 27 || name == nullptr) return;
        deleteState = controller->GetState();
        shownName = name->GetText() != nullptr ? name->GetText() : "";
        SkinElement* latitude = FavouritesElement("Latitude");
        SkinElement* longitude = FavouritesElement("Longitude");
        shownLatitude = latitude != nullptr && latitude->GetText() != nullptr ? latitude->GetText() : "";
        shownLongitude = longitude != nullptr && longitude->GetText() != nullptr ? longitude->GetText() : "";
        const DestinationRecord& loaded = controller->GetStored().GetLoadedRecord();
        loadedLatitude = loaded.latitude;
        loadedLongitude = loaded.longitude;
        pictured = ce::WriteScreenPng(picture_.string());
        if (FavouritesTap("DYesNoRight")) phase_ = kGone;
        return;
      }
      case kGone:
        if (controller->GetAreaType() != 26 || list == nullptr) return;
        stateAfter = controller->GetState();
        listedAfter = list->GetEntryCount();
        return Finish("");
    }
  }

  std::atomic<bool> done{false};
  std::string failure;
  bool typed = false, pictured = false;
  int listedBefore = -1, listedAfter = -1, deleteState = -1, stateAfter = -1;
  std::string shownName, shownLatitude, shownLongitude;
  double loadedLatitude = 0, loadedLongitude = 0;

 private:
  enum Phase { kEnter, kResolving, kName, kToList, kList, kCoordinates, kGone };

  void Finish(std::string why) {
    failure = std::move(why);
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }

  FavouritesFactory& factory_;
  fs::path picture_;
  Phase phase_ = kEnter;
  int ticks_ = 0;
};

TEST(FavouritesEndToEndTest, AFavouriteDeletedFromItsCoordinateScreenIsGoneFromTheListAndTheStore) {
  ce::TestDeviceRoot root;
  FavouritesPrepareImage();
  if (HasFatalFailure()) return;

  const fs::path kept = BesideTestProgram("favourites");
  fs::create_directories(kept);
  const std::string picture = "favourites-delete-coordinates-480x272.png";
  FavouritesFactory factory;
  FavouriteDeleteSteps steps(factory, kept / picture);
  g_steps = &steps;
  EXPECT_EQ(RunProgramInProcess(factory), 0);
  g_steps = nullptr;

  ASSERT_TRUE(steps.done) << "the program's screens never came up";
  EXPECT_EQ(steps.failure, "");
  EXPECT_TRUE(steps.typed) << "the keyboard took \"Work\"";
  EXPECT_EQ(steps.listedBefore, 1);
  EXPECT_EQ(steps.deleteState, 22);
  EXPECT_EQ(steps.shownName, "Work");
  // Greifstrasse 12, as the engine resolved it.
  EXPECT_NEAR(steps.loadedLatitude, 53.5638, 0.001);
  EXPECT_NEAR(steps.loadedLongitude, 13.2626, 0.001);
  EXPECT_EQ(steps.shownLatitude, CoordinateInfoScreen::FormatDegrees(steps.loadedLatitude));
  EXPECT_EQ(steps.shownLongitude, CoordinateInfoScreen::FormatDegrees(steps.loadedLongitude));
  ASSERT_TRUE(steps.pictured);
  EXPECT_EQ(CheckShotAgainstGolden(kept / picture, picture, {}), "");
  EXPECT_EQ(steps.stateAfter, 5) << "back to the stored destinations";
  EXPECT_EQ(steps.listedAfter, 0);

  {
    SettingsFolderVolume volume;
    SavedDestinationsDatabase saved(nullptr);
    EXPECT_TRUE(saved.Open());
    DestinationRecord record;
    EXPECT_FALSE(saved.ReadNext(record)) << "left in the store: " << record.GetName();
    saved.Close();
  }

  ce::ResetDeviceConfig();
  ResetPlatformCaches();
  ResetSkinFileSearch();
}

}  // namespace
