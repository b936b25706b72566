// The traffic views over a fixture store: the filter's parts and sort orders (on copies of the
// keys: the store's messages stay as they were), the letters-first name comparison, the list with
// its country headers, its length, its selection and its reception icon, and the detail's text
// with its events, distance and delay lines. Hostile skin formats fill only what fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/TmcNotification.h"
#include "guidanceui/TrafficMessageFilter.h"
#include "guidanceui/TrafficMessageListView.h"
#include "guidanceui/TrafficMessageView.h"
#include "mapview/TtiEventType.h"
#include "platform/MessageLoop.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateIcon.h"
#include "support/GuidanceFormFixture.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

// Event types 1 to 3 and 14 with texts 51001 to 51003 and 51014, list icons 10 + type (on the
// route 20 + type); type 4 has the icon position -1.
class TrafficViewsTypes : public TtiEventCatalog {
 public:
  // Code 1, for example, gets text 51001 and the icons 11 off the route and 21 on it. That 21 is
  // the "21#" in front of an on-route row in the list tests. Code 4 gets -1 for both, so its icon
  // must be hidden wherever it is shown.
  TrafficViewsTypes() {
    for (int code : {1, 2, 3, 4, 14}) {
      auto type = std::make_unique<TtiEventType>();
      type->SetDescription(51000 + code);
      type->SetPosition(code == 4 ? -1 : 10 + code, false);
      type->SetPosition(code == 4 ? -1 : 20 + code, true);
      types_.emplace_back(code, std::move(type));
    }
  }
  // Returns null for an unknown code. Otherwise the pointer is borrowed from this catalog, which
  // has to outlive every view it was passed to.
  const TtiEventTypeInfo* FindEventType(std::int32_t code) override {
    for (auto& [c, type] : types_) {
      if (c == code) return type.get();
    }
    return nullptr;
  }
  // Access by index and iteration answer with nothing although GetCount reports five types, so
  // code under test gets a type from this catalog by its code alone.
  const TtiEventTypeInfo* GetEventTypeAt(std::int32_t) override { return nullptr; }
  std::int32_t GetCount() override { return static_cast<std::int32_t>(types_.size()); }
  bool StartIteration() override { return false; }
  bool Next(std::int32_t&, const TtiEventTypeInfo*&) override { return false; }

 private:
  // Each type lives on the heap, so pointers handed out by FindEventType stay good even if the
  // vector moves its elements.
  std::vector<std::pair<int, std::unique_ptr<TtiEventType>>> types_;
};

// A country header's text id is 5000 plus the message's group, so group 41 reads "Switzerland".
// 51001 is the one event text with a %s: it takes the event's length, or nothing when the length
// is 0, which leaves "Jam " with its trailing space.
constexpr char kTrafficViewsTexts[] =
    R"(5041 : "Switzerland"; 5043 : "Austria"; 5049 : "Germany"; 10201 : "Updated"; 10211 : "between"; 10212 : "and";
51001 : "Jam %s"; 51002 : "Roadworks"; 51003 : "Slow traffic"; 51014 : "Closed"; 60001 : "Ahead"; 60002 : "Delay";)";

// The tests look elements up by these ids. TTINotAvailable starts hidden, so a test that sees it
// visible knows the view showed it. The texts "skin" reveal whether the detail view wrote to an
// element or left it alone.
constexpr char kTrafficViewsForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  TTIOverviewArea
  {
    TTIList { class : listbox; id : 1; coordinates : 0,0,320,120; MaxNumMessages : 5; }
    TimeInfo { class : skintext; id : 2; coordinates : 0,120,320,20; }
    TTINotAvailable { class : skintext; id : 3; coordinates : 0,140,320,20; visibility : hiddenenabled; }
    TMC_Icon { class : nstateicon; id : 4; states : 3; coordinates : 300,0,20,20; }
  }
  TTIDetailArea
  {
    TTIStreetIdentifier { class : skintext; id : 1; text : skin; coordinates : 0,0,100,20; }
    TTIIcon { class : skintext; id : 2; coordinates : 100,0,20,20; }
    TTIRoadFromTo { class : skintext; id : 3; text : skin; coordinates : 0,20,320,20; }
    TTIText { class : skintext; id : 4; coordinates : 0,40,320,100; Distance : "%s %s"; DistanceID : 60001;
              TravelTimeLoss : "%s: %s"; TravelTimeLossID : 60002; }
  }
}
)";

class TrafficViewsTest : public GuidanceFormFixture {
 protected:
  // The store holds plain pointers to messages that messages_ owns, so the entries are taken out
  // while the messages still exist. The host exits before the base fixture is torn down, and tests
  // that made no host skip that step.
  void TearDown() override {
    for (auto& message : messages_) store_.messages.RemoveKey(message->id);
    if (host_ && host_->IsInitialised()) host_->Exit();
    host_.reset();
    GuidanceFormFixture::TearDown();
  }

  // A message of the store: located when `located`, on the route from routeStart when >= 0.
  TrafficMessage& Add(std::int32_t id, std::uint16_t country, bool located, std::int32_t routeStart = -1,
                      const char* road = "", const char* from = "", const char* to = "") {
    // The message is on the heap, so the returned reference survives later calls that grow
    // messages_. A test can go on changing a message after adding others.
    auto message = std::make_unique<TrafficMessage>();
    message->id = id;
    message->group = country;
    if (located) {
      // Having a detail is what makes a message located. Without one, the route start and the
      // three names passed in are dropped.
      message->detail = std::make_unique<TrafficMessageDetail>();
      message->detail->onRoute = routeStart >= 0 ? 1 : 0;
      message->detail->routeStart = routeStart;
      TrafficMessageDetail::CopyName(message->detail->roadNumber, road);
      TrafficMessageDetail::CopyName(message->detail->startRoad, from);
      TrafficMessageDetail::CopyName(message->detail->endRoad, to);
      // Kept equal to the number of added messages with a detail, as the store's count is not
      // derived from the map here.
      ++store_.detailCount;
    }
    // The id is also the key. Adding the same id twice would replace the store's entry while the
    // fixture kept both messages, so each test uses distinct ids.
    store_.messages[id] = message.get();
    messages_.push_back(std::move(message));
    return *messages_.back();
  }
  static std::vector<std::int32_t> Ids(const TrafficMessageList& list) {
    std::vector<std::int32_t> ids;
    for (const TrafficMessage* message : list) ids.push_back(message->id);
    return ids;
  }
  // The skin is written before the host is built and initialised. A failed ASSERT here leaves just
  // this helper, not the calling test, which would then run on with a host that is not ready.
  void MakeHost() {
    WriteSkin(std::string(kAreaTexts) + kTrafficViewsTexts, kTrafficViewsForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
  }
  // The snapshot with the store and the current country.
  void WriteStore(std::uint16_t country, std::int32_t remaining = -1) {
    // Route starts and the remaining distance share one scale, counted back from the destination:
    // with 9000 remaining, a message at 5000 is 4 km ahead, and with 4000 remaining it is already
    // behind.
    SnapshotValues values;
    values.trafficStore = &store_;
    values.countryCode = country;
    values.remainingDistance = remaining;
    writer_.Write(values);
  }
  // The list form opened over the snapshot; closed by the caller.
  std::unique_ptr<TrafficMessageListView> OpenList() {
    // The view works on the fixture's selection_, top_ and selected_ through pointers, so a test
    // sets selection_ before opening and reads the results after StoreSelection. The caller must
    // keep the returned view until the form is closed.
    auto view = std::make_unique<TrafficMessageListView>(&info_, &types_,
                                                         TrafficListSelection{&selection_, &top_, &selected_});
    view->SetUnitManager(&units_);
    AreaRect rect{0, 319, 40, 199};
    EXPECT_TRUE(host_->OpenForm(TrafficMessageListView::kFormName, view.get(), &rect, view.get(), nullptr, nullptr, 1));
    return view;
  }
  // Running the message loop until idle handles whatever the close has queued while the caller's
  // view still exists. A view destroyed earlier could still be called.
  void Close(const char* name) {
    host_->CloseForm(name, 0);
    ce::RunUntilIdle();
  }
  // An entry without text becomes an empty string rather than being skipped, so positions in the
  // result match the list's rows. A missing list gives no rows.
  std::vector<std::string> Rows(TrafficMessageListView& view) {
    std::vector<std::string> rows;
    ListBox* list = view.GetList();
    for (int i = 0; list != nullptr && i < list->GetEntryCount(); ++i) rows.push_back(list->GetEntry(i)->text.value_or(""));
    return rows;
  }
  std::string DetailText(const TrafficMessage& message, std::int32_t remaining) {
    WriteStore(49, remaining);
    // The detail view reads the message through a pointer to selected_. The assignment passes on
    // the message as it is now, so a test that changes a delay afterwards has to call DetailText
    // again.
    selected_ = message;
    TrafficMessageView view(&info_, &selected_, &types_);
    view.SetUnitManager(&units_);
    AreaRect rect{0, 319, 40, 199};
    EXPECT_TRUE(host_->OpenForm(TrafficMessageView::kDetailFormName, &view, &rect, nullptr, nullptr, nullptr, 1));
    // The text is copied into a string before the form closes, because the pointer belongs to the
    // form's element.
    const char* text = host_->FindElement(TrafficMessageView::kDetailFormName, 4)->GetText();
    std::string result = text != nullptr ? text : "";
    Close(TrafficMessageView::kDetailFormName);
    return result;
  }

  TrafficMessageStore store_;
  std::vector<std::unique_ptr<TrafficMessage>> messages_;
  TrafficViewsTypes types_;
  // -1 stands for no stored row, and the list then opens on row 0.
  std::int32_t selection_ = -1;
  std::int32_t top_ = -1;
  TrafficMessage selected_;
};

// The first differing character decides, without reading numbers: "A10" comes before "A9" because
// '1' is below '9'. A letter beats a digit there, so "AB" precedes "A1". A prefix comes before the
// longer name, but an empty or null name goes behind any other. Case counts: 'a' follows 'B'.
TEST(TrafficViewsNames, LettersComeBeforeDigitsAtTheFirstDifference) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"A1", "AB", 1},  {"B2", "B10", 1}, {"A", "AB", -1},   {"A10", "A9", -1}, {"AB", "A1", -1},
      {"", "A", 1},     {nullptr, "", 0}, {"A", nullptr, -1}, {"B7", "B7", 0},   {"a", "B", 1},
  };
  for (const auto& c : cases) {
    // Null names are replaced first, since building a std::string from a null pointer is
    // undefined.
    SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
    const int result = CompareNamesLettersFirst(c.a, c.b);
    // Reduces the result to -1, 0 or 1, so the test depends on its sign and not on its size.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }
}

// Country outranks each order's own key. Message 1 has the largest route start, 9000, yet stands
// behind message 3, which is off the route, because its country is 43 and not 49. Message 5 comes
// last throughout, having no detail.
TEST_F(TrafficViewsTest, EachSortOrderOrdersTheLocatedMessagesWithTheCurrentCountryFirst) {
  Add(1, 43, true, 9000, "A1", "Linz", "Wels");
  Add(2, 49, true, 2000, "B96", "Neubrandenburg", "Anklam");
  Add(3, 49, true, -1, "A20", "Anklam", "Jarmen");
  Add(4, 49, true, 7000, "A10", "Berlin", "Zehdenick");
  Add(5, 49, false);
  messages_[0]->detail->position = std::make_unique<MapPoint>(1000, 0);
  messages_[1]->detail->position = std::make_unique<MapPoint>(300, 0);
  messages_[3]->detail->position = std::make_unique<MapPoint>(100, 0);
  // This puts B96 in front in order 2. By name alone A10 and A20 would precede it.
  messages_[1]->detail->roadNumberPreferred = 1;
  const struct {
    const char* name;
    int order;
    bool destination;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {"0: nearest the destination, unplaced last", 0, true, {4, 2, 3, 1, 5}},
      {"1: nearest ahead on the route, off the route last", 1, false, {4, 2, 3, 1, 5}},
      {"2: found roads first, then letters first", 2, false, {2, 4, 3, 1, 5}},
      {"3: from name", 3, false, {3, 4, 2, 1, 5}},
      {"4: to name", 4, false, {2, 3, 4, 1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrafficMessageFilter filter(49);
    if (c.destination) filter.SetDestination(MapPoint(0, 0));
    // The starting order 5, 1, 3, 2, 4 matches none of the expected ones, so a sort that did
    // nothing would fail every case.
    TrafficMessageList list = {messages_[4].get(), messages_[0].get(), messages_[2].get(), messages_[1].get(),
                               messages_[3].get()};
    filter.SortLocated(list, c.order);
    EXPECT_EQ(Ids(list), c.ids);
  }
  // Countries and the store's messages are untouched.
  EXPECT_EQ(messages_[0]->group, 43);
  EXPECT_EQ(messages_[1]->group, 49);
}

// In the first case the route gives 2 (5000) and 1 (3000), the other located ones 4 (country 49)
// and 3 (43), and the unlocated ones 7 and 5 by text, then 6. Message 6 has the text "a" as well,
// but its country is not the current one.
TEST_F(TrafficViewsTest, TheFilterListsTheRouteThenTheOtherLocatedThenTheUnlocatedMessages) {
  Add(1, 41, true, 3000);
  Add(2, 49, true, 5000);
  Add(3, 43, true);
  Add(4, 49, true);
  Add(5, 49, false).SetText("b");
  Add(6, 41, false).SetText("a");
  Add(7, 49, false).SetText("a");
  const struct {
    const char* name;
    TrafficListSettings settings;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {"the overview's settings", {}, {2, 1, 4, 3, 7, 5, 6}},
      {"mode 0: every located message by road", {1, 1, 2, 0, 0, 1}, {2, 4, 1, 3, 7, 5, 6}},
      {"mode 2: the route only, no unlocated", {1, 0, 2, 2, 0, 1}, {2, 1}},
      {"another mode: only the unlocated", {1, 1, 2, 7, 0, 1}, {7, 5, 6}},
      {"nothing located", {0, 1, 2, 1, 0, 1}, {7, 5, 6}},
  };
  std::vector<std::pair<std::int32_t, std::uint16_t>> before;
  for (const auto& message : messages_) before.emplace_back(message->id, message->group);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrafficMessageFilter filter(49);
    // The list starts with message 1 in it, so Apply has to replace the contents. Appending would
    // leave a stray 1 in the cases that expect 7, 5, 6.
    TrafficMessageList out = {messages_[0].get()};
    EXPECT_EQ(filter.Apply(store_, c.settings, out), !c.ids.empty());
    std::vector<std::int32_t> ids = Ids(out);
    // Without roads order 2 leaves the current country's two of mode 0 equal: in either order.
    if (c.settings.mode == 0 && ids.size() >= 2) std::sort(ids.begin(), ids.begin() + 2);
    EXPECT_EQ(ids, c.ids);
  }
  std::vector<std::pair<std::int32_t, std::uint16_t>> after;
  for (const auto& message : messages_) after.emplace_back(message->id, message->group);
  EXPECT_EQ(after, before);
}

// A header appears where the country changes from one row to the next, so Germany gets one on its
// return after Switzerland. The first row, of the current country 49, has none. Rows without
// events carry neither an icon number nor an event text, and empty road, from and to names leave
// no dash behind.
TEST_F(TrafficViewsTest, TheListGroupsByCountryWithHeadersAndShowsTheUpdateTime) {
  MakeHost();
  Add(1, 49, true, 9000, "B96", "Neubrandenburg", "Anklam").events.Add(TrafficEvent{4, 255, 1});
  Add(2, 41, true, 5000, "A1", "Zurich", "");
  Add(3, 49, true, -1, "", "", "Jarmen");
  Add(4, 43, true);
  // Day and month are shown without leading zeros, the minute with one, and the seconds are left
  // out.
  store_.lastUpdate = DateTime(2024, 5, 1, 19, 7, 0);
  WriteStore(49);
  auto view = OpenList();
  EXPECT_EQ(Rows(*view), (std::vector<std::string>{"21#B96^n^Neubrandenburg -^n^Anklam^n^Jam 4 km ", "Switzerland",
                                                   "A1^n^Zurich^n^", "Germany", "Jarmen^n^", "Austria", "^n^"}));
  EXPECT_STREQ(host_->FindElement(TrafficMessageListView::kFormName, 2)->GetText(), "Updated: 1.5.2024, 19:07");
  EXPECT_TRUE(view->GetList()->IsVisible());
  EXPECT_FALSE(host_->FindElement(TrafficMessageListView::kFormName, 3)->IsVisible());
  Close(TrafficMessageListView::kFormName);
}

// Route starts run from 1000 to 12000 and the largest is nearest, so the five rows hold the ids 12
// down to 8. Row 3 exists and is message 9. Rows -1 and 9 lie outside 0 to 4 and fall back to row
// 0, message 12.
TEST_F(TrafficViewsTest, TheListShowsAtMostItsMaximumSelectsAValidRowAndStoresTheSelection) {
  MakeHost();
  for (int id = 1; id <= 12; ++id) Add(id, 49, true, 1000 * id);
  WriteStore(49);
  for (std::int32_t wanted : {-1, 9, 3}) {
    SCOPED_TRACE(wanted);
    selection_ = wanted;
    auto view = OpenList();
    EXPECT_EQ(view->GetList()->GetEntryCount(), 5);
    EXPECT_EQ(view->GetList()->GetSelected(), wanted == 3 ? 3 : 0);
    view->StoreSelection();
    // Nearest ahead first: the row's message is the one with the largest route start.
    EXPECT_EQ(selected_.id, 12 - view->GetList()->GetSelected());
    EXPECT_EQ(selection_, view->GetList()->GetSelected());
    // Closing inside the loop lets the next pass open the same form again with a new selection.
    Close(TrafficMessageListView::kFormName);
  }
}

// The snapshot does have a store here, just one without messages.
TEST_F(TrafficViewsTest, AnEmptyStoreHidesTheListAndTheTimeAndSaysSo) {
  MakeHost();
  WriteStore(49);
  auto view = OpenList();
  EXPECT_FALSE(view->GetList()->IsVisible());
  EXPECT_FALSE(host_->FindElement(TrafficMessageListView::kFormName, 2)->IsVisible());
  EXPECT_TRUE(host_->FindElement(TrafficMessageListView::kFormName, 3)->IsVisible());
  Close(TrafficMessageListView::kFormName);
}

// With five states the level is the state. With two, levels 2 and 4 give 1 and the others 0. With
// three, levels 1 and 3 give the middle state and 4 the last. Levels 5 and -1 are out of range and
// give -1.
TEST_F(TrafficViewsTest, TheReceptionIconFollowsTheReceiverButNotItsOpeningAndClosing) {
  const struct {
    int level, states, state;
  } table[] = {{0, 2, 0}, {1, 2, 0}, {2, 2, 1}, {3, 2, 0}, {4, 2, 1}, {1, 3, 1}, {3, 3, 1}, {4, 3, 2},
               {3, 5, 3}, {4, 5, 4}, {5, 5, -1}, {-1, 3, -1}};
  for (const auto& t : table) {
    EXPECT_EQ(TrafficMessageListView::ReceptionIconState(t.level, t.states), t.state) << t.level << " of " << t.states;
  }
  MakeHost();
  WriteStore(49);
  auto view = OpenList();
  auto* icon = dynamic_cast<NStateIcon*>(host_->FindElement(TrafficMessageListView::kFormName, 4));
  ASSERT_NE(icon, nullptr);
  // Level 3 on the skin's three-state icon gives state 1. The notifications that follow carry
  // level 4, which would move the icon to 2 if the view took it over.
  view->OnStationInfo(TmcNotification(TmcNotification::kStation, "", 3, 0));
  EXPECT_EQ(icon->GetState(), 1);
  for (std::int32_t id : {TmcNotification::kFound, TmcNotification::kLost}) {
    view->OnStationInfo(TmcNotification(id, "", 4, 0));
    EXPECT_EQ(view->GetReceiverState(), 3);
    EXPECT_EQ(icon->GetState(), 1);
  }
  Close(TrafficMessageListView::kFormName);
}

// Filling stops at the first conversion that has no matching text left, and the rest is copied as
// it stands. Two names fill two of three %s and leave "%s%n". In the distance format %d cannot
// take a text, so even the later %s stays. In printf, %n would write through a pointer argument.
TEST_F(TrafficViewsTest, HostileSkinFormatsFillOnlyTheConversionsThatFit) {
  constexpr char kHostileForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; }
  TTIOverviewArea { TTIList { class : listbox; id : 1; coordinates : 0,0,320,120; RoadInfoBetween : "%s%s%s%n"; } }
  TTIDetailArea { TTIText { class : skintext; id : 4; coordinates : 0,40,320,100; Distance : "%s%d%n%s"; DistanceID : 60001; } }
}
)";
  WriteSkin(std::string(kAreaTexts) + R"(51001 : "%s%s%n"; 60001 : "Ahead";)", kHostileForms);
  host_ = std::make_unique<SkinHost>(&settings_);
  ASSERT_TRUE(host_->Init());
  TrafficMessage& message = Add(1, 49, true, 5000, "A20", "Anklam", "Jarmen");
  message.events.Add(TrafficEvent{3, 255, 1});
  WriteStore(49, 9000);
  auto view = OpenList();
  EXPECT_EQ(Rows(*view), std::vector<std::string>{"21#A20^n^AnklamJarmen%s%n^n^3 km %s%n"});
  Close(TrafficMessageListView::kFormName);
  EXPECT_EQ(DetailText(message, 9000), "3 km %s%n.^n^^n^Ahead%d%n%s^n^");
}

TEST_F(TrafficViewsTest, TheDetailComposesLocationEventsTextDistanceAndDelay) {
  MakeHost();
  // Both ends and a route start of 5000 are set, so each message made here has a "between" line
  // and, with 9000 remaining, a distance of 4 km.
  const auto located = [&](std::int32_t id) -> TrafficMessage& {
    TrafficMessage& message = Add(id, 49, true, 5000);
    TrafficMessageDetail::CopyName(message.detail->startLocation, "Neubrandenburg");
    TrafficMessageDetail::CopyName(message.detail->endLocation, "Anklam");
    return message;
  };
  TrafficMessage& plain = Add(1, 49, false);
  plain.SetText("Fog");
  // An unlocated message shows its own text unchanged, without a distance line even though a
  // remaining distance is known.
  EXPECT_EQ(DetailText(plain, 9000), "Fog");

  TrafficMessage& three = located(2);
  for (const TrafficEvent& event : {TrafficEvent{0, 255, 1}, TrafficEvent{0, 255, 2}, TrafficEvent{0, 255, 3}}) {
    three.events.Add(event);
  }
  // The delay is cut down to whole minutes, so 59 still produces a line and reads "0 min", while 0
  // itself drops the line.
  three.detail->delay = 59;
  EXPECT_EQ(DetailText(three, 9000),
            "between Neubrandenburg and Anklam:^n^Jam , Roadworks, Slow traffic.^n^^n^Ahead 4 km ^n^Delay: 0 min");
  // Behind the vehicle: no distance; no delay known: no delay line.
  three.detail->delay = 0;
  EXPECT_EQ(DetailText(three, 4000), "between Neubrandenburg and Anklam:^n^Jam , Roadworks, Slow traffic.^n^^n^");

  TrafficMessage& twelve = located(3);
  // The two events of type 14 are the eleventh and twelfth, behind the ten that are shown. They
  // still suppress the delay of 600, so the check for a closed road has to look at the whole event
  // list and not just at the displayed part.
  for (int i = 0; i < 12; ++i) twelve.events.Add(TrafficEvent{0, 255, i < 10 ? 2 : 14});
  twelve.detail->delay = 600;
  const std::string text = DetailText(twelve, 9000);
  std::size_t shown = 0;
  for (std::size_t at = text.find("Roadworks"); at != std::string::npos; at = text.find("Roadworks", at + 1)) ++shown;
  EXPECT_EQ(shown, 10u);
  EXPECT_EQ(text.find("Closed"), std::string::npos) << "only the first ten events";
  EXPECT_EQ(text.find("Delay"), std::string::npos) << "a closed road has no delay";
}

// Event type 4 has no icon position, so element 2 is hidden. The street and from-to elements keep
// "skin", because the view has no location to put there, while the text element does get the
// message's own text.
TEST_F(TrafficViewsTest, TheDetailHidesAnIconWithoutPositionAndKeepsTheSkinTextsOfAnUnlocatedMessage) {
  MakeHost();
  TrafficMessage& message = Add(1, 49, false);
  message.events.Add(TrafficEvent{0, 255, 4});
  message.SetText("Fog");
  selected_ = message;
  TrafficMessageView view(&info_, &selected_, &types_);
  AreaRect rect{0, 319, 40, 199};
  ASSERT_TRUE(host_->OpenForm(TrafficMessageView::kDetailFormName, &view, &rect, nullptr, nullptr, nullptr, 1));
  EXPECT_FALSE(host_->FindElement(TrafficMessageView::kDetailFormName, 2)->IsVisible());
  EXPECT_STREQ(host_->FindElement(TrafficMessageView::kDetailFormName, 1)->GetText(), "skin");
  EXPECT_STREQ(host_->FindElement(TrafficMessageView::kDetailFormName, 3)->GetText(), "skin");
  EXPECT_STREQ(host_->FindElement(TrafficMessageView::kDetailFormName, 4)->GetText(), "Fog");
  Close(TrafficMessageView::kDetailFormName);
}

}  // namespace
