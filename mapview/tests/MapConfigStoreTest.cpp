// The map display settings: their defaults, what is read of the stored numbers and where they are
// written.
#include "mapview/MapConfigStore.h"

#include <gtest/gtest.h>

#include "app/tests/support/MemorySettings.h"

TEST(MapConfigStoreTest, ReadsDefaultsAndStoredValuesAndWritesThemBack) {
  MemorySettings settings;
  MapConfigStore store(settings);
  store.Reload();
  EXPECT_EQ(store.GetRotation(), 9);
  EXPECT_EQ(store.GetDesign(), 1);
  EXPECT_TRUE(store.IsSmartCenterOn());
  EXPECT_TRUE(store.IsPowerSaveOn());

  settings.numbers[{u"MapConfig", u"Rotate"}] = 17;
  settings.numbers[{u"MapConfig", u"Design"}] = 0x103;  // the low byte: night
  settings.numbers[{u"MapConfig", u"SmartCenter"}] = 0x100;
  settings.numbers[{u"CommonSettings", u"PowerSave"}] = 0;
  store.Reload();
  EXPECT_EQ(store.GetRotation(), 17);
  EXPECT_EQ(store.GetDesign(), 3);
  EXPECT_FALSE(store.IsSmartCenterOn());
  EXPECT_FALSE(store.IsPowerSaveOn());

  store.SetRotation(5);
  store.SetPowerSave(true);
  store.SaveAndDetach();
  EXPECT_EQ((settings.numbers[{u"MapConfig", u"Rotate"}]), 5u);
  EXPECT_EQ((settings.numbers[{u"MapConfig", u"Design"}]), 3u);
  EXPECT_EQ((settings.numbers[{u"CommonSettings", u"PowerSave"}]), 1u);
}
