// The free destination input in the whole program, in this process, on the default skin and the
// compiled Neubrandenburg map, at every screen size: with an address in the settings and two recent
// destinations in "VM.cdb", the destination workflow's address state shows the free input form
// with the stored address and the recent destinations. The pictures are compared with the reviewed
// ones in programs/navigator/tests/data and kept in the build folder (free-input-screens/).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/frame/HmiComponentImpl.h"
#include "app/screen/IScreenManager.h"
#include "destination/controller/DestinationSC.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/stores/CeDatabaseVolume.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/SettingsStore.h"
#include "foundation/SkinManager.h"
#include "platform/Device.h"
#include "platform/Png.h"
#include "platform/TestDeviceRoot.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinElement.h"
#include "skin/SkinResourcePath.h"
#include "support/InProcessDestination.h"
#include "support/InProcessProgram.h"
#include "support/SteppingProgram.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// Both the settings store and the path of "VM.cdb" are built from this folder, so the test seeds
// them side by side.
constexpr char16_t kFreeInputSettings[] = u"\\Storage\\Settings\\Navigation\\";

// Next reaches the running program through hmi, which stays null until CreateHmi has run. The
// static_cast relies on the base factory returning an HmiComponentImpl.
class FreeInputFactory : public ProgramComponentFactory {
 public:
  PositionComponent* CreatePosition() override { return new SteppingPositionComponent(RunProgramStep); }
  HmiComponent* CreateHmi() override { return hmi = static_cast<HmiComponentImpl*>(ProgramComponentFactory::CreateHmi()); }
  std::atomic<HmiComponentImpl*> hmi{nullptr};
};

// The two seeded records share city, longitude and geocodeType; only name, street and latitude
// tell them apart.
DestinationRecord FreeInputRecent(const char* name, const char* street, double latitude) {
  DestinationRecord record;
  record.SetName(name);
  record.SetCity("Neubrandenburg");
  record.SetStreet(street);
  record.latitude = latitude;
  record.longitude = 13.26;
  record.geocodeType = 1;
  return record;
}

// Once the screens are up: the destination workflow's address state, then its picture.
class FreeInputSteps : public ProgramSteps {
 public:
  FreeInputSteps(FreeInputFactory& factory, std::string picture) : factory_(factory), picture_(std::move(picture)) {}

  // Works in two calls: the first one that finds a current screen switches to the address state, a
  // later one reads the form and finishes. Calls before the screens are up, or after done is set,
  // change nothing.
  void Next() override {
    HmiComponentImpl* hmi = factory_.hmi;
    IScreenManager* screens = hmi != nullptr ? hmi->GetSkinHost().GetScreenManager() : nullptr;
    SkinManager* skin = SkinManager::Instance();
    if (screens == nullptr || skin == nullptr || done || screens->GetCurrentScreen() == nullptr) return;
    if (controller_ == nullptr) {
      // A null or different object under id 1 makes the cast null. The run then finishes with
      // areaType still -1, which fails the test's check for 11.
      controller_ = dynamic_cast<DestinationSC*>(static_cast<IFunctionUnit*>(screens->GetObjectById(1)));
      if (controller_ == nullptr) return Finish();
      screens->Activate(controller_, false, true);
      controller_->GotoState(3, true, false);
      // Reading waits for a later call rather than following GotoState directly.
      return;
    }
    areaType = controller_->GetAreaType();
    // A missing element and a null text both become an empty string, which matches none of the
    // expected texts. Visibility is not checked here, only for AllRecentsButton below.
    auto text = [skin](const char* name) {
      SkinElement* element = skin->FindElement(name);
      return element != nullptr && element->GetText() != nullptr ? std::string(element->GetText()) : std::string();
    };
    city = text("FreeCity");
    street = text("FreeStreet");
    number = text("FreeNumber");
    recent = text("RecentOneButton");
    SkinElement* all = skin->FindElement("AllRecentsButton");
    allShown = all != nullptr && all->IsVisible();
    // The picture has to be taken before Finish, which invokes a main menu action.
    pictured = ce::WriteScreenPng(picture_);
    Finish();
  }

  std::atomic<bool> done{false};
  int areaType = -1;
  std::string city, street, number, recent;
  bool allShown = false;
  bool pictured = false;

 private:
  // Both callers have already passed the null check on the skin manager in Next. Setting done
  // first makes every later Next return at its guard.
  void Finish() {
    done = true;
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }

  FreeInputFactory& factory_;
  std::string picture_;
  // Not owned; null also means that the address state has not been requested yet.
  DestinationSC* controller_ = nullptr;
};

class FreeInputInProgramTest : public DestinationSizesTest {};

TEST_P(FreeInputInProgramTest, TheAddressStateShowsTheStoredAddressAndTheRecentDestinations) {
  ASSERT_TRUE(map_->error.empty()) << map_->error;
  const DestinationScreenSize& size = GetParam();
  // Declared before everything that touches device paths, so it outlives the seeding and the
  // program run.
  ce::TestDeviceRoot root;
  ce::DeviceConfig device;
  device.screenWidth = size.width;
  device.screenHeight = size.height;
  device.workArea = {0, 0, size.width, size.height};
  ce::SetDeviceConfig(device);
  ResetPlatformCaches();
  ResetSkinFileSearch();
  ASSERT_FALSE(MakeDefaultProgramFolder().empty()) << "the skin generator failed";
  // The stream is a temporary, so the map file is flushed and closed at the end of this statement,
  // before the program starts.
  std::ofstream(ce::MapDevicePath(u"\\Storage\\Velomar\\MapRegions\\neubrandenburg.psf"), std::ios::binary)
      .write(reinterpret_cast<const char*>(map_->bytes.data()), static_cast<std::streamsize>(map_->bytes.size()));
  {
    // The inner block ends the lifetime of the store, the volume and the database before the
    // program runs.
    SettingsStore store(String(u"Velomar"), String(kFreeInputSettings), nullptr);
    const std::pair<const char16_t*, const char16_t*> address[] = {{u"FreeCountry", u"Deutschland"},
                                                                   {u"FreeAreaCode", u"17033"},
                                                                   {u"FreeCity", u"Neubrandenburg"},
                                                                   {u"FreeStreet", u"Turmstrasse"},
                                                                   {u"FreeHnr", u"12"}};
    for (const auto& [name, value] : address) {
      ASSERT_TRUE(store.WriteString(String(u"DestinationSubsystem"), String(name), String(value)));
    }
    ASSERT_TRUE(store.WriteDword(String(u"DestinationSubsystem"), String(u"FreeStreetSearchIsPossible"), 1));
    // The stored address is the standard input's; the image's factory settings choose the assisted one.
    ASSERT_TRUE(store.WriteString(String(u"CommonSettings"), String(u"InputMethod"), String(u"standardInput")));
    store.Flush();
    String volumePath(kFreeInputSettings);
    volumePath.AppendWide(u"VM.cdb");
    CeDatabaseVolume volume(volumePath);
    // The pointer refers to a local, so it must be set back to null before the block ends.
    CeDatabaseVolume::UseForTests(&volume);
    CountryAliasTable countries;
    RecentDestinationsDatabase recent(&countries);
    ASSERT_TRUE(recent.Open());
    ASSERT_TRUE(recent.Add(FreeInputRecent("Marien-Apotheke", "Turmstrasse", 53.555)));
    // Added last, so this is the entry expected on RecentOneButton.
    ASSERT_TRUE(recent.Add(FreeInputRecent("Bahnhof", "Bahnhofstrasse", 53.562)));
    recent.Close();
    CeDatabaseVolume::UseForTests(nullptr);
  }

  const fs::path kept = BesideTestProgram("free-input-screens");
  fs::create_directories(kept);
  const std::string picture = std::string("free-input-") + size.name + ".png";
  FreeInputFactory factory;
  FreeInputSteps steps(factory, (kept / picture).string());
  g_steps = &steps;
  // The exit code is kept and checked only after the resets below, because a failing ASSERT
  // returns from the test at once.
  const int code = RunProgramInProcess(factory);
  g_steps = nullptr;
  ce::ResetDeviceConfig();
  ResetPlatformCaches();
  ResetSkinFileSearch();

  EXPECT_EQ(code, 0);
  ASSERT_TRUE(steps.done) << "the program's screens never came up";
  EXPECT_EQ(steps.areaType, 11);
  EXPECT_EQ(steps.city, "Neubrandenburg");
  EXPECT_EQ(steps.street, "Turmstrasse");
  EXPECT_EQ(steps.number, "12");
  // Name and city joined by ^N^; the street is not part of the text.
  EXPECT_EQ(steps.recent, "Bahnhof^N^Neubrandenburg");
  EXPECT_TRUE(steps.allShown);
  // Stops here if no picture was written, so that one left in the kept folder by an earlier run is
  // not compared.
  ASSERT_TRUE(steps.pictured);
  EXPECT_EQ(CheckShotAgainstGolden(kept / picture, picture, {}), "");
}

// The size's name goes into the picture's file name: "240x320" gives free-input-240x320.png, so a
// new size also needs a reviewed picture of that name.
INSTANTIATE_TEST_SUITE_P(Sizes, FreeInputInProgramTest,
                         ::testing::Values(DestinationScreenSize{"480x272", 480, 272},
                                           DestinationScreenSize{"320x240", 320, 240},
                                           DestinationScreenSize{"240x320", 240, 320}),
                         DestinationSizeName);

}  // namespace
