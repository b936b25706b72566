/*
 * Pins down the state of a newly built skin node and how its properties are looked up and
 * replaced. Properties form an ordered list that may hold one name twice, in different case;
 * lookup and replacement both act on the first match.
 */
#include <gtest/gtest.h>

#include "skin/SkinNode.h"

namespace {

TEST(SkinNode, Defaults) {
  const SkinNode node(nullptr);
  EXPECT_FALSE(node.IsFormNode());
  EXPECT_EQ(node.id, -1);
  EXPECT_EQ(node.identification, 0);
  EXPECT_TRUE(node.enabled);
  EXPECT_TRUE(node.visible);
  EXPECT_FALSE(node.hasRect);
  EXPECT_EQ(node.rect, (SkinRect{-1, -1, -1, -1}));
  EXPECT_EQ(node.groupId, -1);
  EXPECT_EQ(node.hAlign, 1);
  EXPECT_EQ(node.vAlign, 8);
  EXPECT_EQ(node.bgMode, 2);
  EXPECT_EQ(node.font, -1);
  EXPECT_EQ(node.textColour.set, 0);
}

TEST(SkinNode, PropertiesFirstMatchIgnoringCase) {
  SkinNode node(nullptr);
  node.AddProperty("text", "first");
  node.AddProperty("Class", "skinbutton");
  node.AddProperty("TEXT", "second");

  EXPECT_STREQ(node.GetProperty("Text"), "first");
  EXPECT_STREQ(node.GetProperty("CLASS"), "skinbutton");
  ASSERT_NE(node.GetProperty("missing"), nullptr);
  EXPECT_STREQ(node.GetProperty("missing"), "");
  EXPECT_STREQ(node.GetProperty(nullptr), "");

  EXPECT_TRUE(node.ReplaceProperty("text", "changed"));
  EXPECT_STREQ(node.GetProperty("text"), "changed");
  // Index 2 is the entry added as "TEXT": the replacement stopped at index 0 and left this one
  // alone.
  EXPECT_STREQ(node.GetProperties()[2].value, "second");
  // An unknown name is refused, not appended, so the list still holds 3 entries.
  EXPECT_FALSE(node.ReplaceProperty("missing", "x"));
  EXPECT_EQ(node.GetProperties().size(), 3u);
}

TEST(SkinNode, NullValueReadsAsEmpty) {
  SkinNode node(nullptr);
  node.AddProperty("text", nullptr);
  EXPECT_STREQ(node.GetProperty("text"), "");
}

}  // namespace
