// The POI input's controller on a category tree built here (top-level categories 1 and 2; under 1
// the categories 100 and 101 and two named by text, stored out of order; under 2 a group with two
// leaves), with a real settings store and the real alias tables: what it restores, the categories
// it keeps per search mode, their display order and the records it builds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/screen/tests/support/FakeEngine.h"
#include "app/screen/tests/support/ScreenFakes.h"
#include "destination/countries/CountryAliasTable.h"
#include "destination/countries/ProvinceAliasTable.h"
#include "destination/poi/PoiController.h"
#include "foundation/FileSystem.h"
#include "foundation/SettingsStore.h"
#include "mapview/PoiCategoryTree.h"
#include "mapview/PoiType.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "routing/DestinationRecord.h"

namespace {

// The tests write under this section and the controller must read the same one. A different name
// here would make the restore tests see only defaults.
constexpr char16_t kPoiControllerSection[] = u"DestinationSubsystem";
// Wide literals need each backslash doubled. SetUp creates this folder before the store is opened
// on it.
constexpr char16_t kPoiControllerSettingsFolder[] = u"\\Storage\\Velomar\\Settings\\Navigation\\";

// Converts to the narrow encoding so that gtest can compare and print the text. A null narrow
// pointer becomes "", because building a std::string from null is undefined.
std::string PoiControllerNarrow(const String& text) {
  const String narrow(kEncodingNarrow, text);
  return narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "";
}

// Answers skin texts from a map the tests edit between rounds. An absent number gives null and a
// stored "" gives an empty text, so the two cases can be told apart. The returned pointer lasts
// only until that entry is changed or erased.
class PoiControllerTextHost : public RecordingHost {
 public:
  explicit PoiControllerTextHost(Log& log) : RecordingHost(log) {}
  const char* GetSkinText(int number) override {
    auto it = texts.find(number);
    return it == texts.end() ? nullptr : it->second.c_str();
  }
  std::map<int, std::string> texts;
};

// Builds a category path as it is stored: four bytes a value, first the id of the top-level
// category, then a zero-based child position for each level below. {2, 0, 0} is category 2, its
// first child "health", and that one's first child "pharmacy".
ByteBlob Path(std::initializer_list<std::int32_t> values) {
  ByteBlob blob;
  for (std::int32_t value : values) blob.AppendInt32(value);
  return blob;
}

class PoiControllerTest : public ::testing::Test {
 protected:
  // The order matters: the module path and the folder have to be there before the store is made on
  // them. The tree needs neither, but must be built before Make() hands it out.
  void SetUp() override {
    ce::SetModulePath(u"\\Storage\\Velomar\\Velomar.exe");
    FileSystem().CreatePath(String(kPoiControllerSettingsFolder));
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(kPoiControllerSettingsFolder), nullptr);
    BuildTree();
  }
  // Releases the store while the module path it was made under is still set, then clears the path
  // so that it doesn't leak into the next test.
  void TearDown() override {
    store_.reset();
    ce::SetModulePath(u"");
  }

  // A leaf category named by a text, searching one POI type whose codes are [code, code + 9].
  PoiCategoryNode* Leaf(PoiCategoryNode* parent, std::int32_t id, const char* text, std::uint32_t code) {
    // The one id serves as the category's id, as the id of its POI type and, through Name, as the
    // base of its text number. It must therefore be unique among the leaves.
    PoiCategoryNode* node = parent->AddChild(id);
    Name(id, text);
    auto type = std::make_unique<PoiType>();
    type->SetId(id);
    // The range includes both ends: code 500 gives 500 to 509. Id and range are set before the
    // type is moved into the table, as the pointer is empty afterwards.
    type->AddRange(PoiTypeRange::Of(code, code + 9));
    tree_.GetTypeTable().AddType(std::move(type));
    node->AddTypeId(id);
    return node;
  }
  // The text number is 52000 plus the id, so category 6 reads text 52006. Tests that rename or
  // unname a category edit host_.texts under that number.
  void Name(std::int32_t id, const char* text) {
    tree_.SetCategoryItem(id, std::make_unique<PoiCategoryItem>(0, 52000 + id));
    host_.texts[52000 + id] = text;
  }
  // The order of the AddChild calls is part of the fixture. Stored paths count children by
  // position, and the sorting tests rely on 101 being stored before 100. Inserting a child in
  // front of another changes what both expect.
  void BuildTree() {
    byName_ = tree_.RootOf(1);
    zoo_ = Leaf(byName_, 5, "5#Zoo", 500);
    crossing_ = Leaf(byName_, 101, "Crossing", 1010);
    bank_ = Leaf(byName_, 6, "6#bank", 600);
    centre_ = Leaf(byName_, 100, "City centre", 1000);
    // A category without POI types of its own or below it.
    empty_ = byName_->AddChild(7);
    Name(7, "7#Empty");
    around_ = tree_.RootOf(2);
    health_ = around_->AddChild(20);
    Name(20, "20#Health");
    pharmacy_ = Leaf(health_, 21, "21#Pharmacy", 2100);
    doctor_ = Leaf(health_, 22, "22#Doctor", 2200);
  }

  // Returns a new controller that holds plain pointers to the fixture's members, so it must not
  // outlive the test. Everything is wired before Bind, which reads the store and the skin texts;
  // settings a test wants restored have to be written before this call. With bind false nothing is
  // restored.
  std::unique_ptr<PoiController> Make(bool bind = true) {
    auto controller = std::make_unique<PoiController>();
    controller->SetSkinHost(&host_);
    controller->SetEngine(&engine_);
    controller->SetCountryAliasTable(&countries_);
    controller->SetProvinceAliasTable(&provinces_);
    controller->SetSettingsStore(store_.get());
    controller->SetPoiConfiguration(&tree_);
    if (bind) controller->Bind();
    return controller;
  }
  // A node of the tree by its member's name; null for none.
  PoiCategoryNode* Node(const char* name) const {
    // Null stands for "no category" in the case tables. A misspelt name makes at() throw, which
    // fails the test instead of passing for null.
    if (name == nullptr) return nullptr;
    const std::map<std::string, PoiCategoryNode*> nodes = {
        {"byName", byName_}, {"zoo", zoo_},       {"crossing", crossing_}, {"bank", bank_},     {"centre", centre_},
        {"empty", empty_},   {"around", around_}, {"health", health_},     {"pharmacy", pharmacy_}, {"doctor", doctor_}};
    return nodes.at(name);
  }
  // The assertion returns from this helper only: a failed write is recorded, but the calling test
  // runs on.
  void SetText(const char16_t* name, const char* text) {
    ASSERT_TRUE(store_->WriteString(String(kPoiControllerSection), String(name), String(kEncodingWide, text)));
  }
  void SetBinary(const char16_t* name, const ByteBlob& blob) {
    ASSERT_TRUE(store_->WriteBinary(String(kPoiControllerSection), String(name), blob.Data(), static_cast<std::uint32_t>(blob.Length())));
  }

  // Members are destroyed in reverse order, so the device root outlives the store and the
  // controllers' collaborators. log_ has to stand before host_, which is constructed from it.
  ce::TestDeviceRoot root_;
  std::unique_ptr<SettingsStore> store_;
  Log log_;
  PoiControllerTextHost host_{log_};
  FakeEngine engine_;
  CountryAliasTable countries_;
  ProvinceAliasTable provinces_;
  PoiCategoryTree tree_;
  PoiCategoryNode* byName_ = nullptr;
  PoiCategoryNode* zoo_ = nullptr;
  PoiCategoryNode* crossing_ = nullptr;
  PoiCategoryNode* bank_ = nullptr;
  PoiCategoryNode* centre_ = nullptr;
  PoiCategoryNode* empty_ = nullptr;
  PoiCategoryNode* around_ = nullptr;
  PoiCategoryNode* health_ = nullptr;
  PoiCategoryNode* pharmacy_ = nullptr;
  PoiCategoryNode* doctor_ = nullptr;
};

TEST_F(PoiControllerTest, BindTakesTheStoredCountryElseNamesText995) {
  struct Case {
    const char* what;
    const char* stored;
    const char* text995;
    std::string country;
  };
  // The first case sets both sources, so it shows that the stored country wins over text 995. The
  // second takes its expected name from the alias table instead of spelling it out.
  const Case cases[] = {
      {"a stored country", "Z", "49", "Z"},
      {"text 995 names the country", nullptr, "49", PoiControllerNarrow(countries_.GetCountryName(49))},
      {"no text 995", nullptr, nullptr, ""},
      {"an empty text 995", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Store and texts live through all rounds, so each round first removes what the one before it
    // left behind.
    store_->DeleteValue(String(kPoiControllerSection), String(u"POICountry"));
    if (c.stored) SetText(u"POICountry", c.stored);
    host_.texts.erase(995);
    if (c.text995) host_.texts[995] = c.text995;
    EXPECT_EQ(PoiControllerNarrow(Make()->poiCountry), c.country);
  }
}

TEST_F(PoiControllerTest, BindReadsTheTextsAndTheRadiusAndLoadPoiNameReadsTheNameAgain) {
  SetText(u"POIName", "Marien-Apotheke");
  SetText(u"POIAreaCode", "17033");
  SetText(u"POICity", "Neubrandenburg");
  SetText(u"POISuburb", "Mitte");
  SetText(u"POIRegion", "MV");
  ASSERT_TRUE(store_->WriteDword(String(kPoiControllerSection), String(u"POIAreaRadius"), 50));
  auto controller = Make();
  EXPECT_EQ(PoiControllerNarrow(controller->poiName), "Marien-Apotheke");
  EXPECT_EQ(PoiControllerNarrow(controller->poiAreaCode), "17033");
  EXPECT_EQ(PoiControllerNarrow(controller->poiCity), "Neubrandenburg");
  EXPECT_EQ(PoiControllerNarrow(controller->poiSuburb), "Mitte");
  EXPECT_EQ(PoiControllerNarrow(controller->poiRegion), "MV");
  EXPECT_EQ(controller->radius, 50);

  // The name changes in the store after Bind, so the controller can only know the new one by
  // reading it again.
  SetText(u"POIName", "Linden-Apotheke");
  controller->LoadPoiName();
  EXPECT_EQ(PoiControllerNarrow(controller->poiName), "Linden-Apotheke");

  // Never chosen: no radius at all.
  store_->DeleteValue(String(kPoiControllerSection), String(u"POIAreaRadius"));
  EXPECT_EQ(Make()->radius, 0);
}

TEST_F(PoiControllerTest, TheAroundCategoryComesFromItsStoredPathWhileThatLiesUnderCategory2) {
  struct Case {
    const char* what;
    std::optional<ByteBlob> stored;
    const char* expected;
  };
  // Eight values make 32 bytes; the ninth, appended below, brings the blob to 36.
  ByteBlob tooLong = Path({2, 0, 1, 0, 0, 0, 0, 0});
  tooLong.AppendInt32(0);  // 36 bytes: reported by its size, never copied
  ByteBlob oddLength;
  // Seven of the eight bytes: the second value is cut short, so the path is refused as a whole and
  // not resolved as far as category 2's first child.
  oddLength.Assign(Path({2, 0}).Data(), 7);
  const Case cases[] = {
      {"nothing stored", std::nullopt, "around"},
      {"the pharmacy", Path({2, 0, 0}), "pharmacy"},
      {"the group", Path({2, 0}), "health"},
      {"a path that no longer resolves", Path({2, 4}), "around"},
      {"a path under category 1", Path({1, 0}), "around"},
      {"a path of 36 bytes", tooLong, "around"},
      {"a path not of whole numbers", oddLength, "around"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store_->DeleteValue(String(kPoiControllerSection), String(u"POIAmbitCategory"));
    if (c.stored) SetBinary(u"POIAmbitCategory", *c.stored);
    auto controller = Make();
    controller->SetMode(PoiInputState::kAround);
    EXPECT_EQ(controller->GetCurrentCategory(), Node(c.expected));
    // The fallback is also kept as the mode's category, not just returned by the getter.
    EXPECT_EQ(controller->aroundCategory, Node(c.expected));
  }
}

TEST_F(PoiControllerTest, TheByNameCategoryIsNeverRestoredAndAForeignOneGivesWay) {
  // This path would resolve to "zoo", the first child of category 1. Getting the top-level
  // category instead proves that the stored value was not used.
  SetBinary(u"POINameCategory", Path({1, 0}));
  auto controller = Make();
  controller->SetMode(PoiInputState::kByName);
  EXPECT_EQ(controller->GetCurrentCategory(), byName_);

  controller->SetCategory(bank_);
  EXPECT_EQ(controller->GetCurrentCategory(), bank_);
  // A category of the other mode's tree is not one of this mode's.
  controller->SetCategory(pharmacy_);
  // The refused category doesn't bring back "bank": the mode falls back to its top-level category.
  EXPECT_EQ(controller->GetCurrentCategory(), byName_);
}

TEST_F(PoiControllerTest, ModesKeepTheirOwnCategoryAndTheStartScreenKeepsTheLastMode) {
  auto controller = Make();
  EXPECT_EQ(controller->GetCurrentCategory(), nullptr);  // no mode yet
  controller->SetCategory(bank_);                        // nothing to keep it for
  EXPECT_EQ(controller->byNameCategory, nullptr);

  controller->SetMode(PoiInputState::kByName);
  controller->SetCategory(zoo_);
  // Null does not clear the choice; "zoo" is still there when the mode comes back at the end.
  controller->SetCategory(nullptr);
  controller->SetMode(PoiInputState::kAround);
  controller->SetCategory(doctor_);
  controller->SetMode(PoiController::kStartScreen);
  // The requested mode and the category mode part here: the first drops to 0, the second stays on
  // the last real mode, and the category follows the second.
  EXPECT_EQ(controller->requestedMode, 0);
  EXPECT_EQ(controller->GetCategoryMode(), PoiInputState::kAround);
  EXPECT_EQ(controller->GetCurrentCategory(), doctor_);
  controller->SetMode(PoiInputState::kByName);
  EXPECT_EQ(controller->GetCurrentCategory(), zoo_);

  // Without a configuration there is no category at all.
  auto bare = Make(false);
  bare->SetPoiConfiguration(nullptr);
  bare->SetMode(PoiInputState::kAround);
  EXPECT_EQ(bare->GetCurrentCategory(), nullptr);
}

// Behind the hash the keys are "bank", "Empty" and "Zoo", giving 6, 7, 5. By plain character codes
// the small "b" would come last, so the order also shows that case is ignored.
TEST_F(PoiControllerTest, ChildrenComeAs100Then101ThenByTheTextBehindTheHash) {
  auto controller = Make();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::int32_t> order;
  };
  // The changes add up, as the texts are not reset between cases: in the third case 100 and 101
  // are still unnamed. Their keys are then equally empty, and they keep their stored order, 101
  // before 100.
  const Case cases[] = {
      {"the tree as built", [] {}, {100, 101, 6, 7, 5}},
      // Unnamed, 100 and 101 lose their place and sort as the empty text.
      {"100 and 101 without texts",
       [this] {
         host_.texts.erase(52100);
         host_.texts.erase(52101);
       },
       {101, 100, 6, 7, 5}},
      // Without "#" the whole text is the key: "Wildlife" sorts between "Empty" and "Zoo".
      {"a key without a hash", [this] { host_.texts[52006] = "Wildlife"; }, {101, 100, 7, 6, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    std::vector<std::int32_t> ids;
    for (const PoiCategoryNode* node : controller->GetSortedChildren(byName_)) ids.push_back(node->GetId());
    EXPECT_EQ(ids, c.order);
  }
  EXPECT_TRUE(controller->GetSortedChildren(nullptr).empty());
  EXPECT_TRUE(controller->GetSortedChildren(pharmacy_).empty());
}

TEST_F(PoiControllerTest, TwoCategoriesOfTheSameHeadIdKeepTheirStoredOrder) {
  // Both children with id 100 share the text BuildTree gave that id, "City centre". "Aaa" would
  // sort before it, so finding it last shows that the head place goes before the alphabet.
  PoiCategoryNode* parent = byName_->AddChild(8);
  PoiCategoryNode* first = parent->AddChild(100);
  parent->AddChild(9);
  Name(9, "9#Aaa");
  PoiCategoryNode* second = parent->AddChild(100);
  auto controller = Make();
  const auto sorted = controller->GetSortedChildren(parent);
  // Stops the test here if the size is wrong, since indexing past the end below would be
  // undefined.
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0], first);
  EXPECT_EQ(sorted[1], second);
  EXPECT_EQ(sorted[2]->GetId(), 9);
}

TEST_F(PoiControllerTest, BuildDestinationFillsTheRecordOfTheMode) {
  // The name comes from the table, so the cases check the way back from name to code 27. The
  // string must outlive the cases, which keep its c_str().
  const std::string southAfrica = PoiControllerNarrow(countries_.GetCountryName(27));
  ASSERT_FALSE(southAfrica.empty());
  struct Case {
    const char* what;
    std::int32_t mode;
    const char* category;
    const char* country;
    const char* region;
    bool result;
    std::int32_t searchType;
    std::vector<PoiTypeRange> ranges;
    const char* name;
    int countryCode;
    int regionCode;
    const char* regionName;
    int distance;
    // Only the last case overrides this typed name, with an empty one.
    const char16_t* typed = u"Apotheke";
  };
  PoiTypeRangeList all;
  // Gathers the ranges of all leaves below category 1 in the tree's own order, because the
  // comparison with the record's ranges depends on order.
  byName_->CollectTypeRanges(all);
  // An unknown region gives code -1 and an empty region name, while the country's code stays. An
  // unknown country takes the region with it: "Free State" is found under 27 but not under
  // "Atlantis". The result is true even for the emptied record, so it doesn't tell whether there
  // is anything to search.
  const Case cases[] = {
      {"start screen", 0, "bank", southAfrica.c_str(), "Free State", false, 0, {}, "old", 7, 3, "", 5},
      {"by name with region", 1, "bank", southAfrica.c_str(), "Free State", true, 1,
       {PoiTypeRange::Of(600, 609)}, "Apotheke", 27, 6, "FS", 5},
      {"by name, region the table lacks", 1, "bank", southAfrica.c_str(), "Bayern", true, 1,
       {PoiTypeRange::Of(600, 609)}, "Apotheke", 27, -1, "", 5},
      {"by name, unknown country", 1, "bank", "Atlantis", "Free State", true, 1,
       {PoiTypeRange::Of(600, 609)}, "Apotheke", -1, -1, "", 5},
      // A category without POI types: a name is looked for under every by-name category; without
      // a name there is nothing to search, and the record is emptied.
      {"by name without types", 1, "empty", southAfrica.c_str(), "", true, 1, all.Ranges(), "Apotheke", 27, -1, "",
       5},
      {"by name without types or name", 1, "empty", southAfrica.c_str(), "", true,
       DestinationRecord().poiSearchType, {}, "", -1, -1, "", 0, u""},
      {"around a group", 2, "health", "", "", true, 2,
       {PoiTypeRange::Of(2100, 2109), PoiTypeRange::Of(2200, 2209)}, "old", 7, 3, "", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto controller = Make();
    controller->poiName = String(c.typed);
    controller->poiCity = String(u"Neubrandenburg");
    controller->poiAreaCode = String(u"17033");
    controller->poiSuburb = String(u"Mitte");
    controller->poiCountry = String(kEncodingWide, c.country);
    controller->poiRegion = String(kEncodingWide, c.region);
    controller->radius = 10;
    // A category is only kept while a mode is set, so the start screen case first goes through
    // mode 1 to choose "bank" and then returns to 0. It is refused although a category is chosen.
    controller->SetMode(c.mode == 0 ? 1 : c.mode);
    controller->SetCategory(Node(c.category));
    controller->SetMode(c.mode);
    DestinationRecord record;
    // These old values show which fields a mode leaves alone. By name, the distance stays 5;
    // around, the name, country and region stay and the distance becomes the controller's radius,
    // 10.
    record.SetName("old");
    record.countryCode = 7;
    record.regionCode = 3;
    record.poiDistance = 5;
    EXPECT_EQ(controller->BuildDestination(record), c.result);
    EXPECT_EQ(record.poiSearchType, c.searchType);
    EXPECT_EQ(record.GetPoiTypeRanges().Ranges(), c.ranges);
    EXPECT_STREQ(record.GetName(), c.name);
    EXPECT_EQ(record.countryCode, c.countryCode);
    EXPECT_EQ(record.regionCode, c.regionCode);
    EXPECT_STREQ(record.GetRegionCodeData(), c.regionName);
    EXPECT_EQ(record.poiDistance, c.distance);
    // The emptied record is left out by its lack of ranges; it carries no address to compare.
    if (c.mode == 1 && !c.ranges.empty()) {
      EXPECT_STREQ(record.GetCity(), "Neubrandenburg");
      EXPECT_STREQ(record.GetZip(), "17033");
      EXPECT_STREQ(record.GetSuburb(), "Mitte");
    }
  }
}

TEST_F(PoiControllerTest, FillPoiByNameRequestTurnsTheDestinationIntoANameSearchOnlyWithTypes) {
  struct Case {
    const char* what;
    const char* category;
    bool filled;
  };
  // "empty" is refused here although a name is typed, whereas BuildDestination widens the same
  // search to every by-name category. No chosen category is refused too, although the mode's
  // current category would fall back to the top-level one.
  const Case cases[] = {
      {"a category with types", "zoo", true},
      {"a category without types", "empty", false},
      {"no category", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto controller = Make();
    controller->poiName = String(u"Tierpark");
    controller->SetMode(PoiInputState::kByName);
    controller->SetCategory(Node(c.category));
    DestinationRecord record;
    // Every field the request may reset starts with a telling value, so a field left over from the
    // address would show.
    record.SetName("Friedrich-Engels-Ring 1");
    record.SetStreet("Friedrich-Engels-Ring");
    record.SetHouseNumber("1");
    record.SetZip("17033");
    record.SetCity("Neubrandenburg");
    record.countryCode = 49;
    record.latitude = 53.55;
    record.longitude = 13.26;
    record.geocodeType = 1;
    record.origin = 4;
    EXPECT_EQ(controller->FillPoiByNameRequest(record), c.filled);
    // City and country survive in every case: they are what still places the name search once
    // street, house number, zip and position are gone.
    EXPECT_STREQ(record.GetCity(), "Neubrandenburg");
    EXPECT_EQ(record.countryCode, 49);
    if (c.filled) {
      EXPECT_EQ(record.poiSearchType, 1);
      // The range Leaf gave "zoo", starting at code 500.
      EXPECT_EQ(record.GetPoiTypeRanges().Ranges(), std::vector<PoiTypeRange>{PoiTypeRange::Of(500, 509)});
      EXPECT_STREQ(record.GetName(), "Tierpark");
      EXPECT_STREQ(record.GetStreet(), "");
      EXPECT_STREQ(record.GetHouseNumber(), "");
      EXPECT_STREQ(record.GetZip(), "");
      EXPECT_EQ(record.latitude, 0.0);
      EXPECT_EQ(record.longitude, 0.0);
      EXPECT_EQ(record.geocodeType, 255);
      EXPECT_EQ(record.origin, 255);
    } else {
      // A refused request must leave the record as it was, with no field half converted, so that
      // the caller still has its address.
      EXPECT_STREQ(record.GetName(), "Friedrich-Engels-Ring 1");
      EXPECT_STREQ(record.GetStreet(), "Friedrich-Engels-Ring");
      EXPECT_EQ(record.geocodeType, 1);
      EXPECT_EQ(record.origin, 4);
      EXPECT_EQ(record.GetPoiTypeRanges().GetSize(), 0);
    }
  }
}

}  // namespace
