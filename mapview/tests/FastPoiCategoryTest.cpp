// The quick search's POI category: a stored path names its node again; without one the proximity
// search's fuel group (id 55), else its last group; nothing without groups, for a path that names
// no node, or without a navigation component, engine host or POI categories.
#include "mapview/FastPoiCategory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "app/frame/AppComponents.h"
#include "foundation/SettingsStore.h"
#include "mapview/PoiCategoryTree.h"
#include "platform/TestDeviceRoot.h"
#include "support/PoiCategoryHost.h"

namespace {

class FastPoiCategoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(device_.HostFolder() + "/Settings");
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Settings\\"), nullptr);
    host_.SetMapCatalogues(&catalogues_);
    navigation_.host = &host_;
  }
  // The proximity search with groups of these ids.
  PoiCategoryNode* Groups(std::initializer_list<std::int32_t> ids) {
    PoiCategoryNode* root = catalogues_.tree.RootOf(PoiCategoryTree::kProximitySearch);
    for (const std::int32_t id : ids) root->AddChild(id)->AddChild(id * 10);
    return root;
  }
  PoiCategoryNode* Get() { return GetFastPoiAmbitSearchCategory(&navigation_, store_.get()); }
  void Store(const void* bytes, std::uint32_t size) {
    store_->WriteBinary(String(u"CommonSettings"), String(u"FastPoiAmbitSearchCategory"), bytes, size);
  }

  ce::TestDeviceRoot device_;
  std::unique_ptr<SettingsStore> store_;
  PoiTreeCatalogues catalogues_;
  NavEngineHost host_{nullptr, u"\\Settings\\Velomar.reg", u"\\Settings\\"};
  PoiHostNavigation navigation_;
};

TEST_F(FastPoiCategoryTest, WithoutAStoredPathTheFuelGroupOrElseTheLastGroup) {
  EXPECT_EQ(Get(), nullptr) << "no proximity search";
  PoiCategoryNode* root = Groups({});
  EXPECT_EQ(Get(), nullptr) << "no groups";
  Groups({10, 55, 20});
  ASSERT_NE(Get(), nullptr);
  EXPECT_EQ(Get(), root->GetChild(1));
  catalogues_.tree.Clear();
  root = Groups({10, 20});
  EXPECT_EQ(Get(), root->GetChild(1));
}

TEST_F(FastPoiCategoryTest, AStoredPathRoundTripsAndAnUnknownOneNamesNothing) {
  PoiCategoryNode* root = Groups({10, 55, 20});
  PoiCategoryNode* chosen = root->GetChild(2)->GetChild(0);
  EXPECT_FALSE(SaveFastPoiAmbitSearchCategory(nullptr, store_.get()));
  EXPECT_EQ(Get(), root->GetChild(1));
  ASSERT_TRUE(SaveFastPoiAmbitSearchCategory(chosen, store_.get()));
  EXPECT_EQ(Get(), chosen);
  // The tree changed under the stored path: nothing, not the default.
  catalogues_.tree.Clear();
  Groups({10});
  EXPECT_EQ(Get(), nullptr);
  const std::uint8_t odd[6] = {2, 0, 0, 0, 0, 0};
  Store(odd, sizeof odd);
  EXPECT_EQ(Get(), nullptr) << "a malformed path";
}

TEST_F(FastPoiCategoryTest, NothingWithoutTheEngineHostOrItsCategories) {
  Groups({55});
  EXPECT_EQ(GetFastPoiAmbitSearchCategory(nullptr, store_.get()), nullptr);
  navigation_.host = nullptr;
  EXPECT_EQ(Get(), nullptr);
  navigation_.host = &host_;
  host_.SetMapCatalogues(nullptr);
  EXPECT_EQ(Get(), nullptr);
}

}  // namespace
