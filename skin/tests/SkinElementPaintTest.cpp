// The painting passes of an element through a recording canvas.
#include <gtest/gtest.h>

#include "skin/FocusFrameRenderer.h"
#include "support/ElementTest.h"

namespace {

// Logs one line per content pass with the canvas's owner and the element's parent at that moment,
// which makes visible what PaintTo swaps in only while it paints.
class ContentElement : public SkinElement {
 public:
  ContentElement(CallLog& log, SkinNode* node) : SkinElement(node), log_(log) {}
  void PaintContent(SkinCanvas* canvas) override {
    log_.push_back(std::string("content of ") + NameOf(canvas->GetOwner()) + " under " + NameOf(GetParent()));
  }

 private:
  // Refers to the fixture's own log, so content lines interleave with the canvas calls in the
  // order they happen. The log has to outlive the element.
  CallLog& log_;
};

// Replaces the frame drawing by a single log line, so the place of the focus frame among the
// passes can be checked without the canvas calls of a real frame.
class RecordingFocusRenderer : public FocusFrameRenderer {
 public:
  explicit RecordingFocusRenderer(CallLog& log) : log_(log) {}
  void Draw(SkinCanvas*, SkinElement* element) override { log_.push_back("focus frame " + NameOf(element)); }

 private:
  CallLog& log_;
};

class SkinElementPaint : public ElementTest {};

// Compares the complete log, so the order of the passes is part of the expectation: fill, content,
// border and focus frame, inside one begin and end. The text pen and the background brush are
// selected again before each of the first three, because a pass may leave others selected.
TEST_F(SkinElementPaint, BackgroundContentBorderThenFocusFrame) {
  // Coordinates are x, y, width and height, while rectangles hold inclusive left, right, top and
  // bottom edges: "0,0,40,20" becomes {0, 39, 0, 19}.
  TestNode node(Properties{{"name", "Button"},
                           {"coordinates", "0,0,40,20"},
                           {"textcolor", "1,1,1"},
                           {"bgcolor", "2,2,2"},
                           {"bgmode", "opaque"},
                           {"background", "button,0,0,40,20"},
                           {"border", "2"},
                           {"borderrounds", "4"},
                           {"bordercolor", "3,3,3"}});
  ContentElement button(log_, &node);
  RecordingFocusRenderer focus(log_);
  button.SetFocusRenderer(&focus);
  AddAndCreate(button);
  // The focus frame line comes last in the log for the element named here; the renderer set above
  // is the one that writes it.
  frame_.focused = &button;
  button.SetCanvasClip(0, 39, 0, 19);
  // The whole log is compared below, so entries from the setup have to go first.
  Clear();
  button.Paint();
  EXPECT_EQ(log_, (CallLog{"begin",
                           // selected for the passes: the text colour as pen, the background as brush
                           "pen 1 1,1,1", "brush 2,2,2",
                           // fill pass
                           "no pen", "brush 2,2,2", "rect {0, 39, 0, 19}", "bitmap button,0,0,40,20",
                           "pen 1 1,1,1", "brush 2,2,2", "content of Button under Root",
                           // border pass
                           "pen 1 1,1,1", "brush 2,2,2", "no pen", "pen 2 3,3,3", "no brush",
                           "round rect {0, 39, 0, 19} corner 4",
                           "focus frame Button", "end"}));
}

// Runs both background passes directly on the canvas, without Paint, so no content or focus frame
// gets between the calls.
TEST_F(SkinElementPaint, BackgroundModesAndBorderColour) {
  struct Case {
    const char* name;
    Properties properties;
    CallLog drawn;  // the fill and outline calls
  };
  // The border row gives no bgmode and so keeps the default mode 2, which is transparent; that is
  // why only outline calls are expected there.
  const Case cases[] = {
      {"transparent: nothing filled", {{"bgmode", "transparent"}}, {}},
      {"selected: nothing filled", {{"bgmode", "selected"}}, {}},
      {"opaque: the background colour", {{"bgmode", "opaque"}}, {"brush 2,2,2", "rect {0, 9, 0, 9}"}},
      {"border without colour: the text colour, square corners",
       {{"border", "1"}},
       {"pen 1 1,1,1", "no brush", "rect {0, 9, 0, 9}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Properties properties = c.properties;
    // The rows hold only what differs. The shared size makes every expected rectangle {0, 9, 0,
    // 9}, and the two colours tell a call that used the text colour from one that used the
    // background colour.
    properties.insert(properties.end(), {{"coordinates", "0,0,10,10"}, {"textcolor", "1,1,1"}, {"bgcolor", "2,2,2"}});
    TestNode node(properties);
    SkinElement element(&node);
    AddAndCreate(element);
    // The downcast is unchecked and relies on the fixture supplying recording canvases. Fetching
    // the canvas before the log is cleared keeps whatever that logs out of the comparison.
    auto* canvas = static_cast<RecordingCanvas*>(element.EnsureCanvas());
    log_.clear();
    // The flag picks the pass: true fills the area, false draws the border.
    element.PaintBackground(canvas, true);
    element.PaintBackground(canvas, false);
    CallLog drawn;
    for (const std::string& line : log_) {
      // "no pen" is logged in the fill pass and again in the border pass before the real pen is
      // chosen. It draws nothing, so it is left out here.
      if (line != "no pen") drawn.push_back(line);
    }
    EXPECT_EQ(drawn, c.drawn);
  }

  // Mode 4 fills with the text colour.
  SkinElement filled;
  // This element has no node, so its rectangle, colour and mode all come from setters. The log is
  // not filtered this time, hence "no pen" in the expectation.
  filled.SetRect(0, 4, 0, 4);
  AddAndCreate(filled);
  Colour text;
  text.SetRgba(7, 7, 7, 255);
  filled.SetTextColour(text);
  filled.SetBackgroundMode(4);
  log_.clear();
  filled.PaintBackground(filled.EnsureCanvas(), true);
  EXPECT_EQ(log_, (CallLog{"no pen", "brush 7,7,7", "rect {0, 4, 0, 4}"}));
}

TEST_F(SkinElementPaint, NothingIsPaintedOutsideTheClipOrWhileHidden) {
  TestNode node(Properties{{"coordinates", "0,0,10,10"}, {"bgmode", "opaque"}});
  SkinElement element(&node);
  AddAndCreate(element);
  // Equal edges count as an empty clip, although 3 to 3 would be one pixel wide if read as
  // inclusive edges like those of an element's rectangle.
  element.SetCanvasClip(3, 3, 3, 3);
  Clear();
  element.Paint();
  EXPECT_EQ(log_, (CallLog{"begin", "end"})) << "an empty clip";
  // The full clip is put back so that hiding the element is the only reason left for painting
  // nothing.
  element.SetCanvasClip(0, 9, 0, 9);
  element.Hide(false);
  Clear();
  element.Paint();
  EXPECT_EQ(log_, (CallLog{"begin", "end"})) << "hidden";
}

// The rows fix the precedence. The selected colour is used only when it is followed, is set and
// the element has no focus. The focused colour serves focus, selection and a followed colour that
// is missing. The plain text colour remains when none of these applies or the focused colour is
// not set.
TEST_F(SkinElementPaint, TheTextColourFollowsFocusAndSelection) {
  struct Case {
    const char* name;
    bool focused;
    bool selected;
    // Not the same as being selected: an element that is merely selected gets the focused colour
    // 3,3,3, not 2,2,2.
    bool useSelectedColour;
    bool hasSelectedColour;
    bool hasFocusedColour;
    const char* colour;
  };
  // Text 1,1,1, selected 2,2,2, focused 3,3,3.
  const Case cases[] = {
      {"plain", false, false, false, true, true, "1,1,1"},
      {"focused with selected and focused colours: the focused one", true, false, false, true, true, "3,3,3"},
      {"focused while following the selected colour: still the focused one", true, false, true, true, true, "3,3,3"},
      {"following the selected colour", false, false, true, true, true, "2,2,2"},
      {"following a selected colour that is not set: the focused one", false, false, true, false, true, "3,3,3"},
      {"selected", false, true, false, true, true, "3,3,3"},
      {"focused without a focused colour", true, false, false, true, false, "1,1,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Properties properties{{"coordinates", "0,0,50,10"}, {"textcolor", "1,1,1"}, {"text", "Go"}};
    if (c.hasSelectedColour) properties.push_back({"selectedtextcolor", "2,2,2"});
    if (c.hasFocusedColour) properties.push_back({"focussedtextcolor", "3,3,3"});
    TestNode node(properties);
    SkinElement element(&node);
    AddAndCreate(element);
    element.SetSelected(c.selected);
    element.SetUseSelectedColour(c.useSelectedColour);
    // Both branches assign, because the element of the previous case is gone and a case without
    // focus must not inherit it.
    frame_.focused = c.focused ? &element : nullptr;
    EXPECT_EQ(Describe(element.GetCurrentTextColour()), c.colour);
    log_.clear();
    ASSERT_NE(element.GetTextLayout(), nullptr);
    // An assertion, since the next line indexes the first entry. The search there looks only for
    // the colour, as the other parts of the line do not matter here.
    ASSERT_EQ(Only("layout").size(), 1u);
    EXPECT_NE(Only("layout")[0].find(std::string("colour ") + c.colour), std::string::npos) << Only("layout")[0];
  }
}

// The layout width is the element's width less the text space on both sides: 100 - 2 x 2 = 96 at
// first, and 120 - 2 x 2 = 116 after the resize.
TEST_F(SkinElementPaint, TheTextLayoutIsCachedUntilTextWidthOrColourChange) {
  TestNode node(Properties{{"coordinates", "0,0,100,20"},
                           {"text", "Hello"},
                           {"textspace", "2"},
                           {"font", "0"},
                           {"wordbreak", "yes"},
                           {"maxnumoftextlines", "2"}});
  SkinElement element(&node);
  EXPECT_EQ(element.GetTextLayout(), nullptr) << "not created";
  AddAndCreate(element);
  log_.clear();
  TextLayout* layout = element.GetTextLayout();
  ASSERT_NE(layout, nullptr);
  // The same pointer, together with the single layout line below, shows that the second call did
  // not build anything.
  EXPECT_EQ(element.GetTextLayout(), layout);
  EXPECT_EQ(Only("layout"), CallLog{"layout \"Hello\" font 0 colour 0,0,0 width 96 breaks \" \" lines 2"});
  element.SetText("Bye", false);
  // Reading through the old pointer works because a new text only marks the layout stale and does
  // not free it.
  EXPECT_EQ(layout->GetWidth(), -1) << "a new text marks the layout stale";
  // Rebuilds before the resize. Without this call the change of text and the change of width would
  // be served by one rebuild, and the count below would be two instead of three.
  element.GetTextLayout();
  element.Resize(120, 20);
  element.GetTextLayout();
  EXPECT_EQ(Only("layout").size(), 3u);
  EXPECT_EQ(Only("layout").back(), "layout \"Bye\" font 0 colour 0,0,0 width 116 breaks \" \" lines 2");
  // The extent keeps the full width of the element, 0 to 119, but ends with the text at 16 rather
  // than at the element's bottom edge 19.
  EXPECT_EQ(element.GetExtentRect(), (SkinRect{0, 119, 0, 16})) << "text top + 2 x text space + text height";

  SkinElement empty;
  AddAndCreate(empty);
  EXPECT_EQ(empty.GetTextLayout(), nullptr) << "no text";
  // Without text there is no layout to measure, so the extent falls back to the whole local
  // rectangle.
  EXPECT_EQ(empty.GetExtentRect(), empty.GetLocalRect());
}

// The text area starts as {10, 209, 2, 11}. Clipping to the element gives {10, 99, 2, 11}, the
// inset of 1 gives {11, 98, 3, 10}, and the offset 3, -1 gives {14, 101, 2, 9}. The shift comes
// after the clipping, so the right edge may pass the element's own 99.
TEST_F(SkinElementPaint, TextIsDrawnInsideItsSpaceAtItsOffset) {
  TestNode node(Properties{{"coordinates", "0,0,100,20"},
                           {"textcoordinates", "10,2,200,10"},
                           {"text", "Hi"},
                           {"textspace", "1"},
                           {"align", "center"},
                           {"bgcolor", "9,9,9"}});
  SkinElement element(&node);
  AddAndCreate(element);
  element.SetTextOffset(3, -1);
  element.SetFirstTextLine(1);
  log_.clear();
  element.PaintText(element.EnsureCanvas());
  EXPECT_EQ(Only("text"), CallLog{"text {14, 101, 2, 9} flags 10 line 1"})
      << "clipped to the element, inset by the text space, then shifted";
  EXPECT_EQ(Only("bk mode"), (CallLog{"bk mode 2", "bk mode 0"}));
  EXPECT_EQ(Only("brush"), CallLog{"brush 9,9,9"});

  SkinElement silent;
  AddAndCreate(silent);
  log_.clear();
  silent.PaintText(silent.EnsureCanvas());
  EXPECT_TRUE(log_.empty()) << "no text, nothing drawn";
}

TEST_F(SkinElementPaint, PaintToDrawsTheContentIntoAnotherElementsCanvas) {
  TestNode listNode(Properties{{"name", "List"}, {"coordinates", "0,0,100,100"}});
  TestNode itemNode(Properties{{"name", "Item"}});
  SkinElement list(&listNode);
  // Never added to a container or created, so its parent is null before PaintTo; that null is what
  // has to be restored. While painting, it borrows the list as its parent and becomes the owner of
  // the canvas.
  ContentElement item(log_, &itemNode);
  AddAndCreate(list);
  SkinCanvas* canvas = list.EnsureCanvas();
  log_.clear();
  item.PaintTo(canvas);
  EXPECT_EQ(log_, (CallLog{"begin", "content of Item under List", "end"}));
  EXPECT_EQ(canvas->GetOwner(), &list) << "restored";
  EXPECT_EQ(item.GetParent(), nullptr) << "restored";
}

TEST_F(SkinElementPaint, UpdateFlushesUnlessPaintLocked) {
  SkinElement element;
  element.SetName("Clock");
  AddAndCreate(element);
  element.LockPaint();
  Clear();
  element.Update();
  EXPECT_TRUE(log_.empty());
  element.UnlockPaint();
  element.Update();
  // Exactly one flush and one window update: the call made under the lock is dropped, and
  // unlocking does not make up for it.
  EXPECT_EQ(log_, (CallLog{"flush", "update window Clock"}));
}

}  // namespace
