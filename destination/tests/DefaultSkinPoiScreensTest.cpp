// The POI start screen and the nearby search screen on the default skin as the skin generator
// makes it, at 320 x 240, over a category tree built here: the searches the start screen offers,
// the radius button's states and distances, drilling down into a group in the drop-down and in the
// list, and what the nearby screen leaves in the settings. The pictures are compared with the
// reviewed ones in destination/tests/data (VELOMAR_UPDATE_GOLDEN writes them anew) and kept beside
// the test program (poi-screens/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/UnitManager.h"
#include "destination/poi/PoiController.h"
#include "destination/poi/PoiScreens.h"
#include "foundation/FileSystem.h"
#include "foundation/SettingsStore.h"
#include "mapview/PoiCategoryTree.h"
#include "platform/Png.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateButton.h"
#include "skin/TextListBox.h"
#include "support/KeyboardFixture.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kSection[] = u"DestinationSubsystem";
constexpr char16_t kSettingsFolder[] = u"\\Storage\\Velomar\\Settings\\Navigation\\";
// Category texts of the default skin.
constexpr int kEating = 50, kLodging = 51, kShopping = 52, kHealth = 53, kCulture = 54, kFuel = 55;

class DefaultSkinPoiScreensTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    UseDefaultSkin();
    ASSERT_FALSE(HasFatalFailure());
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    units_ = std::make_unique<UnitManager>(settings_, [this](int number) { return host_->GetSkinText(number); });
    FileSystem().CreatePath(String(kSettingsFolder));
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(kSettingsFolder), nullptr);
  }
  void TearDown() override {
    Close();
    controller_.reset();
    store_.reset();
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
  }

  // Top-level categories as given. Under 2: fuel, a health group (shopping, lodging), culture;
  // under 1: eating.
  void Categories(const std::vector<std::int32_t>& tops) {
    for (std::int32_t id : {kEating, kLodging, kShopping, kHealth, kCulture, kFuel}) {
      tree_.SetCategoryItem(id, std::make_unique<PoiCategoryItem>(0, 52000 + id));
    }
    for (std::int32_t top : tops) {
      PoiCategoryNode* root = tree_.RootOf(top);
      if (top == 1) root->AddChild(kEating);
      if (top != 2) continue;
      fuel_ = root->AddChild(kFuel);
      health_ = root->AddChild(kHealth);
      shopping_ = health_->AddChild(kShopping);
      lodging_ = health_->AddChild(kLodging);
      culture_ = root->AddChild(kCulture);
    }
  }
  PoiController& Controller(bool withConfiguration = true) {
    controller_ = std::make_unique<PoiController>();
    controller_->SetSkinHost(host_.get());
    controller_->SetSettingsStore(store_.get());
    controller_->SetPoiConfiguration(withConfiguration ? &tree_ : nullptr);
    controller_->Bind();
    return *controller_;
  }
  template <typename Screen>
  Screen* Show(const char* name, std::unique_ptr<Screen> screen) {
    AreaRect rect;
    host_->GetMainAreaRect(rect);
    Screen* shown = screen.get();
    EXPECT_TRUE(host_->OpenForm(name, shown, &rect, shown, nullptr, nullptr, 1)) << name;
    name_ = name;
    shown_ = std::move(screen);
    RunQueued();
    return shown;
  }
  void Close() {
    if (shown_ == nullptr) return;
    shown_->OnStore();
    host_->CloseForm(name_, 0);
    shown_.reset();
  }
  void Picture(const std::string& picture) {
    RunQueued();
    const fs::path kept = BesideTestProgram("poi-screens");
    fs::create_directories(kept);
    const fs::path shot = kept / picture;
    ASSERT_TRUE(ce::WriteScreenPng(shot.string()));
    EXPECT_EQ(CheckShotAgainstGolden(shot, picture, ShotTolerance{},
                                     fs::path(VELOMAR_SOURCE_DIR) / "destination" / "tests" / "data"),
              "");
  }
  PoiCategoryScreen* ShowAround() {
    auto screen = std::make_unique<PoiCategoryScreen>(*controller_);
    screen->SetUnitManager(units_.get());
    return Show("POIAmbitDestinationArea", std::move(screen));
  }
  NStateButton* Radius() { return static_cast<NStateButton*>(Find("PoiRadius")); }
  // A tap on the radius button: pressed and released inside it.
  void PressRadius() {
    Radius()->OnPointerDown(1, 1);
    Radius()->OnPointerUp(1, 1);
    RunQueued();
  }
  DropDown* CategoryDropDown() { return static_cast<DropDown*>(Find("PoiCategoryData")); }
  TextListBox* CategoryList() { return static_cast<TextListBox*>(Find("PoiCategoryList")); }
  std::vector<std::string> DropDownTexts() {
    std::vector<std::string> texts;
    ListBox* list = CategoryDropDown()->GetList();
    for (int i = 0; i < list->GetEntryCount(); ++i) texts.push_back(list->GetEntry(i)->text.value_or(""));
    return texts;
  }

  std::unique_ptr<UnitManager> units_;
  std::unique_ptr<SettingsStore> store_;
  PoiCategoryTree tree_;
  PoiCategoryNode* fuel_ = nullptr;
  PoiCategoryNode* health_ = nullptr;
  PoiCategoryNode* shopping_ = nullptr;
  PoiCategoryNode* lodging_ = nullptr;
  PoiCategoryNode* culture_ = nullptr;
  std::unique_ptr<PoiController> controller_;
  std::unique_ptr<ScreenForm> shown_;
  const char* name_ = nullptr;
};

TEST_F(DefaultSkinPoiScreensTest, TheStartScreenOffersTheSearchesTheCategoriesHold) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> tops;
    bool configuration;
    bool byName, nearby, none;
    const char* picture;
  };
  const Case cases[] = {
      {"both searches", {1, 2}, true, true, true, false, "poi-start-320x240.png"},
      // The focus still goes to the search by name, which stays disabled.
      {"only nearby", {2}, true, false, true, false, nullptr},
      {"no categories", {}, true, false, false, true, "poi-start-none-320x240.png"},
      {"no configuration", {}, false, false, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.Clear();
    Categories(c.tops);
    PoiController& controller = Controller(c.configuration);
    Show("POIDestinationStartScreen", std::make_unique<PoiSearchScreen>(controller));
    EXPECT_EQ(Find("PoiByName")->IsEnabled(), c.byName);
    EXPECT_EQ(Find("PoiNearby")->IsEnabled(), c.nearby);
    EXPECT_EQ(Find("NoPOISearch")->IsVisible(), c.none);
    EXPECT_EQ(controller.startChoice, PoiInputState::kByName);
    if (c.picture != nullptr) Picture(c.picture);
    // The focus on the nearby button chooses that search.
    Send(Find("PoiNearby"), SkinMessage::kFocusGained);
    EXPECT_EQ(controller.startChoice, PoiInputState::kAround);
    Close();
  }
}

TEST_F(DefaultSkinPoiScreensTest, TheRadiusButtonStartsAtTheStoredRadiusAndEachPressMovesOn) {
  struct Case {
    std::uint32_t stored;
    int state;
    std::vector<int> presses;
  };
  const Case cases[] = {
      {1, 0, {10, 50, 1}},
      {10, 1, {50, 1, 10}},
      {50, 2, {1, 10, 50}},
      // Never chosen: 10 km is shown, and one press chooses 50.
      {0, 1, {50, 1, 10}},
  };
  Categories({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(store_->WriteDword(String(kSection), String(u"POIAreaRadius"), c.stored));
    PoiController& controller = Controller();
    controller.SetMode(PoiInputState::kAround);
    ShowAround();
    EXPECT_EQ(Radius()->GetState(), c.state);
    std::vector<int> radii;
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      PressRadius();
      radii.push_back(controller.radius);
    }
    EXPECT_EQ(radii, c.presses);
    EXPECT_EQ(Radius()->GetState(), c.state);
    Close();
  }
}

TEST_F(DefaultSkinPoiScreensTest, TheRadiusTextsShowTheDistancesInTheDisplayUnits) {
  struct Case {
    int unitMode;
    std::vector<std::string> texts;
    const char* picture;
  };
  const Case cases[] = {
      {0, {"Radius^n^1 km", "Radius^n^10 km", "Radius^n^50 km"}, "poi-nearby-320x240.png"},
      {1, {"Radius^n^1 mi", "Radius^n^6 mi", "Radius^n^31 mi"}, nullptr},
  };
  Categories({1, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitMode);
    units_->SetUnitMode(c.unitMode);
    Controller().SetMode(PoiInputState::kAround);
    controller_->SetCategory(culture_);
    ShowAround();
    std::vector<std::string> texts;
    for (int state = 0; state < Radius()->GetStateCount(); ++state) texts.push_back(Radius()->GetStateText(state));
    EXPECT_EQ(texts, c.texts);
    if (c.picture != nullptr) Picture(c.picture);
    Close();
  }
}

TEST_F(DefaultSkinPoiScreensTest, PickingAGroupOpensItsCategoriesAndALeafBecomesTheCategory) {
  Categories({1, 2});
  PoiController& controller = Controller();
  controller.SetMode(PoiInputState::kAround);
  ShowAround();
  // The top level's first category is taken; the entries come in display order.
  const std::vector<std::string> top = {"Culture and sights", "Fuel and car", "Health"};
  EXPECT_EQ(DropDownTexts(), top);
  EXPECT_EQ(CategoryList()->GetStore(), top);
  EXPECT_EQ(controller.aroundCategory, fuel_);
  EXPECT_EQ(CategoryDropDown()->GetList()->GetSelected(), 1);

  // In the drop-down: a leaf keeps the entries, a group replaces them by its categories.
  CategoryDropDown()->GetList()->Select(0, true);
  Send(CategoryDropDown(), DropDown::kClosing);
  EXPECT_EQ(controller.aroundCategory, culture_);
  EXPECT_EQ(DropDownTexts(), top);
  CategoryDropDown()->GetList()->Select(2, true);
  Send(CategoryDropDown(), DropDown::kClosing);
  EXPECT_EQ(DropDownTexts(), (std::vector<std::string>{"Lodging", "Shopping"}));
  EXPECT_EQ(CategoryDropDown()->GetList()->GetSelected(), 0);
  EXPECT_EQ(controller.aroundCategory, lodging_);
  EXPECT_STREQ(Find("Title")->GetText(), "POI nearby");
  Picture("poi-nearby-group-320x240.png");

  // In the list, likewise.
  CategoryList()->Select(2, false);
  EXPECT_EQ(CategoryList()->GetStore(), (std::vector<std::string>{"Lodging", "Shopping"}));
  EXPECT_EQ(controller.aroundCategory, lodging_);
  CategoryList()->Select(1, false);
  EXPECT_EQ(controller.aroundCategory, shopping_);
  EXPECT_EQ(CategoryList()->GetStore().size(), 2u);
}

TEST_F(DefaultSkinPoiScreensTest, ClosingTheNearbyScreenKeepsItsChoiceForTheNextStart) {
  Categories({1, 2});
  PoiController& controller = Controller();
  controller.SetMode(PoiInputState::kAround);
  controller.SetCategory(shopping_);
  controller.poiName = String(u"Apotheke");
  ShowAround();
  EXPECT_EQ(CategoryDropDown()->GetList()->GetSelected(), 1);
  PressRadius();  // 10 km to 50
  Close();

  PoiController& again = Controller();
  again.SetMode(PoiInputState::kAround);
  EXPECT_EQ(again.radius, 50);
  EXPECT_EQ(again.GetCurrentCategory(), shopping_);
  EXPECT_EQ(std::string(static_cast<const char*>(String(kEncodingNarrow, again.poiName).GetNarrow())), "Apotheke");
}

}  // namespace
