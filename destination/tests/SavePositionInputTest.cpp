/*
 * Checks how a name typed for the current position ends up in the favourites list, or is held back
 * from it. A rig wires the input to a recording list, a position and a clock, opens it with a mode
 * string and passes the confirmed text to AcceptText. The outcome is then read on two sides: mode,
 * text and record from the input, saved names, pending record and overlay from the list. An
 * overlay priority of 0 stands for no question asked.
 */
#include "destination/screens/SavePositionInput.h"

#include <gtest/gtest.h>

#include <string>

#include "support/RecordingListMaintenance.h"

namespace {

PositionRecord SavePositionFix(double latitude, double longitude, std::int32_t status) {
  PositionRecord record;
  record.latitude = latitude;
  record.longitude = longitude;
  record.fixStatus = status;
  return record;
}

CalendarTime SavePositionClock(int day, int month, int year, int hour, int minute) {
  CalendarTime time;
  time.day = static_cast<std::int16_t>(day);
  time.month = static_cast<std::int16_t>(month);
  time.year = static_cast<std::int16_t>(year);
  time.hour = static_cast<std::int16_t>(hour);
  time.minute = static_cast<std::int16_t>(minute);
  return time;
}

// The entry without a skin: opening reads the position and proposes the name; the text the user
// confirms arrives as accepted text.
struct SavePositionRig {
  SavePositionRig() {
    input.SetListMaintenance(&lists);
    // The source reads the rig's position at the time of the call, so a test may replace it up to
    // Open. It holds this, and the input holds the address of lists, so a rig must not be copied
    // or moved.
    input.SetPositionSource([this] { return position; });
    input.SetClock([] { return SavePositionClock(5, 3, 2007, 9, 5); });
    input.Init();
  }
  void Open(const char* spec) {
    // The mode comes first because it decides whether opening proposes a fresh name or keeps the
    // text already there.
    input.SetBlockMode(spec);
    input.OpenKeyboardArea(KeyboardRequest{}, AreaRect{});
  }

  PositionRecord position = SavePositionFix(53.55, 13.26, PositionRecord::kValidFix);
  // Declared before input, so it is destroyed after it and the input's pointer stays good for the
  // input's whole life.
  RecordingListMaintenance lists;
  SavePositionInput input;
};

}  // namespace

TEST(SavePositionInputTest, ProposesTheDateAndTimeAndStoresThePositionUnderTheConfirmedName) {
  SavePositionRig rig;
  rig.Open("AlphaBig,savePos,904");
  EXPECT_EQ(rig.input.GetMode(), SavePositionInput::kSavePosition);
  EXPECT_STREQ(rig.input.GetText(), "5.3.2007, 9:05");
  EXPECT_STREQ(rig.input.GetRecord().GetName(), "5.3.2007, 9:05");
  EXPECT_EQ(rig.input.GetRecord().geocodeType, 1);

  rig.input.AcceptText("Home");
  ASSERT_EQ(rig.lists.GetSavedNames().size(), 1u);
  EXPECT_EQ(rig.lists.GetSavedNames()[0], "Home");
  ASSERT_NE(rig.lists.GetPendingRecord(), nullptr);
  EXPECT_DOUBLE_EQ(rig.lists.GetPendingRecord()->latitude, 53.55);
  EXPECT_DOUBLE_EQ(rig.lists.GetPendingRecord()->longitude, 13.26);
  EXPECT_EQ(rig.lists.GetOverlayInfo().priority, 0);
}

TEST(SavePositionInputTest, ProposedNamesHaveTwoDigitMinutesOnly) {
  const struct {
    int day, month, year, hour, minute;
    const char* name;
  } cases[] = {
      {5, 3, 2007, 9, 5, "5.3.2007, 9:05"},
      {31, 12, 2026, 23, 59, "31.12.2026, 23:59"},
      {1, 1, 2000, 0, 0, "1.1.2000, 0:00"},
  };
  // Day, month and hour stay unpadded and only the minute is filled up: minute 5 gives "05", while
  // hour 0 gives "0".
  for (const auto& c : cases) {
    EXPECT_EQ(SavePositionInput::ProposedName(SavePositionClock(c.day, c.month, c.year, c.hour, c.minute)), c.name);
  }
}

TEST(SavePositionInputTest, RetryKeepsTheTextAndAnEmptyTextStoresNothing) {
  SavePositionRig rig;
  rig.Open("AlphaBig,savePos,904");
  rig.input.SetText("Office");
  // The clock moves on so that a retry proposing a new name would show "6.3.2007, 10:00" instead
  // of "Office".
  rig.input.SetClock([] { return SavePositionClock(6, 3, 2007, 10, 0); });
  rig.Open("AlphaBig,retrySavePos,904");
  EXPECT_EQ(rig.input.GetMode(), SavePositionInput::kRetry);
  EXPECT_STREQ(rig.input.GetText(), "Office");
  // Another word keeps the mode.
  rig.input.SetBlockMode("AlphaBig,other,904");
  EXPECT_EQ(rig.input.GetMode(), SavePositionInput::kRetry);

  rig.input.AcceptText("");
  EXPECT_TRUE(rig.lists.GetSavedNames().empty());
  EXPECT_EQ(rig.lists.GetOverlayInfo().priority, 0);
}

TEST(SavePositionInputTest, ATakenNameAsksToReplaceWithTheNameCutForTheQuestionAndTheRecord) {
  SavePositionRig rig;
  const std::string longName(130, 'x');
  // Saving the name once up front makes it taken, so AcceptText below meets a conflict.
  ASSERT_EQ(rig.lists.SaveWithName(longName.c_str(), false), ListMaintenanceAccess::SaveResult::kSaved);
  rig.Open("AlphaBig,savePos,904");
  rig.input.AcceptText(longName.c_str());
  EXPECT_EQ(rig.lists.GetSavedNames().size(), 1u);
  // The 130 characters exceed both limits: 127 are left in the pending name and 49 in the record.
  EXPECT_EQ(rig.lists.GetPendingName(), std::string(127, 'x'));
  ASSERT_NE(rig.lists.GetPendingRecord(), nullptr);
  EXPECT_EQ(std::string(rig.lists.GetPendingRecord()->GetName()), std::string(49, 'x'));
  EXPECT_EQ(rig.lists.GetOverlayInfo().priority, ListMaintenanceAccess::kOverwriteOverlay);
  EXPECT_EQ(rig.lists.GetMenuType(), ListMaintenanceAccess::kOverwriteMenu);
  EXPECT_EQ(rig.lists.GetAreaType(), ListMaintenanceAccess::kOverwriteArea);
}

TEST(SavePositionInputTest, WithoutAValidFixOrAListNothingIsStored) {
  SavePositionRig rig;
  // Replaced before Open, since opening is what reads the position.
  rig.position = SavePositionFix(0.0, 0.0, PositionRecord::kNoFix);
  rig.Open("AlphaBig,savePos,904");
  rig.input.AcceptText("Nowhere");
  EXPECT_TRUE(rig.lists.GetSavedNames().empty());
  EXPECT_EQ(rig.lists.GetPendingRecord(), nullptr);

  SavePositionRig unlisted;
  // The list is taken away after Init, so accepting a text has to cope with a null list and still
  // keep what was entered.
  unlisted.input.SetListMaintenance(nullptr);
  unlisted.Open("AlphaBig,savePos,904");
  unlisted.input.AcceptText("Home");
  EXPECT_EQ(unlisted.input.GetEnteredText(), "Home");
}

// A store that takes nothing (a full or read-only card) is no name taken: no question is asked.
TEST(SavePositionInputTest, AFavouriteNotWrittenAsksNoQuestion) {
  SavePositionRig rig;
  rig.lists.failWrites = true;
  rig.Open("AlphaBig,savePos,904");
  rig.input.AcceptText("Home");
  EXPECT_TRUE(rig.lists.GetSavedNames().empty());
  EXPECT_EQ(rig.lists.GetPendingName(), "");
  EXPECT_EQ(rig.lists.GetOverlayInfo().priority, 0);
  EXPECT_EQ(rig.lists.GetAreaType(), -1);
}
