// The map display settings: their defaults, what is read of the stored numbers, where they are
// written and to which map view they are applied.
#include "mapview/MapConfigStore.h"

#include <gtest/gtest.h>

#include "app/tests/support/MemorySettings.h"
#include "mapview/DayNightSwitch.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewState.h"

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

// Loading and saving apply the settings to an attached controller only: its rotation mode, the
// design of its state's day and night switch and the state's smart-centre flag.
TEST(MapConfigStoreTest, AppliesOnlyToAnAttachedControllerUntilItIsDetached) {
  MemorySettings settings;
  settings.numbers[{u"MapConfig", u"Rotate"}] = 17;
  settings.numbers[{u"MapConfig", u"Design"}] = 3;
  settings.numbers[{u"MapConfig", u"SmartCenter"}] = 0;
  MapConfigStore store(settings);
  EXPECT_EQ(store.GetRotation(), 5) << "before the first load";
  EXPECT_FALSE(store.IsSmartCenterOn());

  MapViewState state;
  DayNightSwitch dayNight(nullptr);
  state.SetDayNightSwitch(&dayNight);
  MapViewController controller(&state);
  const int rotationBefore = controller.GetRotationMode();
  store.Reload();
  EXPECT_EQ(controller.GetRotationMode(), rotationBefore) << "no controller attached: nothing applied";

  store.Attach(&controller);
  EXPECT_EQ(controller.GetRotationMode(), 17);
  EXPECT_EQ(dayNight.GetMode(), 3);
  EXPECT_FALSE(state.HasLookAhead());

  store.SetRotation(10);
  store.SetDesign(2);
  store.SetSmartCenter(true);
  store.Save();
  EXPECT_EQ(controller.GetRotationMode(), 10);
  EXPECT_EQ(dayNight.GetMode(), 2);
  EXPECT_TRUE(state.HasLookAhead());

  MapViewController other(&state);
  store.Detach(&other);
  EXPECT_EQ(store.GetController(), &controller) << "another controller leaves the attached one";
  store.SaveAndDetach();
  EXPECT_EQ(store.GetController(), nullptr);
  store.SetRotation(9);
  store.Save();
  EXPECT_EQ(controller.GetRotationMode(), 10) << "detached: saved, not applied";
  EXPECT_EQ((settings.numbers[{u"MapConfig", u"Rotate"}]), 9u);
}
