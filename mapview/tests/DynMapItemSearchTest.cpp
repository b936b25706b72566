// The search for what lies under a tap, with fake providers: the traffic provider reports within its
// Search call, the POI and road providers from threads of their own when the test delivers. The
// map menu commands are a recording action target; the item view a recording fake.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/screen/tests/support/SkinHostFixture.h"
#include "foundation/ActionTarget.h"
#include "foundation/MainThreadInvoker.h"
#include "mapview/DynMapItemSearch.h"
#include "mapview/DynMapItemView.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "support/ImmediateItemProvider.h"

namespace {

// Gives item i the icon id kind * 100 + i, so a test can tell from one number which list an item
// came from and where it stood there.
DynMapItemArray SearchTestItems(int kind, int count) {
  DynMapItemArray items(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    items[static_cast<std::size_t>(i)].kind = kind;
    items[static_cast<std::size_t>(i)].iconId = kind * 100 + i;
  }
  return items;
}

// Reports within Search, never busy.
using SearchTestTrafficProvider = ImmediateItemProvider;

// Busy from Search until the test delivers its report from another thread.
class SearchTestWorkerProvider : public MapItemProvider {
 public:
  // Returns at once and leaves the report to Deliver; a refusal changes neither the counters nor
  // the busy flag.
  bool Search(const IntRect&, MapItemScale scale, MapItemListener* listener) override {
    if (refuse) return false;
    ++searches;
    lastScale = scale;
    listener_ = listener;
    busy = true;
    return true;
  }
  // Keeps listener_, so that Deliver can still report a search that was cancelled.
  void Cancel() override {
    ++cancels;
    busy = false;
  }
  bool IsBusy() override { return busy; }
  bool Init() override { return true; }
  void Shutdown() override {}
  // As a worker does: idle first, then the report, with no lock of its own held.
  void Deliver(const DynMapItemArray& items) {
    // The join makes Deliver synchronous: when it returns, the listener has finished on the worker
    // thread. An accepted Search must come first, since listener_ is null until then.
    std::thread worker([this, items] {
      busy = false;
      listener_->OnResults(this, items, items.empty() ? MapItemListener::kNothingFound : MapItemListener::kItems);
    });
    worker.join();
  }
  std::atomic<bool> busy{false};
  bool refuse = false;
  int searches = 0;
  int cancels = 0;
  MapItemScale lastScale;

 private:
  MapItemListener* listener_ = nullptr;
};

// The recorded index counts from one, while GetCurrentIndex counts from zero: the first of five
// items arrives here as 1 of 5.
class SearchTestView : public DynMapItemView {
 public:
  struct Shown {
    int kind, index, count;
  };
  void ShowItem(const DynMapItem& item, int index, int count) override { shown.push_back({item.kind, index, count}); }
  std::vector<Shown> shown;
};

class SearchTestCommands : public ActionTarget {
 public:
  bool OnAction(const char* action, SkinElement*) override {
    actions.emplace_back(action != nullptr ? action : "");
    onUiThread.push_back(ce::GetCurrentThreadId() == uiThread);
    return true;
  }
  std::vector<std::string> actions;
  std::vector<bool> onUiThread;
  // Taken when the fixture is built, on the thread that later runs the message loop; OnAction
  // compares its own thread with it.
  ce::DWORD uiThread = ce::GetCurrentThreadId();
};

class DynMapItemSearchTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
    skin_->RegisterActionTarget("MapMenu", &commands_);
    search_ = std::make_unique<DynMapItemSearch>(&poi_, &traffic_, &road_);
    search_->SetView(&view_);
  }
  void TearDown() override {
    // The search goes first, while the providers, the view and the command target still exist;
    // after a test that has already reset it this does nothing.
    search_.reset();
    skin_->UnregisterActionTarget("MapMenu");
    MainThreadInvoker::Instance()->Destroy();
    SkinHostFixture::TearDown();
  }
  // A 38-pixel square around (1000, 2000) at 10 units per pixel.
  bool Tap() { return search_->Search(IntRect(810, 2190, 1190, 1810), MapItemScale{10, 3}); }

  SearchTestTrafficProvider traffic_;
  SearchTestWorkerProvider poi_;
  SearchTestWorkerProvider road_;
  SearchTestView view_;
  SearchTestCommands commands_;
  std::unique_ptr<DynMapItemSearch> search_;
};

TEST_F(DynMapItemSearchTest, TrafficThenPoisThenRoadsMakeOneListShownFromItsFirstItem) {
  traffic_.items = SearchTestItems(DynMapItem::kTrafficMessage, 2);
  ASSERT_TRUE(Tap());
  EXPECT_EQ(road_.searches, 0) << "the roads follow the POIs";
  // -1 means still searching: the traffic provider has already reported its two items, but they
  // are not counted yet.
  EXPECT_EQ(search_->GetCount(), -1);
  poi_.Deliver(SearchTestItems(DynMapItem::kPoi, 3));
  // Checked before the message loop runs, so the POI report itself starts the road search, without
  // waiting for the user-interface thread.
  EXPECT_EQ(road_.searches, 1);
  EXPECT_EQ(road_.lastScale.unitsPerPixel, 10);
  road_.Deliver({});
  EXPECT_TRUE(commands_.actions.empty()) << "completions wait for the user-interface thread";
  ce::RunUntilIdle();

  EXPECT_EQ(search_->GetCount(), 5);
  ASSERT_FALSE(view_.shown.empty());
  // Looks at the latest call, as the view may be told more than once while the completions arrive.
  EXPECT_EQ(view_.shown.back().kind, DynMapItem::kTrafficMessage);
  EXPECT_EQ(view_.shown.back().index, 1);
  EXPECT_EQ(view_.shown.back().count, 5);
  const int lists[] = {0, 0, 1, 1, 1};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(search_->GetListOf(i), lists[i]) << i;
  EXPECT_EQ(search_->GetListOf(5), -1);
  DynMapItem item;
  // Index 3 lies past the two traffic items, so it is the second POI: 1 * 100 + 1 = 101.
  ASSERT_TRUE(search_->GetItem(3, item));
  EXPECT_EQ(item.iconId, 101);
  EXPECT_FALSE(search_->GetItem(5, item));
  EXPECT_EQ(item.iconId, 101) << "an index outside leaves the item";

  // One completion per report, each on the user-interface thread with the rectangle's centre.
  ASSERT_EQ(commands_.actions.size(), 3u);
  for (std::size_t i = 0; i < commands_.actions.size(); ++i) {
    EXPECT_EQ(commands_.actions[i], "dynMapSearchComplete,1000,2000");
    EXPECT_TRUE(commands_.onUiThread[i]);
  }
}

TEST_F(DynMapItemSearchTest, BrowsingWaitsForTheProvidersAndStopsAtBothEnds) {
  ASSERT_TRUE(Tap());
  search_->ShowNext();
  EXPECT_EQ(search_->GetCount(), -1) << "the POIs are searched";
  EXPECT_EQ(search_->GetCurrentIndex(), -1);
  EXPECT_TRUE(view_.shown.empty());
  poi_.Deliver(SearchTestItems(DynMapItem::kPoi, 2));
  road_.Deliver({});
  ce::RunUntilIdle();
  ASSERT_EQ(search_->GetCurrentIndex(), 0);
  const std::size_t shown = view_.shown.size();

  search_->ShowPrevious();
  EXPECT_EQ(search_->GetCurrentIndex(), 0);
  EXPECT_EQ(view_.shown.size(), shown) << "nothing before the first";
  search_->ShowNext();
  EXPECT_EQ(search_->GetCurrentIndex(), 1);
  ASSERT_EQ(view_.shown.size(), shown + 1);
  EXPECT_EQ(view_.shown.back().index, 2);
  EXPECT_EQ(view_.shown.back().count, 2);
  search_->ShowNext();
  EXPECT_EQ(search_->GetCurrentIndex(), 1);
  EXPECT_EQ(view_.shown.size(), shown + 1) << "nothing after the last";
}

TEST_F(DynMapItemSearchTest, ASecondTapCancelsTheFirstAndStartsEmpty) {
  traffic_.items = SearchTestItems(DynMapItem::kTrafficMessage, 1);
  ASSERT_TRUE(Tap());
  // The second tap finds no traffic, so the count of 1 below can come from the POI alone.
  traffic_.items.clear();
  ASSERT_TRUE(Tap());
  // The first tap found the POI provider idle and cancelled nothing; the second found it busy.
  EXPECT_EQ(poi_.cancels, 1);
  poi_.Deliver(SearchTestItems(DynMapItem::kPoi, 1));
  road_.Deliver({});
  ce::RunUntilIdle();
  EXPECT_EQ(search_->GetCount(), 1) << "the first tap's traffic message is gone";
  EXPECT_EQ(search_->GetListOf(0), 1);
}

TEST_F(DynMapItemSearchTest, WhenNoProviderStartsTheEmptyItemShowsAtOnce) {
  DynMapItemSearch search(&poi_, nullptr, &road_);
  search.SetView(&view_);
  poi_.refuse = true;
  road_.refuse = true;
  EXPECT_FALSE(search.Search(IntRect(0, 10, 10, 0), MapItemScale{1, 1}));
  // Shown without running the message loop: no report will come, so Search itself ends with the
  // empty item, and the count is 0 rather than -1.
  ASSERT_EQ(view_.shown.size(), 1u);
  EXPECT_EQ(view_.shown[0].kind, DynMapItem::kNone);
  EXPECT_EQ(view_.shown[0].count, 0);
  EXPECT_EQ(search.GetCount(), 0);
  EXPECT_FALSE(search.HasItems());
}

TEST_F(DynMapItemSearchTest, NothingArrivesAfterTheSearchIsGone) {
  traffic_.items = SearchTestItems(DynMapItem::kTrafficMessage, 1);
  ASSERT_TRUE(Tap());
  search_.reset();  // the traffic report's completion was queued, and the POI search still runs
  EXPECT_EQ(poi_.cancels, 1);
  poi_.busy = true;  // a worker that had already taken the search reports it anyway
  // Uses the listener kept from the tap, so what Search handed out must bear a call after the
  // search object is gone.
  poi_.Deliver(SearchTestItems(DynMapItem::kPoi, 1));
  // Runs whatever is still queued; without this the empty lists below would prove nothing.
  ce::RunUntilIdle();
  EXPECT_TRUE(commands_.actions.empty());
  EXPECT_TRUE(view_.shown.empty());
}

}  // namespace
