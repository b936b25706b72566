// A segment's names: class and name-type nibbles, preferred text entries, the composed direction
// text and the sign and name lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "routing/SegmentNameData.h"

namespace {

// The record is filled with an own name, an entry and a preference first, so the checks after Set
// prove that it drops leftovers as well as storing the new values.
TEST(SegmentNameDataTest, SetClearsAndFillsTheRecord) {
  SegmentNameData d;
  d.SetOwnName("Old Road");
  d.AddEntry("B 96", 1, 4);
  d.preferText1 = 1;
  d.Set("Main Street", 3, 12, 2, 77);
  EXPECT_EQ(d.GetClass(), 3);
  EXPECT_EQ(d.GetNameType(), 12);
  EXPECT_EQ(d.typeByte, 0xC3);  // class in the low nibble, name type in the high one
  EXPECT_EQ(d.GetValueByte(), 2);
  EXPECT_EQ(d.value, 77);
  EXPECT_FALSE(d.HasOwnName());
  EXPECT_TRUE(d.GetEntries().empty());
  EXPECT_EQ(d.preferText1, 0);
  ASSERT_NE(d.GetFirstSign(), nullptr);
  EXPECT_STREQ(d.GetFirstSign(), "Main Street");

  d.SetClass(5);
  d.SetNameType(2);
  // Each setter replaces its own nibble and keeps the other: 0xC3 becomes 0xC5 with class 5, then
  // 0x25 with name type 2.
  EXPECT_EQ(d.typeByte, 0x25);
  d.Clear();
  // 119 is 0x77, so a cleared record holds 7 in both nibbles, not 0.
  EXPECT_EQ(d.typeByte, 119);
  EXPECT_EQ(d.GetFirstSign(), nullptr);
  std::uint8_t vb = 9;
  EXPECT_EQ(d.GetFirstName(&vb), nullptr);
}

TEST(SegmentNameDataTest, PreferredEntryType) {
  struct Case {
    const char* what;
    std::uint8_t p0, p1, p2, p3;
    const char* found;  // null: none
  } cases[] = {
      {"no preference: every type", 0, 0, 0, 0, "t1"},
      {"type 2 first", 1, 1, 1, 0, "t2"},
      {"type 0 over type 1", 1, 1, 0, 0, "t0"},
      {"type 1", 0, 1, 0, 0, "t1"},
      {"type 3 only", 0, 0, 0, 1, "t3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SegmentNameData d;
    // The entries are added out of type order, so t2, t0 and t3 can only be found through the
    // preference flags; without any flag the first one added wins.
    d.AddEntry("t1", 1, 11);
    d.AddEntry("t0", 0, 10);
    d.AddEntry("t3", 3, 13);
    d.AddEntry("t2", 2, 12);
    d.preferText0 = c.p0;
    d.preferText1 = c.p1;
    d.preferText2 = c.p2;
    d.preferText3 = c.p3;
    char buffer[16] = {};
    std::int32_t value = 0;
    ASSERT_TRUE(d.FindText(buffer, sizeof buffer, &value));
    EXPECT_STREQ(buffer, c.found);
    // The digit in the text plus 10 is the value stored with it (t2 gives 12), which proves that
    // text and value come from the same entry.
    EXPECT_EQ(value, std::stoi(std::string(c.found + 1)) + 10);
  }
}

TEST(SegmentNameDataTest, EntriesBelowTheirRequiredStageAreIgnored) {
  SegmentNameData d;
  SegmentText* held = d.AddEntry("A 20", 0, 1);
  d.AddEntry("A 19", 0, 2);
  // ResetStage puts the entry at stage 1, below the required 2, so both lookups pass over it
  // although it was added first; one AdvanceStage makes it usable again.
  held->ResetStage();
  held->SetRequiredStage(2);
  EXPECT_FALSE(held->IsUsable());
  char buffer[8] = {};
  std::int32_t value = 0;
  ASSERT_TRUE(d.FindText(buffer, sizeof buffer, &value));
  EXPECT_STREQ(buffer, "A 19");
  EXPECT_STREQ(d.GetComposedText(), "A 19");
  held->AdvanceStage();
  EXPECT_TRUE(held->IsUsable());

  SegmentNameData none;
  EXPECT_FALSE(none.FindText(buffer, sizeof buffer, &value));
  EXPECT_EQ(none.GetComposedText(), nullptr);
}

TEST(SegmentNameDataTest, FindTextCopiesWithoutForcedTermination) {
  SegmentNameData d;
  d.AddEntry("ABCDEFGH", 0, 5);
  char buffer[6];
  std::memset(buffer, '#', sizeof buffer);
  // The limit of 4 is smaller than the buffer, so the two remaining # show that neither text nor a
  // terminator is written past it. A caller whose text may fill the limit must terminate it
  // itself. The value pointer may be null.
  ASSERT_TRUE(d.FindText(buffer, 4, nullptr));
  EXPECT_EQ(std::string(buffer, 6), "ABCD##");
}

TEST(SegmentNameDataTest, ComposedTextIsJoinedCutAndKept) {
  SegmentNameData d;
  d.AddEntry("Berlin", 1, 0);
  d.AddEntry("Rostock", 1, 0);
  d.AddEntry("ignored", 0, 0);
  // With this preference only type 1 entries are joined, which leaves out the type 0 entry.
  d.preferText1 = 1;
  const char* text = d.GetComposedText();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Berlin/Rostock");
  d.AddEntry("Later", 1, 0);
  EXPECT_EQ(d.GetComposedText(), text);  // made once, kept until cleared
  EXPECT_STREQ(d.GetComposedText(), "Berlin/Rostock");

  // 79 characters leave fewer than 2 of the 80: nothing more is added.
  SegmentNameData full;
  full.AddEntry(std::string(79, 'x').c_str(), 0, 0);
  full.AddEntry("y", 0, 0);
  EXPECT_EQ(std::string(full.GetComposedText()), std::string(79, 'x'));
  // 78 leave 2: the separator and one character still fit.
  SegmentNameData room;
  room.AddEntry(std::string(78, 'x').c_str(), 0, 0);
  room.AddEntry("yz", 0, 0);
  // 78 characters, the slash and y make 80, and z is cut. The terminator comes on top of these 80.
  EXPECT_EQ(std::string(room.GetComposedText()), std::string(78, 'x') + "/y");
}

TEST(SegmentNameDataTest, OwnNameSignsAndNames) {
  SegmentNameData d;
  d.SetOwnName("Ring");
  EXPECT_TRUE(d.HasOwnName());
  EXPECT_STREQ(d.GetOwnName(), "Ring");
  // An empty name counts as none, and the getter then returns null rather than an empty string.
  d.SetOwnName("");
  EXPECT_FALSE(d.HasOwnName());
  EXPECT_EQ(d.GetOwnName(), nullptr);
  d.AddName("Hauptstrasse", 3, "L 35", 1);
  std::uint8_t vb = 0;
  ASSERT_NE(d.GetFirstName(&vb), nullptr);
  EXPECT_STREQ(d.GetFirstName(&vb), "Hauptstrasse");
  EXPECT_EQ(vb, 3);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(d.GetNames().front(), (GuidanceNameItem{"Hauptstrasse", 3, "L 35", 1}));
}

TEST(SegmentTextTest, StagesAndText) {
  SegmentText t;
  EXPECT_EQ(t.GetStage(), 2);
  EXPECT_TRUE(t.IsUsable());
  t.Set("E 55", 2, 9);
  EXPECT_STREQ(t.GetText(), "E 55");
  // The source is the object's own storage here, so SetText must not discard the old text before
  // it has read the new one.
  t.SetText(t.GetText());  // its own text: unchanged
  EXPECT_STREQ(t.GetText(), "E 55");
  t.SetText("E 251");
  EXPECT_STREQ(t.GetText(), "E 251");
  t.SetType(3);
  EXPECT_EQ(t.type, 3);
  // Reset goes to stage 1, not back to the 2 that a new text starts with.
  t.ResetStage();
  EXPECT_EQ(t.GetStage(), 1);
  t.AdvanceStage();
  EXPECT_EQ(t.GetStage(), 2);
}

}  // namespace
