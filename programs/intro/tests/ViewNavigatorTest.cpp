// The getting-started viewer's page records and navigation on texts of the test's choosing (no
// skin: the pages' forms are not built, the navigation and numbering are the same).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/AppServices.h"
#include "foundation/Application.h"
#include "foundation/SettingsStore.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "programs/intro/ViewNavigator.h"
#include "programs/intro/ViewRecord.h"

namespace {

using ViewTexts = std::map<int, std::string>;

// The lookup keeps a reference to the map and returns pointers into its strings, so the map must
// outlive every navigator or parse that uses it, and entries erased before a call are gone for the
// lookup too. An id without an entry gives null, not an empty string.
ViewTextLookup LookupOf(const ViewTexts& texts) {
  return [&texts](int id) -> const char* {
    const auto found = texts.find(id);
    return found == texts.end() ? nullptr : found->second.c_str();
  };
}

// Each row feeds one record text to Parse and compares all nine members, so a field that slips by
// one position shows up. The fields after the fifth are told apart by their number: one more is
// the marker, two more are the previous and next ids, three more are both ids and then the marker.
TEST(ViewRecord, FieldsTextsOrIdsAndTheirLimits) {
  // Text 501 has 300 characters, and the row that names it expects 254: the limit applies to the
  // text found, not to the id written in the record.
  const ViewTexts texts = {{500, "Title of 500"}, {501, std::string(300, 'd')}};
  // Forty characters exceed the limit of 31 that the form, title, description title and picture
  // share; the form becomes "Form" and 27 times 'n'.
  const std::string longName(40, 'n');
  struct Case {
    const char* name;
    std::string text;
    ViewRecord expected;
  } cases[] = {
      {"fewer than five fields", "Form;T;DT;D", {}},
      {"five fields", "Form;T;DT;D;Pic.png", {true, "Form", "T", "DT", "D", "Pic.png", "", -1, -1}},
      {"six: the marker", "Form;T;DT;D;Pic.png;FirstView",
       {true, "Form", "T", "DT", "D", "Pic.png", "FirstView", -1, -1}},
      {"seven: previous and next", "Form;T;DT;D;Pic.png;9001;9003",
       {true, "Form", "T", "DT", "D", "Pic.png", "", 9001, 9003}},
      {"eight: ids and the marker", "Form;T;DT;D;Pic.png;-1;9009;LastView",
       {true, "Form", "T", "DT", "D", "Pic.png", "LastView", -1, 9009}},
      {"ids of texts, a missing one empty, 0 as its own text", "Form;500;0;499;P",
       {true, "Form", "Title of 500", "0", "", "P", "", -1, -1}},
      {"cut fields", "Form" + longName + ";" + longName + ";" + longName + ";501;" + longName,
       {true, ("Form" + longName).substr(0, 31), longName.substr(0, 31), longName.substr(0, 31),
        std::string(254, 'd'), longName.substr(0, 31), "", -1, -1}},
      {"a line end ends the record", "Form;T;DT;D;P\r\n;9001;9002;FirstView",
       {true, "Form", "T", "DT", "D", "P", "", -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewRecord record = ViewRecord::Parse(c.text.c_str(), LookupOf(texts));
    // The row with four fields expects a default record, so a rejected text must leave no partly
    // filled members behind.
    EXPECT_EQ(record.valid, c.expected.valid);
    EXPECT_EQ(record.form, c.expected.form);
    EXPECT_EQ(record.title, c.expected.title);
    EXPECT_EQ(record.descriptionTitle, c.expected.descriptionTitle);
    EXPECT_EQ(record.description, c.expected.description);
    EXPECT_EQ(record.picture, c.expected.picture);
    EXPECT_EQ(record.marker, c.expected.marker);
    EXPECT_EQ(record.previous, c.expected.previous);
    EXPECT_EQ(record.next, c.expected.next);
  }
  EXPECT_FALSE(ViewRecord::Parse(nullptr, LookupOf(texts)).valid);
  // Built directly instead of through Parse, so only the comparison of the marker is tested.
  EXPECT_TRUE((ViewRecord{true, "", "", "", "", "", "firstview"}).IsFirst()) << "markers ignore case";
}

// Five pages with the markers on the first and the last, and series that break the numbering.
TEST(ViewNavigatorNumbering, PositionAndCountFromTheMarkers) {
  // A position of 0 means that no FirstView page was reached going back, a count of 0 that no
  // LastView page was reached going forward. In the row with explicit ids, 9050 follows 9001 and
  // leads to 9003, which makes it 2 of 3; page 9002 lies between them by number but is not
  // counted.
  struct Case {
    const char* name;
    ViewTexts texts;
    int view;
    int position;
    int count;
  } cases[] = {
      {"markers on 9001 and 9005",
       {{9001, "F;a;b;c;p;FirstView"}, {9002, "F;a;b;c;p"}, {9003, "F;a;b;c;p"}, {9004, "F;a;b;c;p"},
        {9005, "F;a;b;c;p;LastView"}},
       9003, 3, 5},
      {"without FirstView no number",
       {{9001, "F;a;b;c;p"}, {9002, "F;a;b;c;p"}, {9003, "F;a;b;c;p;LastView"}}, 9002, 0, 0},
      {"without LastView no count",
       {{9001, "F;a;b;c;p;FirstView"}, {9002, "F;a;b;c;p"}}, 9002, 2, 0},
      {"explicit ids across gaps and against the order",
       {{9001, "F;a;b;c;p;-1;9050;FirstView"}, {9002, "F;a;b;c;p"}, {9050, "F;a;b;c;p;9001;9003"},
        {9003, "F;a;b;c;p;9050;-1;LastView"}},
       9050, 2, 3},
      {"a loop of explicit ids without markers ends",
       {{9001, "F;a;b;c;p;9002;9002"}, {9002, "F;a;b;c;p;9001;9001"}}, 9001, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewNavigator navigator(LookupOf(c.texts));
    // The position found here is handed to CountToLast: page 9003 of the first row is third, and
    // the two pages after it make 5. In the loop row 9001 and 9002 name each other both ways, so
    // both calls must stop by themselves and give 0.
    const std::uint8_t position = navigator.CountFromFirst(c.view);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(navigator.CountToLast(c.view, position), c.count);
  }
}

// The navigation by action; the settings store of a device of its own decides the first page.
class ViewNavigatorGoTest : public ::testing::Test {
 protected:
  // The order matters: the services are reached only after InitInstance, they get the application
  // name before Init, and the tests use the settings store after that.
  void SetUp() override {
    ce::CreateDirectory(u"\\Storage", nullptr);
    application_.InitInstance();
    application_.GetServices()->SetApplicationName(String(u"Velomar"));
    application_.GetServices()->Init();
  }
  void TearDown() override { application_.GetServices()->Shutdown(); }
  SettingsStore* Store() { return application_.GetServices()->GetSettingsStore(); }
  // The default 99 stands for a value that is not stored, which keeps it apart from a stored 0 or
  // 1.
  std::uint32_t GettingStarted() {
    std::uint32_t value = 99;
    Store()->ReadDword(String(u"Help"), String(u"GettingStarted"), value, 99);
    return value;
  }

  // Declared before the application, so the device root exists first and is removed last, after
  // the application that works on it.
  ce::TestDeviceRoot root_;
  Application application_;
  // 9000 is the contents page; 9003 has no text.
  ViewTexts texts_ = {{9000, "C;a;b;c;"}, {9001, "F;a;b;c;p;FirstView"}, {9002, "F;a;b;c;p"},
                      {9004, "F;a;b;c;p;-1;9600"}, {9600, "F;a;b;c;p;LastView"}};
};

// A missing value or 0 counts as the first start and shows 9001 even when the argument asks for
// 9004. With 1 stored the argument decides: -1 gives the contents page, 9004 itself, and 9500,
// which has no text, the next existing page, 9600.
TEST_F(ViewNavigatorGoTest, TheFirstStartShowsTheWelcomePageOnce) {
  struct Case {
    std::uint32_t stored;  // 99: not stored
    int argument;
    int shown;
  } cases[] = {{99, -1, 9001}, {0, 9004, 9001}, {1, -1, 9000}, {1, 9004, 9004}, {1, 9500, 9600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.stored << " " << c.argument);
    // The rows share one store and the start before has left 1 in it, so each row sets its own
    // state; 99 is made by deleting the value.
    if (c.stored == 99) {
      Store()->DeleteValue(String(u"Help"), String(u"GettingStarted"));
    } else {
      Store()->WriteDword(String(u"Help"), String(u"GettingStarted"), c.stored);
    }
    ViewNavigator navigator(LookupOf(texts_));
    navigator.Start(c.argument);
    EXPECT_EQ(navigator.GetCurrentView(), c.shown);
    EXPECT_EQ(GettingStarted(), 1u);
    EXPECT_NE(navigator.GetContent(), nullptr);
  }
}

TEST_F(ViewNavigatorGoTest, LaterStartsWithoutTheContentsPageBeginAboveIt) {
  texts_.erase(9000);
  // With 1 stored the welcome page is ruled out as the reason for 9001; it can only come from
  // skipping the missing 9000.
  Store()->WriteDword(String(u"Help"), String(u"GettingStarted"), 1);
  ViewNavigator navigator(LookupOf(texts_));
  navigator.Start(-1);
  EXPECT_EQ(navigator.GetCurrentView(), 9001);
}

TEST_F(ViewNavigatorGoTest, ActionsMoveBetweenExistingPages) {
  ViewNavigator navigator(LookupOf(texts_));
  // Sets the starting page without Start, so the stored value plays no part in this test.
  navigator.Go(ViewNavigator::kGiven, 9001);
  struct Step {
    const char* action;
    bool handled;
    int shown;
  } steps[] = {
      {"Next", true, 9002},       {"next", true, 9004},       // 9003 has no text
      {"Next", true, 9600},       {"Next", true, 9000},       // the explicit next id; after the last: contents
      {"View-9500", true, 9600},  {"Previous", true, 9004},   // the next existing page above 9500
      {"VIEW-42", true, 9000},    {"View", true, 9000},       // out of range: contents; no number: the same
      {"Previous", true, 9000},   {"Help", false, 9000},      // nothing before the first page
      {"View-9002", true, 9002},  {"Exit", true, 9002},       // the page stays until the program ends
  };
  // One navigator runs through all steps, so each row starts on the page the row before it left; a
  // step inserted or moved changes what the later ones must expect.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.action);
    EXPECT_EQ(navigator.OnAction(step.action, nullptr), step.handled);
    EXPECT_EQ(navigator.GetCurrentView(), step.shown);
  }
  EXPECT_FALSE(navigator.OnAction(nullptr, nullptr));
}

}  // namespace
