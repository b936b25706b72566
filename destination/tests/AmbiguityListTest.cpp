// The result list on the default skin at 320 x 240: candidates of the preferred fuel brands first
// under the two headers, the number of results, the bee-line distance of POIs found around the
// vehicle, the extra entry of a secondary request, the selection handed to the list model, and
// queued rebuilds that never reach an unloaded form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/PositionManager.h"
#include "destination/lists/AmbiguityListForm.h"
#include "destination/lists/DestinationListModel.h"
#include "destination/lists/PreferredPetrols.h"
#include "engine/GeoCoord.h"
#include "guidance/GuidanceInfo.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Png.h"
#include "platform/Text.h"
#include "programs/navigator/tests/support/ProgramRun.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "support/KeyboardFixture.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// A fuel station POI with a brand code as its one type range.
DestinationRecord AmbiguityPoi(const char* name, std::uint32_t brand, int searchType = 1) {
  DestinationRecord record;
  record.SetName(name);
  record.SetCity("Neubrandenburg");
  record.SetZip("17033");
  record.SetStreet("Demminer Stra\xdf" "e");
  record.poiSearchType = searchType;
  record.SetPoiTypeId(brand);
  record.latitude = 53.5575;
  record.longitude = 13.2615;
  record.geocodeType = 1;
  return record;
}

DestinationRecord AmbiguityAddress() {
  DestinationRecord record;
  record.SetCity("Neubrandenburg");
  record.SetZip("17034");
  record.SetStreet("Greifstra\xdf" "e");
  record.SetHouseNumber("12");
  record.latitude = 53.5638;
  record.longitude = 13.2626;
  record.geocodeType = 1;
  return record;
}

class AmbiguityListTest : public KeyboardFixture {
 protected:
  void SetUp() override {
    KeyboardFixture::SetUp();
    UseDefaultSkin();
    ASSERT_FALSE(HasFatalFailure());
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    guidance_.lock = nullptr;
    model_.SetGuidanceInfo(&guidance_);
  }
  void TearDown() override {
    Close();
    KeyboardFixture::TearDown();
    ce::SetModulePath(u"");
  }
  void Show(const std::vector<DestinationRecord>& results, int count = -1) {
    Close();
    model_.Clear();
    for (const DestinationRecord& record : results) model_.GetResults().AddCopy(record);
    form_ = std::make_unique<AmbiguityListForm>(&model_, &positions_);
    form_->SetSettings(&settings_);
    form_->SetResultCount(count);
    AreaRect rect;
    host_->GetMainAreaRect(rect);
    ASSERT_TRUE(host_->OpenForm(AmbiguityListForm::kFormName, form_.get(), &rect, form_.get(), nullptr, nullptr, 1));
    RunQueued();
  }
  void Close() {
    if (form_ != nullptr) {
      host_->CloseForm(AmbiguityListForm::kFormName, 0);
      form_.reset();
    }
  }
  // The rows as shown.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    ListBox* list = form_->GetList();
    for (int i = 0; list != nullptr && i < list->GetEntryCount(); ++i) {
      ListEntry* entry = list->GetEntry(i);
      rows.push_back(entry != nullptr && entry->text ? *entry->text : "");
    }
    return rows;
  }
  void Prefer(const char16_t* brands) { settings_.texts[{u"CommonSettings", u"PreferredPetrols"}] = brands; }

  GuidanceInfo guidance_;
  PositionManager positions_;
  DestinationListModel model_;
  std::unique_ptr<AmbiguityListForm> form_;
};

TEST_F(AmbiguityListTest, PreferredBrandsComeFirstUnderTheirHeaders) {
  Prefer(u"7002, 7004");
  const std::string preferred = "^F50^Preferred brands";
  const std::string other = "^F50^Other brands";
  struct Case {
    const char* what;
    std::vector<DestinationRecord> results;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"five POIs, two preferred",
       {AmbiguityPoi("Aral", 7001), AmbiguityPoi("Shell", 7002), AmbiguityPoi("Esso", 7003), AmbiguityPoi("Jet", 7004),
        AmbiguityPoi("Total", 7005)},
       {preferred, "Shell, 17033 Neubrandenburg, Demminer Stra\xdf" "e", "Jet, 17033 Neubrandenburg, Demminer Stra\xdf" "e",
        other, "Aral, 17033 Neubrandenburg, Demminer Stra\xdf" "e", "Esso, 17033 Neubrandenburg, Demminer Stra\xdf" "e",
        "Total, 17033 Neubrandenburg, Demminer Stra\xdf" "e"}},
      {"all preferred: no headers",
       {AmbiguityPoi("Shell", 7002), AmbiguityPoi("Jet", 7004)},
       {"Shell, 17033 Neubrandenburg, Demminer Stra\xdf" "e", "Jet, 17033 Neubrandenburg, Demminer Stra\xdf" "e"}},
      {"a preferred POI before an address",
       {AmbiguityPoi("Shell", 7002), AmbiguityAddress()},
       {preferred, "Shell, 17033 Neubrandenburg, Demminer Stra\xdf" "e", other,
        "17034 Neubrandenburg, Greifstra\xdf" "e 12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(c.results);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(model_.selectedIndex, 0);
    ASSERT_NE(model_.GetSelected(), nullptr);
    // With headers, the first one is selected: no destination is chosen yet.
    EXPECT_EQ(model_.GetSelected()->geocodeType == DestinationRecord::kNoCoordinates, c.rows[0] == preferred);
  }
  EXPECT_EQ(form_->GetPreferredBrands(), (std::vector<std::uint32_t>{7002, 7004}));

  // The skin text without "#": the property before the whole text.
  EXPECT_EQ(AmbiguityListForm::FormatHeaderText("Preferred", "^F50^", 256), "^F50^Preferred");
  EXPECT_EQ(AmbiguityListForm::FormatHeaderText("A#B", "x", 256), "AxB");
  EXPECT_EQ(AmbiguityListForm::FormatHeaderText("A#B", nullptr, 256), "A#B");
  EXPECT_EQ(AmbiguityListForm::FormatHeaderText(nullptr, "x", 256), "");
  EXPECT_EQ(AmbiguityListForm::FormatHeaderText("#abcdef", "x", 4), "xab");
}

// Every text of a row is a map name: under the Cyrillic page the letters it lacks are spelt out,
// as everywhere a map name is shown, never drawn as that page's letters.
TEST_F(AmbiguityListTest, UnderTheCyrillicPageTheNamesAreSpeltOut) {
  ASSERT_TRUE(ce::SetACP(ce::kCodePageCyrillic));
  DestinationRecord poi = AmbiguityPoi("B\xe4" "ckerei M\xfcller", 7001);
  poi.SetCity("Gro\xdf Nemerow");
  Show({poi});
  EXPECT_EQ(Rows(), std::vector<std::string>{"Baeckerei Mueller, 17033 Gross Nemerow, Demminer Strasse"});
  Close();
  ASSERT_TRUE(ce::SetACP(ce::kCodePageWesternEurope));
}

TEST_F(AmbiguityListTest, TheNumberOfResults) {
  const struct {
    int count;
    const char* shown;
  } cases[] = {{150, ">100 matches"}, {100, "100 matches"}, {1, "1 match"}, {0, "0 matches"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Show({AmbiguityAddress()}, c.count);
    ASSERT_NE(Find("NumberOfResults"), nullptr);
    EXPECT_STREQ(Find("NumberOfResults")->GetText(), c.shown);
  }
}

// Around the vehicle: no postcode; the distance only with a fix, below 10 with one decimal of the
// value itself (1.21 km is 1.2, not 1.3).
TEST_F(AmbiguityListTest, PoisAroundTheVehicleShowTheirDistanceOnlyWithAFix) {
  DestinationRecord station = AmbiguityPoi("Shell", 7002, DestinationRecord::kSearchNearVehicle);
  // 1.21 km north of the vehicle.
  const double vehicleLatitude = 53.5575;
  station.latitude = vehicleLatitude + 1.21 / 111.195;
  station.longitude = 13.2615;
  Show({station});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Shell, Neubrandenburg, Demminer Stra\xdf" "e"}));
  EXPECT_TRUE(form_->IsListening());

  guidance_.position.latitude = vehicleLatitude;
  guidance_.position.latitudeValid = 1;
  guidance_.position.longitude = 13.2615;
  guidance_.position.longitudeValid = 1;
  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  positions_.OnPosition(fix);
  RunQueued();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1.2 km: Shell, Neubrandenburg, Demminer Stra\xdf" "e"}));
}

// A result chosen among those around the vehicle stays chosen while fixes come in (a standing car
// sends one a second) and their distances are shown anew; new results start at the first again.
TEST_F(AmbiguityListTest, AResultChosenAroundTheVehicleStaysChosenAsFixesComeIn) {
  std::vector<DestinationRecord> stations;
  for (const char* name : {"Pitstop", "Aral", "Shell", "Jet"}) {
    stations.push_back(AmbiguityPoi(name, 7001, DestinationRecord::kSearchNearVehicle));
  }
  Show(stations);
  guidance_.position.latitude = 53.5575;
  guidance_.position.latitudeValid = 1;
  guidance_.position.longitude = 13.2615;
  guidance_.position.longitudeValid = 1;
  ListBox* list = form_->GetList();
  SkinMessage selection(SkinMessage::kSelection);
  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  for (int row : {2, 1, 3}) {
    SCOPED_TRACE(row);
    list->Select(row, true);
    form_->HandleMessage(list, &selection);
    for (int fixes = 0; fixes < 2; ++fixes) {
      positions_.OnPosition(fix);
      RunQueued();
    }
    EXPECT_EQ(list->GetSelected(), row);
    EXPECT_EQ(model_.selectedIndex, row);
    ASSERT_NE(model_.GetSelected(), nullptr);
    EXPECT_STREQ(model_.GetSelected()->GetName(), stations[static_cast<std::size_t>(row)].GetName());
  }
  form_->RequestRebuild(true);
  RunQueued();
  EXPECT_EQ(model_.selectedIndex, 0) << "a rebuild for new results";
}

// A search replaces the results, freeing the records the rows show, and only queues the list's
// rebuild; the new records may take the freed ones' places. A tap or a fix in between must not
// take a row for a record it no longer shows, and the rebuild shows and offers the new ones.
TEST_F(AmbiguityListTest, RowsOfReplacedResultsChooseNothingUntilTheirRebuild) {
  guidance_.position.latitude = 53.5575;
  guidance_.position.latitudeValid = 1;
  guidance_.position.longitude = 13.2615;
  guidance_.position.longitudeValid = 1;
  const auto around = [](std::initializer_list<const char*> names) {
    std::vector<DestinationRecord> records;
    for (const char* name : names) records.push_back(AmbiguityPoi(name, 7001, DestinationRecord::kSearchNearVehicle));
    return records;
  };
  const std::vector<DestinationRecord> first = around({"Pitstop", "Aral", "Shell", "Jet"});
  const std::vector<DestinationRecord> second = around({"Total", "Esso", "Agip", "Avia"});
  SkinMessage selection(SkinMessage::kSelection);
  PositionRecord fix;
  fix.fixStatus = PositionRecord::kValidFix;
  struct Case {
    const char* between;
    bool tap;  // else a fix
    int selectedIndex;
    const char* selected;
  };
  const Case cases[] = {
      {"a tap on the row that showed Aral", true, -1, "Aral"},
      {"a fix while Aral was chosen", false, 0, "Total"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    Show(first);
    ListBox* list = form_->GetList();
    list->Select(1, true);
    form_->HandleMessage(list, &selection);
    ASSERT_EQ(model_.selectedIndex, 1);
    DestinationList replacement;
    for (const DestinationRecord& record : second) replacement.AddCopy(record);
    model_.GetResults().AssignFrom(replacement);
    if (c.tap) {
      list->Select(1, true);
      form_->HandleMessage(list, &selection);
    } else {
      positions_.OnPosition(fix);
      RunQueued();
    }
    EXPECT_EQ(model_.selectedIndex, c.selectedIndex);
    ASSERT_NE(model_.GetSelected(), nullptr);
    EXPECT_STREQ(model_.GetSelected()->GetName(), c.selected);
    // The rebuild of the new results offers them.
    form_->RequestRebuild(true);
    RunQueued();
    ASSERT_EQ(Rows().size(), 4u);
    EXPECT_NE(Rows()[1].find("Esso, "), std::string::npos) << Rows()[1];
    list->Select(1, true);
    form_->HandleMessage(list, &selection);
    EXPECT_EQ(model_.selectedIndex, 1);
    EXPECT_STREQ(model_.GetSelected()->GetName(), "Esso");
  }
}

TEST_F(AmbiguityListTest, TheExtraEntryOfAnotherRequestIsNoDestination) {
  model_.alternativeAllowed = true;
  Show({AmbiguityAddress()});
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], "Other service for these results");
  ListBox* list = form_->GetList();
  list->Select(1, true);
  SkinMessage selection(SkinMessage::kSelection);
  form_->HandleMessage(list, &selection);
  EXPECT_EQ(model_.selectedIndex, -1);
  list->Select(0, true);
  form_->HandleMessage(list, &selection);
  EXPECT_EQ(model_.selectedIndex, 0);
  ASSERT_NE(model_.GetSelected(), nullptr);
  EXPECT_STREQ(model_.GetSelected()->GetStreet(), "Greifstra\xdf" "e");

  // The picture of the list with the extra entry.
  const fs::path kept = BesideTestProgram("ambiguity-list");
  fs::create_directories(kept);
  const std::string picture = "ambiguity-list-320x240.png";
  ASSERT_TRUE(ce::WriteScreenPng((kept / picture).string()));
  const fs::path golden = fs::path(VELOMAR_SOURCE_DIR) / "destination" / "tests" / "data" / picture;
  if (std::getenv("VELOMAR_UPDATE_GOLDEN") != nullptr) fs::copy_file(kept / picture, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(CheckShot(kept / picture, golden, ShotTolerance{}, fs::path(picture).stem().string()), "");
}

// A rebuild asked for and queued must not run once the form is gone, whether or not the form
// listened to positions.
TEST_F(AmbiguityListTest, QueuedRebuildsDieWithTheForm) {
  Show({AmbiguityAddress()});
  EXPECT_FALSE(form_->IsListening());
  form_->RequestRebuild(true);
  host_->CloseForm(AmbiguityListForm::kFormName, 0);
  form_.reset();
  RunQueued();
  SUCCEED() << "no call reached the deleted form";
  EXPECT_EQ(model_.listKind, 0);
}

TEST(PreferredPetrolsTest, CodesInTheSettingsOrder) {
  MemorySettings settings;
  EXPECT_TRUE(LoadPreferredPetrols(&settings).empty());
  EXPECT_TRUE(LoadPreferredPetrols(nullptr).empty());
  const struct {
    const char16_t* text;
    std::vector<std::uint32_t> codes;
  } cases[] = {
      {u"", {}},
      {u"12", {12}},
      {u"12,7,4294967295", {12, 7, 4294967295u}},
      {u"12,,x1,4294967296,3", {12, 3}},
  };
  for (const auto& c : cases) {
    settings.texts[{u"CommonSettings", u"PreferredPetrols"}] = c.text;
    EXPECT_EQ(LoadPreferredPetrols(&settings), c.codes);
  }
}

}  // namespace
