// The list maintenance unit of the destination controller on the default skin at 480 x 272, over
// favourites and recent destinations in the device's store: its actions open its areas through the
// screen manager as the skin's buttons do, the save screen's cancel stores nothing, a favourite is
// renamed in place, a name another favourite has is only overwritten when confirmed, the recent
// destinations are removed one by one or all at once, and a store that takes nothing (a full or
// read-only card) keeps the old favourite and is not reported as a save.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/screen/IScreenManager.h"
#include "destination/controller/DestinationSC.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/favourites/ListMaintenance.h"
#include "destination/favourites/MaintenanceListScreens.h"
#include "destination/keyboard/OpenKeyboardAction.h"
#include "destination/stores/CeDatabaseVolume.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "destination/stores/SavedDestinationsDatabase.h"
#include "foundation/String.h"
#include "platform/Input.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"
#include "skin/VirtualDataTextListBox.h"
#include "support/DefaultSkinControllerFixture.h"
#include "support/FailingVfs.h"

namespace {

using MaintainedRows = std::vector<std::string>;

DestinationRecord MaintainedPlace(const char* name, const char* city, double longitude) {
  DestinationRecord record;
  record.SetName(name);
  record.SetCity(city);
  record.latitude = 53.5;
  record.longitude = longitude;
  record.geocodeType = 1;
  return record;
}

class DefaultSkinListMaintenanceTest : public DefaultSkinControllerFixture {
 protected:
  void SetUp() override {
    DefaultSkinControllerFixture::SetUp();
    // The failing file layer goes under the volume before the volume opens its files.
    vfs_ = std::make_unique<destination_testing::FailingVfs>();
    volume_ = std::make_unique<CeDatabaseVolume>(String(u"\\VM.cdb"));
    CeDatabaseVolume::UseForTests(volume_.get());
    // The name field's tap goes to the "OpenKeyboard" target, as the screen component registers it.
    openKeyboard_ = std::make_unique<OpenKeyboardAction>(host_->GetScreenManager(), &settings_);
    skin_->RegisterActionTarget("OpenKeyboard", openKeyboard_.get());
  }
  void TearDown() override {
    skin_->UnregisterActionTarget("OpenKeyboard");
    DefaultSkinControllerFixture::TearDown();
    CeDatabaseVolume::UseForTests(nullptr);
    volume_.reset();
    vfs_.reset();
  }
  void AddToContext(DestinationUnitContext& context) override { context.countries = &countries_; }

  ListMaintenance& Lists() { return controller_->GetListMaintenance(); }
  // An action of the unit, as its buttons send it.
  void Act(const char* action) {
    Lists().OnAction(action, nullptr);
    RunQueued();
  }

  void AddFavourites(const std::vector<DestinationRecord>& records) {
    SavedDestinationsDatabase saved(&countries_);
    ASSERT_TRUE(saved.Open());
    for (const DestinationRecord& record : records) ASSERT_TRUE(saved.Add(record));
    saved.Close();
  }
  // "Name|City" of each favourite in the store's order.
  MaintainedRows Favourites() {
    MaintainedRows rows;
    SavedDestinationsDatabase saved(&countries_);
    if (!saved.Open()) return {"(store does not open)"};
    DestinationRecord record;
    while (saved.ReadNext(record)) rows.push_back(std::string(record.GetName()) + "|" + record.GetCity());
    saved.Close();
    return rows;
  }
  void AddRecent(const MaintainedRows& names) {
    RecentDestinationsDatabase recent(&countries_);
    ASSERT_TRUE(recent.Open());
    for (const std::string& name : names) ASSERT_TRUE(recent.Add(MaintainedPlace(name.c_str(), "Neubrandenburg", 13.26)));
    recent.Close();
  }
  MaintainedRows Recent() {
    MaintainedRows names;
    RecentDestinationsDatabase recent(&countries_);
    if (!recent.Open()) return {"(store does not open)"};
    DestinationRecord record;
    while (recent.ReadNext(record)) names.emplace_back(record.GetName());
    recent.Close();
    return names;
  }

  SkinElement* Shown(const char* name) {
    SkinElement* element = Find(name);
    return element != nullptr && element->IsVisible() ? element : nullptr;
  }
  std::string ShownText(const char* name) {
    SkinElement* element = Shown(name);
    return element != nullptr && element->GetText() != nullptr ? element->GetText() : "(not shown)";
  }

  // The maintenance start, then the rename list with the favourite at the index chosen and its
  // save screen opened by the list's "Rename" button.
  void OpenRenameOf(int index) {
    Act("0");
    Act("3");
    ASSERT_NE(Lists().GetFavouritesList(), nullptr);
    VirtualDataTextListBox* list = Lists().GetFavouritesList()->GetList();
    ASSERT_NE(list, nullptr);
    list->Select(index, false);
    Act("8");
    ASSERT_EQ(Lists().GetAreaType(), 1);
    ASSERT_NE(Shown("SaveName"), nullptr);
  }
  // A name confirmed on the name keyboard of the save screen.
  void TypeName(const char* name) {
    Lists().GetTextEntry().AcceptText(name);
    RunQueued();
  }

  CountryAliasTable countries_;
  std::unique_ptr<destination_testing::FailingVfs> vfs_;
  std::unique_ptr<CeDatabaseVolume> volume_;
  std::unique_ptr<OpenKeyboardAction> openKeyboard_;
};

TEST_F(DefaultSkinListMaintenanceTest, TheSaveScreenStoresTheFixUnderTheShownNameOnlyWhenSaveIsPressed) {
  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  fix.latitude = 53.5575;
  fix.longitude = 13.2615;
  Lists().SetLastFix(fix);
  IScreenManager* screens = host_->GetScreenManager();
  ASSERT_NE(screens, nullptr);

  struct Case {
    const char* what;
    const char* button;
    MaintainedRows stored;
  };
  const Case cases[] = {
      {"cancel, with a name typed", "CancelSaveLeft", {}},
      {"save", "CancelSaveRight", {"Garage|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screens->Activate(&Lists(), false, true);
    Act("1");
    ASSERT_EQ(Lists().GetMenuType(), 0);
    ASSERT_EQ(Lists().GetAreaType(), 1);
    SkinElement* name = Shown("SaveName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(ShownText("SaveTitle"), "Save position");
    name->SetText("Garage", true);
    Tap(c.button);
    // Back where the save started: the destination controller.
    EXPECT_EQ(screens->GetCurrentScreen(), static_cast<IFunctionUnit*>(controller_.get()));
    EXPECT_EQ(Favourites(), c.stored);
  }
  SavedDestinationsDatabase saved(&countries_);
  ASSERT_TRUE(saved.Open());
  DestinationRecord garage;
  ASSERT_TRUE(saved.ReadNext(garage));
  EXPECT_DOUBLE_EQ(garage.latitude, 53.5575);
  EXPECT_DOUBLE_EQ(garage.longitude, 13.2615);
  EXPECT_EQ(garage.geocodeType, 1);
  saved.Close();
}

TEST_F(DefaultSkinListMaintenanceTest, ARenamedFavouriteKeepsItsPlaceAndItsDestination) {
  AddFavourites({MaintainedPlace("Home", "Bonn", 7.1), MaintainedPlace("Work", "K\xf6ln", 6.9)});
  OpenRenameOf(0);
  EXPECT_EQ(ShownText("SaveName"), "Home");
  EXPECT_EQ(ShownText("SaveTitle"), "Edit favourite");

  TypeName("House");
  EXPECT_EQ(Favourites(), (MaintainedRows{"House|Bonn", "Work|K\xf6ln"}));
  EXPECT_EQ(ShownText("SaveName"), "House") << "the name now stored";
  EXPECT_EQ(Lists().GetOverlayInfo().priority, 0) << "no question";
  // Save leaves for the rename list; the favourite is stored once.
  Tap("CancelSaveRight");
  EXPECT_EQ(Lists().GetAreaType(), 6);
  EXPECT_EQ(Favourites(), (MaintainedRows{"House|Bonn", "Work|K\xf6ln"}));
}

// "Edit favourite" as a finger does it: a tap on the name field opens the name keyboard, whose
// confirmed text renames the favourite.
TEST_F(DefaultSkinListMaintenanceTest, TappingTheNameOfAFavouriteBeingEditedOpensTheNameKeyboard) {
  AddFavourites({MaintainedPlace("Home", "Bonn", 7.1), MaintainedPlace("Work", "K\xf6ln", 6.9)});
  OpenRenameOf(0);
  ASSERT_FALSE(Lists().GetKeyboardRequest().show);
  SkinElement* field = Shown("SaveName");
  ASSERT_NE(field, nullptr);
  const int x = field->GetScreenX() + field->GetWidth() / 2;
  const int y = field->GetScreenY() + field->GetHeight() / 2;
  ce::input::PointerDown(x, y);
  RunQueued();
  ce::input::PointerUp(x, y);
  RunQueued();
  EXPECT_TRUE(Lists().GetKeyboardRequest().show) << "the tap opened no keyboard";
  EXPECT_STREQ(Lists().GetTextEntry().GetText(), "Home") << "the keyboard starts from the name";
  TypeName("House");
  EXPECT_EQ(Favourites(), (MaintainedRows{"House|Bonn", "Work|K\xf6ln"}));
}

TEST_F(DefaultSkinListMaintenanceTest, ANameAnotherFavouriteHasIsOverwrittenOnlyWhenConfirmed) {
  AddFavourites({MaintainedPlace("Home", "Bonn", 7.1), MaintainedPlace("Work", "K\xf6ln", 6.9)});
  OpenRenameOf(0);
  // Another letter case is the same name: the question, and nothing stored yet.
  TypeName("work");
  EXPECT_EQ(Lists().GetOverlayInfo().priority, ListMaintenanceAccess::kOverwriteOverlay);
  EXPECT_EQ(Lists().GetAreaType(), ListMaintenanceAccess::kOverwriteArea);
  EXPECT_EQ(ShownText("OverwriteText"), "A favourite named work exists. Overwrite it?");
  EXPECT_EQ(Favourites(), (MaintainedRows{"Home|Bonn", "Work|K\xf6ln"}));

  // Overwrite: the renamed favourite stands alone under the new name.
  Act("13");
  EXPECT_EQ(Favourites(), MaintainedRows{"work|Bonn"});
  EXPECT_EQ(Lists().GetOverlayInfo().priority, 0);
  EXPECT_EQ(Lists().GetAreaType(), 6) << "back to the rename list";
  EXPECT_TRUE(Lists().GetEntry().IsRenameMode());
}

TEST_F(DefaultSkinListMaintenanceTest, RecentDestinationsAreRemovedOneByOneAndAllAtOnce) {
  AddRecent({"Anklam", "Demmin", "Pasewalk"});
  const MaintainedRows before = Recent();
  ASSERT_EQ(before.size(), 3u);
  Act("0");
  Act("4");
  ASSERT_EQ(Lists().GetAreaType(), 5);
  ASSERT_NE(Lists().GetRecentList(), nullptr);
  VirtualDataTextListBox* list = Lists().GetRecentList()->GetList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetEntryCount(), 3);
  // The last entry removed: the selection moves to the one before it.
  list->Select(2, false);
  Act("10");
  EXPECT_EQ(Recent(), (MaintainedRows{before[0], before[1]}));
  EXPECT_EQ(list->GetEntryCount(), 2);
  EXPECT_EQ(list->GetSelectedIndex(), 1);

  // Back, then "remove all" and its "yes": the store is empty and the maintenance start shows.
  Act("0");
  Act("5");
  ASSERT_EQ(Lists().GetAreaType(), 7);
  ASSERT_NE(Shown("RemoveAllYes"), nullptr);
  Act("11");
  EXPECT_EQ(Recent(), MaintainedRows{});
  EXPECT_EQ(Lists().GetAreaType(), 2);
  EXPECT_EQ(Lists().GetMenuType(), -1);
  EXPECT_NE(Lists().GetAreaForm(), nullptr);
}

// A card that is full or read-only takes nothing: the favourite keeps its old name and place, the
// save screen goes on showing the old name, no question is asked, and once the card takes writes
// again the same name renames the same favourite. (The save used to delete the old favourite
// first, add the new one second and report success whatever the store answered.)
TEST_F(DefaultSkinListMaintenanceTest, AStoreThatTakesNothingKeepsTheFavouriteAndIsNotASave) {
  AddFavourites({MaintainedPlace("Home", "Bonn", 7.1), MaintainedPlace("Work", "K\xf6ln", 6.9)});
  OpenRenameOf(0);
  vfs_->FailAt(1, false);  // every write from the next one on
  TypeName("House");
  const bool failed = vfs_->Failed();
  vfs_->FailAt(0);
  EXPECT_TRUE(failed) << "the store tried to write";
  EXPECT_EQ(Favourites(), (MaintainedRows{"Home|Bonn", "Work|K\xf6ln"}));
  EXPECT_EQ(ShownText("SaveName"), "Home") << "not shown as stored";
  EXPECT_EQ(Lists().GetOverlayInfo().priority, 0) << "a name that is free is no question";
  EXPECT_EQ(Lists().GetAreaType(), 1);

  TypeName("House");
  EXPECT_EQ(Favourites(), (MaintainedRows{"House|Bonn", "Work|K\xf6ln"}));
  EXPECT_EQ(ShownText("SaveName"), "House");
}

}  // namespace
