// Route versions of a leg: a superseded version stays until its last holder gives it back, the
// current one is never releasable, and holders are told outside the list's lock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Lockable.h"
#include "routing/Route.h"
#include "routing/leg/LegRouteList.h"
#include "support/HeldLocks.h"

namespace {

// Keeps what the list tells a holder. Given the list's lock, it also counts the superseded reports
// that arrive while the calling thread still holds that lock.
class RecordingHolder : public RouteHolder {
 public:
  // Without a lock the check is skipped and toldUnderLock stays 0, so the count means something
  // only for holders that were given the list's lock.
  explicit RecordingHolder(const HeldLock* lock = nullptr) : lock_(lock) {}
  void OnRouteRemoved(Route* route) override { removed.push_back(route); }
  void OnRouteSuperseded(Route* oldRoute) override {
    superseded.push_back(oldRoute);
    if (lock_ != nullptr && lock_->HeldByCaller()) ++toldUnderLock;
  }
  void OnRouteComplete(Route*) override {}
  void OnRouteDeleted(Route*) override {}
  std::vector<Route*> removed;
  std::vector<Route*> superseded;
  int toldUnderLock = 0;

 private:
  const HeldLock* lock_;
};

// The caller owns the route, while the list works with the raw pointer. The calculated field alone
// decides whether the list treats the version as ready.
std::unique_ptr<Route> NewRoute(bool ready) {
  auto route = std::make_unique<Route>(1, nullptr, nullptr);
  route->calculated = ready ? 1 : 0;
  return route;
}

// What the leg does when a holder gives a route back.
void Release(LegRouteList& list, std::unique_ptr<Route>& route, RouteHolder* holder) {
  bool releasable = false;
  // Both answers count: the return value says the list knows the route, the flag says that nobody
  // needs it any more. The entry goes before the route is destroyed, so the list never keeps a
  // pointer to a dead route. The reset leaves the caller's pointer null, which the tests read as
  // "given up".
  if (list.ReleaseHolder(route.get(), holder, &releasable) && releasable) {
    list.RemoveEntry(route.get());
    route.reset();
  }
}

TEST(LegRouteListTest, ASupersededVersionLivesUntilItsLastHolderGivesItBack) {
  HeldLock lock;
  LegRouteList list(&lock);
  RecordingHolder a(&lock);
  RecordingHolder b(&lock);
  auto v1 = NewRoute(true);
  auto v2 = NewRoute(true);
  // Kept as a plain pointer because v1 becomes null on the last release, while the list is still
  // asked about this version afterwards.
  Route* first = v1.get();

  ASSERT_TRUE(list.ReplaceCurrent(v1.get()));
  EXPECT_EQ(list.AcquireRoute(&a, false), first);
  EXPECT_EQ(list.AcquireRoute(&b, false), first);

  ASSERT_TRUE(list.ReplaceCurrent(v2.get()));
  // Each holder hears of the old version once, although neither has given it back yet.
  EXPECT_EQ(a.superseded, std::vector<Route*>{first});
  EXPECT_EQ(b.superseded, std::vector<Route*>{first});
  EXPECT_EQ(a.toldUnderLock + b.toldUnderLock, 0);
  EXPECT_TRUE(list.IsCurrent(v2.get()));
  // The superseded first version, kept by its two holds, and the current second one.
  EXPECT_EQ(list.GetCount(), 2);

  Release(list, v1, &a);
  ASSERT_NE(v1, nullptr);  // b still holds it
  EXPECT_NE(list.FindEntry(first), nullptr);
  Release(list, v1, &b);
  EXPECT_EQ(v1, nullptr);
  EXPECT_EQ(list.FindEntry(first), nullptr);
  EXPECT_EQ(list.GetCount(), 1);
}

TEST(LegRouteListTest, AHolderAskingForAReadyVersionGetsTheNewestOne) {
  LegRouteList list;
  RecordingHolder follower;
  auto v1 = NewRoute(true);
  auto v2 = NewRoute(false);
  ASSERT_TRUE(list.ReplaceCurrent(v1.get()));
  // The follower's hold on the first version is never given back in this test, so that version
  // stays in the list next to the second one.
  ASSERT_EQ(list.AcquireRoute(&follower, true), v1.get());
  // A recalculation: the follower still holds the first version while the second is built.
  ASSERT_TRUE(list.ReplaceCurrent(v2.get()));
  RecordingHolder other;
  EXPECT_EQ(list.AcquireRoute(&other, true), v1.get()) << "the second version is not ready yet";
  // Setting the field on the route is enough: readiness is read when a route is asked for, not
  // stored when the route enters the list.
  v2->calculated = 1;
  // The follower already holds the first version, which is still ready. That hold must not decide
  // the answer, or a follower would never move on to a recalculated route.
  EXPECT_EQ(list.AcquireRoute(&follower, true), v2.get()) << "the old version was handed out again";
}

TEST(LegRouteListTest, TheCurrentVersionIsNeverReleasable) {
  LegRouteList list;
  RecordingHolder a;
  auto v1 = NewRoute(true);
  list.ReplaceCurrent(v1.get());
  list.AcquireRoute(&a, false);
  // The hold count falls back to zero here, yet the route survives because it is the current one.
  // Zero holds free a version only after it was superseded.
  Release(list, v1, &a);
  EXPECT_NE(v1, nullptr);
  EXPECT_TRUE(list.IsCurrent(v1.get()));

  // A holder that holds nothing here does not take the count below the real holds.
  RecordingHolder b;
  list.AcquireRoute(&a, false);
  // Starts as true, so the false below proves that the call writes the flag.
  bool releasable = true;
  // True means only that the list knows the route. Holder b has no hold on it, so the count stays
  // at the 1 that belongs to a.
  EXPECT_TRUE(list.ReleaseHolder(v1.get(), &b, &releasable));
  EXPECT_FALSE(releasable);
  EXPECT_EQ(list.FindEntry(v1.get())->holderCount, 1);

  auto unknown = NewRoute(true);
  // An unlisted route gives false, which stops the Release helper before it removes or destroys
  // anything.
  EXPECT_FALSE(list.ReleaseHolder(unknown.get(), &a, &releasable));
  EXPECT_FALSE(releasable);
}

TEST(LegRouteListTest, ReplacingTheCurrentRouteByItselfChangesNothing) {
  LegRouteList list;
  RecordingHolder a;
  auto v1 = NewRoute(true);
  list.ReplaceCurrent(v1.get());
  list.AcquireRoute(&a, false);
  // The refusal matters: otherwise the route would be marked as superseded by itself, and could be
  // released while still in use as the current one.
  EXPECT_FALSE(list.ReplaceCurrent(v1.get()));
  EXPECT_TRUE(a.superseded.empty());
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.FindEntry(v1.get())->superseded, 0);
}

TEST(LegRouteListTest, AcquireWithAnyReadyTakesTheNewestReadyVersion) {
  LegRouteList list;
  RecordingHolder a;
  // Without entries both forms of the request answer null; neither creates an entry.
  EXPECT_EQ(list.AcquireRoute(&a, false), nullptr);  // no current entry
  EXPECT_EQ(list.AcquireRoute(&a, true), nullptr);

  auto notReady = NewRoute(false);
  list.ReplaceCurrent(notReady.get());
  EXPECT_EQ(list.AcquireRoute(&a, true), nullptr);  // a current entry, but nothing ready
  // A request that finds nothing ready must not leave a hold behind, since nobody would give it
  // back.
  EXPECT_EQ(list.FindEntry(notReady.get())->holderCount, 0);

  auto ready = NewRoute(true);
  auto newest = NewRoute(true);
  list.ReplaceCurrent(ready.get());
  list.ReplaceCurrent(newest.get());
  // Two versions are ready at this point, and the later one wins.
  EXPECT_EQ(list.AcquireRoute(&a, true), newest.get());
  EXPECT_EQ(list.AcquireRoute(&a, false), newest.get());
  // Both requests came from the same holder and each counts as a hold of its own, so it takes two
  // releases to bring the count back to zero.
  EXPECT_EQ(list.FindEntry(newest.get())->holderCount, 2);
  EXPECT_EQ(list.FindEntry(ready.get())->holderCount, 0);
}

TEST(LegRouteListTest, RemovingAndClearingLeaveNoCurrentEntryBehind) {
  LegRouteList list;
  RecordingHolder a;
  auto v1 = NewRoute(true);
  auto v2 = NewRoute(true);
  list.ReplaceCurrent(v1.get());
  list.ReplaceCurrent(v2.get());
  // Removing the current version does not promote the older one: v1 is still listed and ready, but
  // there is no current route, and a request for the current one gets null.
  EXPECT_TRUE(list.RemoveEntry(v2.get()));
  // A second removal finds no entry and reports false instead of failing.
  EXPECT_FALSE(list.RemoveEntry(v2.get()));
  EXPECT_EQ(list.GetCurrentRoute(), nullptr);
  EXPECT_EQ(list.AcquireRoute(&a, false), nullptr);

  // Walking the entries in list order.
  list.ReplaceCurrent(v2.get());
  std::vector<Route*> walked;
  LegRouteEntry* entry = nullptr;
  // Sets the walk back to the first entry; GetNext then moves on until it returns false. The order
  // is that of insertion: v2 was removed and added again, so it follows v1.
  list.BeginIteration();
  while (list.GetNext(&entry)) walked.push_back(entry->route);
  EXPECT_EQ(walked, (std::vector<Route*>{v1.get(), v2.get()}));

  list.ClearAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(list.IsCurrent(v2.get()));
  // The routes are the leg's: still alive.
  EXPECT_EQ(v1->calculated, 1);
}

}  // namespace
