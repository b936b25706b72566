// What an element takes from its description node.
#include <functional>

#include <gtest/gtest.h>

#include "support/ElementTest.h"

namespace {

using Check = std::function<void(SkinElement&)>;

// One row of the table below: the node's properties, whether the element is also created, and the
// check that runs on the result.
struct PropertyCase {
  const char* name;
  Properties properties;
  bool create;  // some node states apply only when the element is created
  Check check;
};

class SkinElementProperties : public ElementTest {};

// Rows that do not ask for creation check the element straight after its constructor, which is
// where the node is read. Every row gets its own node and element, so rows cannot influence each
// other and may be reordered.
TEST_F(SkinElementProperties, NodePropertiesBecomeFields) {
  const PropertyCase cases[] = {
      {"no properties: defaults", {}, false,
       [](SkinElement& e) {
         EXPECT_TRUE(e.IsFocusEnabled());
         EXPECT_EQ(e.GetTapMode(), 1);
         EXPECT_FALSE(e.UsesShapeAreaAsClickArea());
         EXPECT_EQ(e.GetAlignFlags(), 9);
         // Mode 2 is one of the transparent modes, so an element without a bgmode does not fill
         // its background.
         EXPECT_EQ(e.GetBgMode(), 2);
         EXPECT_TRUE(e.IsTransparent());
         EXPECT_EQ(e.GetBorderWidth(), 0);
         // -1 stands for not set, here and in the four edges of the rectangle below, because 0 is
         // a usable size and position.
         EXPECT_EQ(e.GetMinWidth(), -1);
         EXPECT_EQ(e.GetOwnRect(), (SkinRect{-1, -1, -1, -1}));
         EXPECT_EQ(e.GetText(), nullptr);
       }},
      {"disablefocus alone", {{"disablefocus", "1"}}, false,
       [](SkinElement& e) { EXPECT_FALSE(e.IsFocusEnabled()); }},
      {"enablefocus is read after disablefocus and wins", {{"enablefocus", "1"}, {"disablefocus", "1"}}, false,
       [](SkinElement& e) { EXPECT_TRUE(e.IsFocusEnabled()); }},
      {"visibility hidden: hidden and disabled", {{"visibility", "hidden"}}, true,
       [](SkinElement& e) {
         // Plain "hidden" switches off both visibility and the enabled state; "hiddenenabled" in
         // the next row differs only in leaving the element enabled.
         EXPECT_FALSE(e.IsVisible());
         EXPECT_FALSE(e.IsEnabled());
         EXPECT_FALSE(e.IsShown());
       }},
      {"visibility hiddenenabled: hidden but enabled", {{"visibility", "hiddenenabled"}}, true,
       [](SkinElement& e) {
         EXPECT_FALSE(e.IsVisible());
         EXPECT_TRUE(e.IsEnabled());
       }},
      {"enabledstate disabled: visible but disabled", {{"enabledstate", "disabled"}}, true,
       [](SkinElement& e) {
         // The opposite half of the hidden cases: visibility and the enabled state are separate,
         // and either can be off without the other.
         EXPECT_TRUE(e.IsVisible());
         EXPECT_FALSE(e.IsEnabled());
       }},
      {"TapThrough also turns on the shape click area", {{"TapMode", "tapthrough"}}, false,
       [](SkinElement& e) {
         // Tap mode 0 brings the shape click area with it, so a node need not set
         // useshapeareaasclickarea as well. The value is written in lower case here and in mixed
         // case in the next row, and both are recognised.
         EXPECT_EQ(e.GetTapMode(), 0);
         EXPECT_TRUE(e.UsesShapeAreaAsClickArea());
       }},
      {"TapOn", {{"TapMode", "TapOn"}}, false,
       [](SkinElement& e) {
         // TapOn ends in the same state as a node without any TapMode.
         EXPECT_EQ(e.GetTapMode(), 1);
         EXPECT_FALSE(e.UsesShapeAreaAsClickArea());
       }},
      {"useShapeAreaAsClickArea", {{"useshapeareaasclickarea", "1"}}, false,
       [](SkinElement& e) { EXPECT_TRUE(e.UsesShapeAreaAsClickArea()); }},
      {"border absent: borderrounds and bordercolor ignored", {{"borderrounds", "5"}, {"bordercolor", "255,0,0"}}, false,
       [](SkinElement& e) {
         // The border width gates the other two properties: without it the corner size stays 0 and
         // the colour stays unset, even though both values are valid.
         EXPECT_EQ(e.GetBorderWidth(), 0);
         EXPECT_EQ(e.GetBorderCornerSize(), 0);
         EXPECT_FALSE(e.GetBorderColour().set);
       }},
      {"border with rounds and colour", {{"border", "2"}, {"borderrounds", "5"}, {"bordercolor", "255,0,0"}}, false,
       [](SkinElement& e) {
         EXPECT_EQ(e.GetBorderWidth(), 2);
         EXPECT_EQ(e.GetBorderCornerSize(), 5);
         EXPECT_EQ(Describe(e.GetBorderColour()), "255,0,0");
         // The set flag is checked separately because the description shows only the components
         // and cannot tell a given colour from a default one.
         EXPECT_TRUE(e.GetBorderColour().set);
       }},
      {"movebehaviour vertical", {{"movebehaviour", "vertical"}}, false,
       [](SkinElement& e) { EXPECT_EQ(e.GetMoveBehaviour(), 2); }},
      {"movebehaviour horizontal, resizebehaviour both", {{"movebehaviour", "Horizontal"}, {"resizebehaviour", "both"}},
       false,
       [](SkinElement& e) {
         EXPECT_EQ(e.GetMoveBehaviour(), 1);
         // The behaviours are bits: horizontal is 1, vertical is 2, and both is 1 | 2 = 3.
         EXPECT_EQ(e.GetResizeBehaviour(), 3);
       }},
      {"unknown behaviour counts as none", {{"movebehaviour", "diagonal"}}, false,
       [](SkinElement& e) { EXPECT_EQ(e.GetMoveBehaviour(), 0); }},
      {"unparsable colours and rectangles leave the defaults",
       {{"coordinates", "10"}, {"textcolor", "1,2"}, {"focussedtextcolor", "x"}, {"selectedtextcolor", ""},
        {"textcoordinates", "nothing"}},
       false,
       [](SkinElement& e) {
         // A value with too few numbers is dropped as a whole. "10" does not set a left edge and
         // "1,2" does not set two of three components, so the fields look as if the property were
         // absent.
         EXPECT_EQ(e.GetOwnRect(), (SkinRect{-1, -1, -1, -1}));
         EXPECT_FALSE(e.GetTextColour().set);
         EXPECT_FALSE(e.GetFocusedTextColour().set);
         EXPECT_FALSE(e.GetSelectedTextColour().set);
       }},
      {"coordinates, colours and text",
       {{"coordinates", "10,20,30,40"}, {"textcolor", "1,2,3"}, {"bgcolor", "4,5,6,7"}, {"text", "Hello"},
        {"focussedtextcolor", "9,9,9"}},
       false,
       [](SkinElement& e) {
         // Position and size turn into inclusive edges: right is 10 + 30 - 1 = 39 and bottom is 20
         // + 40 - 1 = 59.
         EXPECT_EQ(e.GetOwnRect(), (SkinRect{10, 39, 20, 59}));
         EXPECT_EQ(Describe(e.GetTextColour()), "1,2,3");
         // A fourth number in a colour is its alpha.
         EXPECT_EQ(e.GetBackgroundColour().alpha, 7);
         EXPECT_STREQ(e.GetText(), "Hello");
         EXPECT_EQ(Describe(e.GetFocusedTextColour()), "9,9,9");
       }},
      {"textcoordinates reaching the right edge keep following it",
       {{"coordinates", "0,0,100,20"}, {"textcoordinates", "5,2,95,10"}}, false,
       [](SkinElement& e) {
         // The text area ends at 5 + 95 = 100, the width of the element, so its right edge is
         // stored as -1 and follows later resizes. The bottom, 2 + 10 - 1 = 11, falls short of the
         // element's 19 and stays a fixed number.
         EXPECT_EQ(e.GetTextRect(), (SkinRect{5, -1, 2, 11}));
         // Resolving replaces the -1 by the element's current right edge, 99; code that needs real
         // coordinates has to use this form.
         EXPECT_EQ(e.GetResolvedTextRect(), (SkinRect{5, 99, 2, 11}));
       }},
      {"no textcoordinates: the whole element", {{"coordinates", "0,0,100,20"}}, false,
       [](SkinElement& e) { EXPECT_EQ(e.GetTextRect(), (SkinRect{0, -1, 0, -1})); }},
      {"alignment and word break with its characters",
       {{"align", "right"}, {"valign", "center"}, {"wordbreak", "YES"}, {"wordbreakchars", " -"}}, false,
       [](SkinElement& e) {
         EXPECT_EQ(e.GetHAlign(), 4);
         EXPECT_EQ(e.GetVAlign(), 16);
         // The flags combine horizontal alignment, vertical alignment and the bit 0x80 for
         // breaking between words.
         EXPECT_EQ(e.GetAlignFlags(), 4 | 16 | 0x80);
         EXPECT_STREQ(e.GetWordBreakChars(), " -");
       }},
      {"linebreak enabled breaks at blanks by default", {{"linebreak", "enabled"}}, false,
       [](SkinElement& e) {
         // linebreak sets the same bit as wordbreak. With no wordbreakchars given, a blank is the
         // only break character.
         EXPECT_EQ(e.GetAlignFlags(), 9 | 0x80);
         EXPECT_STREQ(e.GetWordBreakChars(), " ");
       }},
      {"wordbreak no", {{"wordbreak", "no"}, {"wordbreakchars", "-"}}, false,
       [](SkinElement& e) {
         EXPECT_EQ(e.GetAlignFlags(), 9);
         // The characters are kept only while word breaking is on, so the "-" from the node is not
         // stored.
         EXPECT_EQ(e.GetWordBreakChars(), nullptr);
       }},
      {"bgmode opaque", {{"bgmode", "opaque"}}, false,
       [](SkinElement& e) {
         EXPECT_EQ(e.GetBgMode(), 1);
         EXPECT_FALSE(e.IsTransparent());
       }},
      {"integers and flags",
       {{"textspace", "3"}, {"maxnumoftextlines", "2"}, {"groupid", "5"}, {"minwidth", "40"}, {"minheight", "12"},
        {"layer", "OnTop"}, {"ignorelm", "1"}, {"movewithvp", "1"}, {"usedib", "1"}, {"preresetalpha", "1"},
        {"postresetalpha", "1"}, {"FocusOnShow", "yes"}},
       false,
       [](SkinElement& e) {
         // The integers in this row all differ, so a value that landed in the wrong field would
         // show up.
         EXPECT_EQ(e.GetTextSpace(), 3);
         EXPECT_EQ(e.GetMaxTextLines(), 2);
         EXPECT_EQ(e.GetGroupId(), 5);
         EXPECT_EQ(e.GetMinWidth(), 40);
         EXPECT_EQ(e.GetMinHeight(), 12);
         EXPECT_TRUE(e.IsLayerOnTop());
         EXPECT_TRUE(e.IgnoresLayoutManager());
         EXPECT_TRUE(e.MovesWithViewport());
         EXPECT_TRUE(e.UsesDib());
         EXPECT_TRUE(e.PreResetsAlpha());
         EXPECT_TRUE(e.PostResetsAlpha());
         EXPECT_TRUE(e.FocusesOnShow());
       }},
      {"an empty value counts as absent", {{"disablefocus", ""}, {"layer", "below"}}, false,
       [](SkinElement& e) {
         // An empty disablefocus must not disable anything, since only a value with content
         // counts. In the same row, a layer other than "OnTop" leaves the element in the normal
         // order.
         EXPECT_TRUE(e.IsFocusEnabled());
         EXPECT_FALSE(e.IsLayerOnTop());
       }},
      {"background with a transparent colour makes the element transparent",
       {{"bgmode", "opaque"}, {"background", "map,0,0,10,10,255,0,255,t"}, {"touchcolor", "missing,1,1"}}, false,
       [](SkinElement& e) {
         EXPECT_NE(e.GetBackgroundBitmap(), nullptr);
         // A bitmap that cannot be found leaves a null pointer and does not stop the remaining
         // properties from being read.
         EXPECT_EQ(e.GetTouchBitmap(), nullptr);
         // The node's background mode is applied after the bitmap.
         EXPECT_EQ(e.GetBgMode(), 1);
       }},
  };
  for (const PropertyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestNode node(c.properties);
    SkinElement element(&node);
    // Creation is left out for the other rows, which proves that their values do not depend on it.
    if (c.create) AddAndCreate(element);
    c.check(element);
  }
}

TEST_F(SkinElementProperties, PropertiesAreReadAndReplacedThroughTheNode) {
  TestNode node(Properties{{"Action", "Menu.Open"}, {"action", "second"}, {"empty", ""}});
  SkinElement element(&node);
  // Names are compared without regard to case, and the first of two matching entries wins:
  // "Menu.Open", not "second".
  EXPECT_STREQ(element.GetProperty("ACTION"), "Menu.Open");
  // A property that is present but empty reads as null, the same as a missing one, so callers
  // cannot tell the two apart.
  EXPECT_EQ(element.GetProperty("empty"), nullptr);
  EXPECT_EQ(element.GetProperty("missing"), nullptr);
  EXPECT_FALSE(element.HasProperty("empty"));
  EXPECT_TRUE(element.SetPropertyValue("action", "Menu.Close"));
  // Replacing works on the entry that a lookup finds, so the new value is the one read back.
  EXPECT_STREQ(element.GetProperty("action"), "Menu.Close");
  EXPECT_FALSE(element.SetPropertyValue("missing", "x")) << "nothing is added";

  // An element without a node has no properties: reading gives null and writing reports false.
  SkinElement bare;
  EXPECT_EQ(bare.GetProperty("action"), nullptr);
  EXPECT_FALSE(bare.SetPropertyValue("action", "x"));
}

TEST_F(SkinElementProperties, TemplatesExpandTheElementsPropertyOrTheDefault) {
  // "%1;" inserts the first value. The group in round brackets names a value first and then the
  // text to add if that value is not empty: "(%2;, %2;)" adds ", Springfield" for the second
  // value, and nothing at all when it is empty.
  TestNode node(Properties{{"AddressFormat", "%1;(%2;, %2;)"}});
  SkinElement element(&node);
  char output[32];
  const char* both[] = {"Main Street", "Springfield"};
  ASSERT_TRUE(element.FormatTemplateProperty("AddressFormat", "%2;", both, output, sizeof output));
  EXPECT_STREQ(output, "Main Street, Springfield");
  const char* first[] = {"Main Street", ""};
  ASSERT_TRUE(element.FormatTemplateProperty("AddressFormat", "%2;", first, output, sizeof output));
  EXPECT_STREQ(output, "Main Street");
  // The node has no such property, so the default template is expanded. Square brackets have no
  // meaning in a template and are copied.
  ASSERT_TRUE(element.FormatTemplateProperty("Missing", "[%2;]", both, output, sizeof output));
  EXPECT_STREQ(output, "[Springfield]");
  // Holds three characters and the terminator, too few for the 24 characters of the full address,
  // so the call has to report failure.
  char tiny[4];
  EXPECT_FALSE(element.FormatTemplateProperty("AddressFormat", nullptr, both, tiny, sizeof tiny));
  // Placeholders count from 1, so "%0;" is an error, reported as -1. The 3 is the length of the
  // template.
  EXPECT_EQ(SkinElement::ExpandTextTemplate("%0;", 3, both, output, sizeof output), -1);
}

TEST_F(SkinElementProperties, TextsByNumberComeFromTheSkinManager) {
  SkinElement element;
  // Works on an element without a node and before creation, since the lookup goes to the manager.
  // An unknown number gives null.
  EXPECT_STREQ(element.GetTextById(42), "forty-two");
  EXPECT_EQ(element.GetTextById(43), nullptr);
}

}  // namespace
