// The snapshot's texts, lanes, names, totals, notice slot and route request status slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"
#include "support/SnapshotTestSupport.h"

// Each test puts a fresh GuidanceInfo through its setters, then reads back the stored value and,
// where the setter has one, its change flag. Most tests write without an update bracket, so flags
// can be read straight from info.changes; the test with a listener opens a bracket, because that
// is what delivers a change set. Tables hold the variants of a rule and SCOPED_TRACE names the
// failing row. Tests that ask for a route request status give the snapshot a lock first. The last
// two tests cover RouteRequestStatus and MapFileInfoList on their own: independent copies and a
// capped size.
TEST(GuidanceInfoFields, StartsInTheNoRouteState) {
  GuidanceInfo info;
  EXPECT_EQ(info.changes, GuidanceChangeSet());
  // Slot 0 is a real status slot, so zero cannot mean that none is selected; 255 lies outside the
  // slots 0 to 7.
  EXPECT_EQ(info.changes.selectedStatusSlot, 255);
  // Room for ten lanes exists before any list arrives. laneCount, not lanes.size(), says how many
  // entries count.
  EXPECT_EQ(info.lanes.size(), 10u);
  EXPECT_EQ(info.laneCount, 0);
  EXPECT_EQ(info.GetNotice(), nullptr);
  EXPECT_EQ(info.GetCurrentRoadName(), nullptr);
  EXPECT_EQ(info.targetDirection, 367);
  EXPECT_EQ(info.speedLimit, 255);
  EXPECT_EQ(info.currentFlag400, 1);
  EXPECT_EQ(info.lastSuccessfulRequest, nullptr);
}

TEST(GuidanceInfoFields, StreetTextsChangeAndFlagOnlyOnADifferenceInTheFirst96Characters) {
  const std::string base(96, 'a');
  struct Case {
    const char* name;
    std::string stored;
    const char* text;  // null: clear
    std::string expected;
    int flag;
  };
  // Agrees with base in its first 96 characters and has three more. Stored after base it must
  // count as equal; stored into an empty text it must be cut back to base.
  const std::string longer = base + "XYZ";
  const Case cases[] = {
      {"new text", "", "B 96", "B 96", 1},
      {"equal text", "Hauptstrasse", "Hauptstrasse", "Hauptstrasse", 0},
      {"differs after 96", base, longer.c_str(), base, 0},
      {"cut to 96", "", longer.c_str(), base, 1},
      {"null clears without a flag", "Hauptstrasse", nullptr, "", 0},
  };
  using Setter = void (GuidanceInfo::*)(const char*);
  // The three texts share their rule; each is checked with every case.
  const struct {
    // Setter, text and flag are held as pointers so that one loop can run every case on all three
    // texts. A further text with the same rule needs only one more row.
    Setter set;
    char* (*text)(GuidanceInfo&);
    std::uint8_t GuidanceChangeSet::*flag;
  } fields[] = {
      {&GuidanceInfo::SetNextStreetText, [](GuidanceInfo& i) { return i.nextStreetName; },
       &GuidanceChangeSet::nextStreetNameChanged},
      {&GuidanceInfo::SetNextDirectionText, [](GuidanceInfo& i) { return i.nextDirectionText; },
       &GuidanceChangeSet::nextDirectionTextChanged},
      {&GuidanceInfo::SetCurrentStreetText, [](GuidanceInfo& i) { return i.currentStreetName; },
       &GuidanceChangeSet::currentStreetNameChanged},
  };
  for (const auto& field : fields) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      GuidanceInfo info;
      // The old text goes in through the setter under test, which raises the flag itself. The
      // Clear that follows removes it, so the flag read below comes from the second call alone:
      // for "equal text" it goes 1, then 0, and stays 0.
      if (!c.stored.empty()) (info.*field.set)(c.stored.c_str());
      info.changes.Clear();
      (info.*field.set)(c.text);
      char* text = field.text(info);
      EXPECT_EQ(std::string(text), c.expected);
      EXPECT_EQ(info.changes.*field.flag, c.flag);
      // The total must match too, so a setter that raises the flag of another text fails here.
      EXPECT_EQ(info.changes.CountSetFlags(), c.flag);
      // Index 96 is the 97th character: the array needs room for 96 characters and the terminator,
      // also after a longer input.
      EXPECT_EQ(text[96], '\0');
    }
  }

  GuidanceInfo info;
  // This text is cut at 96 like the others but raises no flag, so a listener cannot learn of its
  // change from the change set.
  info.SetNextExtraText(longer.c_str());
  EXPECT_EQ(std::string(info.GetNextExtraText()), base);
  EXPECT_EQ(info.changes.CountSetFlags(), 0);
  info.SetNextExtraText(nullptr);
  EXPECT_STREQ(info.GetNextExtraText(), "");
}

// Lane entries are reused in place. The vector goes from 10 to 14 entries for the first list and
// stays at 14 when a list of two or none follows, so entries from laneCount onwards are leftovers
// and readers must stop at laneCount.
TEST(GuidanceInfoFields, LaneItemsGrowToTheLargestListAndNeverShrink) {
  GuidanceInfo info;
  std::vector<ManoeuvreLaneItem> source;
  for (int i = 0; i < 14; ++i) {
    source.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i % 16), 3});
  }
  info.SetLaneItems(&source);
  EXPECT_EQ(info.laneCount, 14);
  ASSERT_EQ(info.lanes.size(), 14u);
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(info.lanes[static_cast<std::size_t>(i)], source[static_cast<std::size_t>(i)]);
  }

  const std::vector<ManoeuvreLaneItem> two = {{1, 9, 0}, {2, 8, 0}};
  info.SetLaneItems(&two);
  EXPECT_EQ(info.laneCount, 2);
  EXPECT_EQ(info.lanes.size(), 14u);
  // The second list's arm, 8, has overwritten the 1 that the first list left in this entry.
  EXPECT_EQ(info.lanes[1].arm, 8);
  info.ClearLanes();
  EXPECT_EQ(info.laneCount, 0);
  EXPECT_EQ(info.lanes.size(), 14u);
  info.SetLaneItems(nullptr);
  EXPECT_EQ(info.laneCount, 0);
}

// Totals add up the leg items only: the 500 and 3 of the snapshot itself never enter the sum, and
// without items the result is 0. They do act as a switch: -1 there makes that one total -1 and
// leaves the other alone. A leg's own -1 is skipped, so -1 and 3000 give 3000, not 2999.
TEST(GuidanceInfoFields, TotalsSumTheLegsStillToDrive) {
  struct Leg {
    std::int32_t distance;
    std::int32_t time;
    std::uint8_t passed;
  };
  struct Case {
    const char* name;
    std::int32_t remainingDistance;
    std::int32_t remainingTime;
    std::vector<Leg> legs;
    bool gap;  // leaves slot 0 empty
    std::int32_t totalDistance;
    std::int32_t totalTime;
  };
  const Case cases[] = {
      {"no leg items", 500, 3, {}, false, 0, 0},
      {"two open legs", 500, 3, {{1200, 2, 0}, {3000, 5, 0}}, false, 4200, 7},
      {"passed legs are left out", 500, 3, {{1200, 2, 1}, {3000, 5, 0}}, false, 3000, 5},
      {"empty slots are left out", 500, 3, {{3000, 5, 0}}, true, 3000, 5},
      {"legs without a route add nothing", 500, 3, {{-1, -1, 0}, {3000, 5, 0}}, false, 3000, 5},
      {"unknown time", 500, -1, {{1200, 2, 0}, {3000, 5, 0}}, false, 4200, -1},
      {"unknown distance", -1, 3, {{1200, 2, 0}}, false, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuidanceInfo info;
    info.remainingDistance = c.remainingDistance;
    info.remainingTime = c.remainingTime;
    // Starting at index 1 makes the list grow past slot 0, which stays null; the sums must step
    // over it.
    int index = c.gap ? 1 : 0;
    for (const Leg& leg : c.legs) {
      auto* item = new GuidanceLegItem();
      item->distance = leg.distance;
      item->time = leg.time;
      item->passed = leg.passed;
      info.SetLegItemAt(index++, item);
    }
    EXPECT_EQ(info.GetTotalRemainingDistance(), c.totalDistance);
    EXPECT_EQ(info.GetTotalRemainingTime(), c.totalTime);
  }
}

TEST(GuidanceInfoFields, NamesAreCopiedAndTheFirstOnesRead) {
  GuidanceInfo info;
  std::vector<GuidanceTextItem> signs = {{"A 20", 4}, {"E 251", 5}};
  // 0x1A2 does not fit in one byte, so only its low byte 0xA2 comes out below. The empty second
  // text and the flag of 1 set up the other two rules.
  std::vector<GuidanceNameItem> typed = {{"Rostock", 0x1A2, "", 1}, {"Berlin", 3, "B", 0}};

  info.SetDisplayNames(&signs);
  info.SetDisplayNamesNext(&signs);
  info.SetTypedNamesNext(&typed);
  signs.clear();  // the snapshot holds copies
  EXPECT_STREQ(info.GetCurrentRoadName(), "A 20");
  EXPECT_STREQ(info.GetNextRoadName(), "A 20");
  EXPECT_EQ(info.GetNextDisplayNameValue(), 4);
  EXPECT_EQ(info.displayNames.size(), 2u);
  std::uint8_t value = 0;
  EXPECT_STREQ(info.GetSignpostDirection(&value), "Rostock");
  EXPECT_EQ(value, 0xA2) << "the value is handed out as one byte";
  EXPECT_EQ(info.typedNamesNext[0].secondText, "Rostock") << "a name without a second text lends its first";
  EXPECT_EQ(info.typedNamesNext[1].secondText, "B");

  // Changing the local list has no effect on the snapshot until it is handed over again.
  typed[0].flag = 0;
  info.SetTypedNamesNext(&typed);
  EXPECT_EQ(info.GetSignpostDirection(&value), nullptr) << "only a preferred first name is a signpost";
  info.SetDisplayNamesNext(nullptr);
  info.SetTypedNamesNext(nullptr);
  EXPECT_EQ(info.GetNextRoadName(), nullptr);
  // Without a name the value reads 0, which a real name could carry as well; a null road name is
  // the clear sign that there is none.
  EXPECT_EQ(info.GetNextDisplayNameValue(), 0);
  EXPECT_EQ(info.GetSignpostDirection(&value), nullptr);
}

// Notices are compared by what they say, while the slot holds the poster's own pointer. An equal
// notice from elsewhere therefore leaves the first object in place, and that object must live as
// long as it is posted.
TEST(GuidanceInfoFields, NoticeSlot) {
  GuidanceNotice turn;
  turn.SetKind(2);
  turn.SetSubCode(12);
  turn.SetType(1);
  GuidanceNotice sameAsTurn;  // another rule's notice saying the same
  sameAsTurn.SetKind(2);
  // 12 + 256 is 268, or 0x10C; its low byte is 0x0C, which is 12 again, so both notices count as
  // equal.
  sameAsTurn.SetSubCode(12 + 256);  // compared as a signed byte
  sameAsTurn.SetType(1);
  GuidanceNotice other;
  other.SetKind(2);
  other.SetSubCode(13);
  other.SetType(1);

  struct Case {
    const char* name;
    GuidanceNotice* current;
    GuidanceNotice* posted;
    // Force raises the flag even when nothing differs, but does not swap the object: the forced
    // equal notice still leaves &turn in the slot.
    std::uint8_t force;
    GuidanceNotice* expected;
    int flag;
  };
  const Case cases[] = {
      {"first notice", nullptr, &turn, 0, &turn, 1},
      {"different notice", &turn, &other, 0, &other, 1},
      {"equal notice keeps the current object", &turn, &sameAsTurn, 0, &turn, 0},
      {"equal notice forced", &turn, &sameAsTurn, 1, &turn, 1},
      {"withdrawn", &turn, nullptr, 0, nullptr, 1},
      {"nothing to withdraw", nullptr, nullptr, 0, nullptr, 0},
      {"nothing to withdraw, forced", nullptr, nullptr, 1, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuidanceInfo info;
    // Written directly, because SetNotice would raise the flag that is checked below.
    info.currentNotice = c.current;
    info.SetNotice(c.posted, c.force);
    EXPECT_EQ(info.GetNotice(), c.expected);
    EXPECT_EQ(info.changes.noticeChanged, c.flag);
  }
}

TEST(GuidanceInfoFields, StatusSlotsAreMadeOnceAndOutOfRangeSlotsMeanSlotZero) {
  RecursiveTestLock lock;
  GuidanceInfo info;
  info.lock = &lock;
  RouteRequestStatus* slot0 = info.GetRouteRequestStatus(0);
  ASSERT_NE(slot0, nullptr);
  // 8 is the first number past the last slot. Bad numbers yield the record of slot 0 instead of
  // null, so a caller's mistake reads and writes slot 0.
  for (int slot : {8, -1, 1000}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(info.GetRouteRequestStatus(slot), slot0);
  }
  for (int slot = 1; slot < 8; ++slot) {
    SCOPED_TRACE(slot);
    RouteRequestStatus* record = info.GetRouteRequestStatus(slot);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record, slot0);
    // Asking again gives the same address, so a caller may keep the pointer between calls.
    EXPECT_EQ(info.GetRouteRequestStatus(slot), record);
  }
}

TEST(GuidanceInfoFields, ASelectedStatusReachesListenersWithItsSlotAndFlags) {
  RecursiveTestLock lock;
  GuidanceInfo info;
  info.lock = &lock;
  RecordingListener listener;
  info.AddListener(&listener);

  RouteRequestStatus mine;
  mine.state = 1;
  mine.code = 5;
  mine.progress = 40;
  DestinationRecord stop;
  stop.SetCity("Neubrandenburg");
  mine.destinations.AddCopy(stop);

  // The bracket has to open before the slot is selected: an outer open clears the change set and
  // would wipe the selection.
  info.BeginUpdate();
  // The 1 arrives as statusChanged. The 0 leaves statusDestinationsChanged at 0, even though
  // Assign then brings in a destination: the flags follow the arguments, not the contents.
  RouteRequestStatus* record = info.SelectRouteRequestStatus(7, 1, 0);
  ASSERT_EQ(record, info.GetRouteRequestStatus(7));
  record->Assign(mine);
  info.EndUpdate();

  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0].selectedStatusSlot, 7);
  EXPECT_EQ(listener.received[0].statusChanged, 1);
  EXPECT_EQ(listener.received[0].statusDestinationsChanged, 0);
  EXPECT_EQ(record->code, 5);
  ASSERT_EQ(record->destinations.GetCount(), 1);
  EXPECT_STREQ(record->destinations.GetAt(0)->GetCity(), "Neubrandenburg");
  EXPECT_EQ(info.changes.selectedStatusSlot, 255);
  info.RemoveListener(&listener);
}

TEST(RouteRequestStatus, AssignCopiesEveryFieldAndTheDestinationsByValue) {
  RouteRequestStatus source;
  source.state = 5;
  source.code = 0;
  source.progress = 100;
  source.confirmService = 1;
  source.confirmFirst = 1;
  source.resultCode = 211;
  source.rawServiceCode = 902;
  source.hint = 1;
  source.retryCounter = 2;
  source.calcMode = 3;
  source.kind = 2;
  source.spare = 1;
  source.serviceRequestType = 4;
  source.destination.SetCity("Waren");
  DestinationRecord a;
  a.SetCity("Neustrelitz");
  DestinationRecord b;
  b.SetCity("Demmin");
  source.destinations.AddCopy(a);
  source.destinations.AddCopy(b);

  RouteRequestStatus target;
  target.destinations.AddCopy(b);  // replaced, not appended to
  target.Assign(source);
  EXPECT_EQ(target.state, 5);
  EXPECT_EQ(target.progress, 100);
  EXPECT_EQ(target.confirmService, 1);
  EXPECT_EQ(target.confirmFirst, 1);
  EXPECT_EQ(target.resultCode, 211);
  EXPECT_EQ(target.rawServiceCode, 902);
  EXPECT_EQ(target.hint, 1);
  EXPECT_EQ(target.retryCounter, 2);
  EXPECT_EQ(target.calcMode, 3);
  EXPECT_EQ(target.kind, 2);
  EXPECT_EQ(target.spare, 1);
  EXPECT_EQ(target.serviceRequestType, 4);
  EXPECT_STREQ(target.destination.GetCity(), "Waren");
  ASSERT_EQ(target.destinations.GetCount(), 2);
  EXPECT_STREQ(target.destinations.GetAt(0)->GetCity(), "Neustrelitz");
  EXPECT_STREQ(target.destinations.GetAt(1)->GetCity(), "Demmin");
  // Different addresses show that the records themselves were copied, so changing or destroying
  // the source does not reach the target.
  EXPECT_NE(target.destinations.GetAt(0), source.destinations.GetAt(0));

  // An Assign that emptied its own list before copying would lose both destinations here.
  target.Assign(target);  // itself: unchanged
  EXPECT_EQ(target.destinations.GetCount(), 2);
  EXPECT_EQ(target.resultCode, 211);
}

TEST(MapFileInfoList, ReadsNullBeyondTheCountAndStopsAt255Entries) {
  MapFileInfoList list;
  EXPECT_TRUE(list.Add(new MapFileInfo("Germany", 3 * 1048576, "DE")));
  EXPECT_STREQ(list.GetAt(0)->GetName(), "Germany");
  EXPECT_STREQ(list.GetAt(0)->GetSecondName(), "DE");
  EXPECT_EQ(list.GetAt(1), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_FALSE(list.Add(nullptr));
  // One entry is already in and the null was refused without taking a place, so 254 more reach the
  // limit of 255.
  for (int i = 1; i < 255; ++i) ASSERT_TRUE(list.Add(new MapFileInfo("x", 0, nullptr)));
  EXPECT_EQ(list.GetCount(), 255);
  EXPECT_FALSE(list.Add(new MapFileInfo("one too many", 0, nullptr)));
  EXPECT_EQ(list.GetCount(), 255);
  // The last valid index is 254, one below the count.
  EXPECT_NE(list.GetAt(254), nullptr);
}
