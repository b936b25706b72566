/*
 * Sends the value and text calls of FileSystemAdapter through SettingsStoreAccess into a real
 * SettingsStore on a temporary device root. The adapter's side uses narrow strings and the store
 * wide ones, so the tests also cover the conversion both ways. The fixture sets the module path
 * and creates the directories before it opens the store.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/FileSystemAdapter.h"
#include "app/SettingsStoreAccess.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"

namespace {

class SettingsStoreAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::SetModulePath(u"\\Storage\\Velomar\\Velomar.exe");
    ce::CreateDirectory(u"\\Storage", nullptr);
    ce::CreateDirectory(u"\\Storage\\Velomar", nullptr);
    store = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Storage\\Velomar\\"), nullptr);
  }
  void TearDown() override {
    // The store closes first, while the module path and the device root it was opened with are
    // still in place.
    store.reset();
    ce::SetModulePath(u"");
  }
  ce::TestDeviceRoot root;
  std::unique_ptr<SettingsStore> store;
};

TEST_F(SettingsStoreAccessTest, StorageSectionsGoThroughTheStore) {
  SettingsStoreAccess access(store.get());
  FileSystemAdapter entry(&access);
  entry.SetSection(u"Wendra_ZAMServiceAgent");

  std::uint32_t value = 0;
  EXPECT_FALSE(entry.ReadValue("DestCountryCode", value, 0xFFFFFFFFu));
  // A failed read still writes the default into the output.
  EXPECT_EQ(value, 0xFFFFFFFFu);
  ASSERT_TRUE(entry.WriteValue("DestCountryCode", 49));
  EXPECT_TRUE(entry.ReadValue("DestCountryCode", value, 0));
  EXPECT_EQ(value, 49u);
  std::uint32_t direct = 0;
  // Reads past the adapter, to show that the value lies in the store itself under the same section
  // and name.
  EXPECT_TRUE(store->ReadDword(String(u"Wendra_ZAMServiceAgent"), String(u"DestCountryCode"), direct, 0));
  EXPECT_EQ(direct, 49u);

  // The store holds texts of up to 1023 characters; a house number field holds 8 bytes.
  const std::string longText(1023, '7');
  ASSERT_TRUE(entry.WriteText("DestHouseNo", longText.c_str()));
  char field[16];
  // The fill shows an overrun: a size of 8 allows 7 digits and the terminator in field[0] to
  // field[7], so field[8] must still be '#'.
  std::memset(field, '#', sizeof field);
  EXPECT_TRUE(entry.ReadText("DestHouseNo", field, 8, ""));
  EXPECT_STREQ(field, "7777777");
  EXPECT_EQ(field[8], '#');
  char city[51];
  EXPECT_FALSE(entry.ReadText("DestCity", city, sizeof city, "Berlin"));
  EXPECT_STREQ(city, "Berlin");
  // The letter is the single byte 0xFC, which has to come back unchanged after widening and
  // narrowing. The escape ends at the n, as that is no hex digit.
  ASSERT_TRUE(entry.WriteText("DestCity", "M\xFCnchen"));  // ANSI text survives the wide store
  EXPECT_TRUE(entry.ReadText("DestCity", city, sizeof city, ""));
  EXPECT_STREQ(city, "M\xFCnchen");

  // Entries without a section: the store refuses, the defaults come back.
  FileSystemAdapter noSection(&access);
  EXPECT_FALSE(noSection.WriteValue("x", 1));
  EXPECT_FALSE(noSection.ReadValue("x", value, 5));
  EXPECT_EQ(value, 5u);
  // The buffer still holds the city read above, so the default really has to be copied over it.
  EXPECT_FALSE(noSection.ReadText("x", city, sizeof city, "dflt"));
  EXPECT_STREQ(city, "dflt");
}

}  // namespace
