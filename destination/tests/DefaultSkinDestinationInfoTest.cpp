// The screens of one destination on the default skin as the skin generator makes it, at 320 x 240:
// Greifstraße 12 in Neubrandenburg, shown from the market place once a fix handed to the position
// manager on another thread has been handled. The pictures are compared with the reviewed ones in
// destination/tests/data (VELOMAR_UPDATE_GOLDEN writes them anew) and kept beside the test program
// (destination-info-screens/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/frame/PositionManager.h"
#include "app/frame/UnitManager.h"
#include "destination/screens/DestinationInfoForm.h"
#include "destination/screens/RouteInfoScreen.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "routing/DestinationRecord.h"
#include "support/KeyboardFixture.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The entrance of Greifstraße 12 in the OpenStreetMap extract, and the market place.
constexpr double kGreifstrasseLatitude = 53.5638002;
constexpr double kGreifstrasseLongitude = 13.2626097;
constexpr double kMarketLatitude = 53.5575;
constexpr double kMarketLongitude = 13.2615;

DestinationRecord Greifstrasse12() {
  DestinationRecord record;
  record.SetStreet("Greifstra\xdf" "e");
  record.SetHouseNumber("12");
  record.SetZip("17034");
  record.SetCity("Neubrandenburg");
  record.SetOrder1("Mecklenburg-Vorpommern");
  record.countryCode = 49;
  record.latitude = kGreifstrasseLatitude;
  record.longitude = kGreifstrasseLongitude;
  record.geocodeType = 1;
  record.origin = 1;
  return record;
}

class DefaultSkinDestinationInfoTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    UseDefaultSkin();
    ASSERT_FALSE(HasFatalFailure());
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    units_ = std::make_unique<UnitManager>(settings_, [this](int number) { return host_->GetSkinText(number); });
  }
  void TearDown() override {
    if (shown_ != nullptr) {
      host_->CloseForm(name_, 0);
      shown_.reset();
    }
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
  }

  // Shows the form in the main area, hands the position manager the market place's fix on a
  // thread of its own, lets the user-interface thread handle it, and checks the picture.
  void ShowAndCompare(const char* name, std::unique_ptr<DestinationInfoBase> form, const std::string& picture) {
    AreaRect rect;
    host_->GetMainAreaRect(rect);
    form->SetUnitManager(units_.get());
    ASSERT_TRUE(host_->OpenForm(name, form.get(), &rect, nullptr, nullptr, nullptr, 1)) << name;
    name_ = name;
    shown_ = std::move(form);
    RunQueued();
    const char* before = Find("BeelineText")->GetText();
    EXPECT_TRUE(before == nullptr || *before == '\0') << "no distance before a fix: " << before;
    PositionRecord fix;
    fix.latitude = kMarketLatitude;
    fix.latitudeValid = 1;
    fix.longitude = kMarketLongitude;
    fix.longitudeValid = 1;
    fix.fixStatus = PositionRecord::kValidFix;
    std::thread device([&] { positions_.OnPosition(fix); });
    device.join();
    RunQueued();
    EXPECT_STREQ(Find("BeelineText")->GetText(), "Distance ^F51^0.7 km");
    EXPECT_STREQ(Find("DirInfoText")->GetText(), "Direction ^F51^north");
    EXPECT_STREQ(Find("InfoText")->GetText(), "Greifstra\xdf" "e 12^n^17034 Neubrandenburg");
    EXPECT_STREQ(Find("MoreInfoText")->GetText(), "Mecklenburg-Vorpommern");

    const fs::path kept = BesideTestProgram("destination-info-screens");
    fs::create_directories(kept);
    const fs::path shot = kept / picture;
    ASSERT_TRUE(ce::WriteScreenPng(shot.string()));
    const fs::path golden = fs::path(VELOMAR_SOURCE_DIR) / "destination" / "tests" / "data" / picture;
    if (std::getenv("VELOMAR_UPDATE_GOLDEN") != nullptr) {
      fs::create_directories(golden.parent_path());
      fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(CheckShot(shot, golden, ShotTolerance{}, fs::path(picture).stem().string()), "");
  }

  PositionManager positions_;
  std::unique_ptr<UnitManager> units_;
  std::unique_ptr<DestinationInfoBase> shown_;
  const char* name_ = nullptr;
  DestinationRecord destination_ = Greifstrasse12();
};

TEST_F(DefaultSkinDestinationInfoTest, TheEntryInformationScreen) {
  auto form = std::make_unique<DestinationInfoForm>(&destination_, &positions_, true);
  form->SetDialerLookup([] { return nullptr; });
  form->SetAlternativeAvailable(true);
  ShowAndCompare("AmbiguityListEntryInfoArea", std::move(form), "entry-information-320x240.png");
  EXPECT_STREQ(Find("CalcRouteButton")->GetText(), "Calculate");
  EXPECT_FALSE(Find("DialButton")->IsVisible()) << "no dialer";
  EXPECT_FALSE(Find("OffboardIcon")->IsVisible());
}

TEST_F(DefaultSkinDestinationInfoTest, TheContinueRouteScreen) {
  auto screen = std::make_unique<RouteInfoScreen>();
  screen->SetDestination(&destination_);
  screen->SetPositionManager(&positions_);
  ShowAndCompare("ContinueRouteArea", std::move(screen), "continue-route-320x240.png");
}

TEST_F(DefaultSkinDestinationInfoTest, TheExternalDestinationScreen) {
  auto screen = std::make_unique<RouteInfoChoiceScreen>();
  screen->SetDestination(&destination_);
  screen->SetPositionManager(&positions_);
  ShowAndCompare("ExternalDestinationArea", std::move(screen), "external-destination-320x240.png");
}

}  // namespace
