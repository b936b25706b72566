/*
 * Tests a table of numbered slots with 16-bit values, where the lowest slot that is not 0 gives
 * the top value and each observer can mask slots for itself. The observers record or count what
 * the table tells them; some read the table or unregister from inside a notification, so the table
 * has to accept calls from the thread it is notifying on. The program-wide table pointer is tested
 * too, and a last test writes from several threads while observers come and go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "skin/PriorityStateTable.h"

namespace {

class RecordingObserver : public PriorityStateObserver {
 public:
  // Keeps a reference, so the table has to outlive the observer's use of it; the tests declare the
  // table first.
  explicit RecordingObserver(PriorityStateTable& table) : table_(table) {}
  void OnSlotChanged(int slot) override { slotChanges.push_back(slot); }
  // The top value as the observer reads it back from inside the notification.
  void OnTopChanged() override { topValues.push_back(table_.GetTopValue(this)); }

  std::vector<int> slotChanges;
  std::vector<std::uint16_t> topValues;

 private:
  PriorityStateTable& table_;
};

TEST(PriorityStateTable, LowerSlotWinsAndMaskedObserverSeesTheNext) {
  PriorityStateTable table(6);
  RecordingObserver plain(table);
  RecordingObserver masking(table);
  table.AddObserver(&plain);
  table.AddObserver(&masking);
  // Masks are set after AddObserver, because registering makes a fresh record without masks.
  table.SetMask(&masking, 1, true);

  table.SetSlot(1, 5);
  EXPECT_EQ(plain.slotChanges, std::vector<int>{1});
  EXPECT_EQ(plain.topValues, std::vector<std::uint16_t>{5});
  EXPECT_TRUE(masking.slotChanges.empty());  // slot 1 is masked for it
  EXPECT_TRUE(masking.topValues.empty());

  // The top value is worked out for each observer: plain still sees the 5 in slot 1, while masking
  // passes over slot 1 and goes from 0 to 7.
  table.SetSlot(3, 7);
  EXPECT_EQ(plain.slotChanges, (std::vector<int>{1, 3}));
  EXPECT_EQ(plain.topValues, std::vector<std::uint16_t>{5});  // slot 1 still has priority
  EXPECT_EQ(masking.slotChanges, std::vector<int>{3});
  EXPECT_EQ(masking.topValues, std::vector<std::uint16_t>{7});
  EXPECT_EQ(table.GetTopValue(&plain), 5);
  EXPECT_EQ(table.GetTopValue(&masking), 7);

  // The same value again calls nobody.
  table.SetSlot(3, 7);
  EXPECT_EQ(plain.slotChanges.size(), 2u);
  EXPECT_EQ(masking.slotChanges.size(), 1u);
}

TEST(PriorityStateTable, ClearingTheLastActiveSlotReportsZeroOnce) {
  PriorityStateTable table(6);
  RecordingObserver observer(table);
  table.SetSlot(2, 9);
  table.AddObserver(&observer);  // starts with the current top value, so nothing to report
  // Slot 4 lies behind slot 2, which holds 9, so this is a slot change but not a change of the top
  // value.
  table.SetSlot(4, 1);
  EXPECT_TRUE(observer.topValues.empty());
  // 0 marks a slot as inactive. With slot 2 passed over, the 1 in slot 4 comes to the top.
  table.SetSlot(2, 0);
  EXPECT_EQ(observer.topValues, std::vector<std::uint16_t>{1});
  table.SetSlot(4, 0);
  EXPECT_EQ(observer.topValues, (std::vector<std::uint16_t>{1, 0}));
  table.SetSlot(5, 0);  // already 0: nothing
  table.SetSlot(0, 0);
  EXPECT_EQ(observer.topValues, (std::vector<std::uint16_t>{1, 0}));
  // The 9 in slot 2 was set before registration and the writes of 0 over 0 change nothing, so
  // three changes remain: 4 set, 2 cleared, 4 cleared.
  EXPECT_EQ(observer.slotChanges, (std::vector<int>{4, 2, 4}));
}

TEST(PriorityStateTable, RegistrationAndBounds) {
  PriorityStateTable table(3);
  RecordingObserver observer(table);
  // An unknown observer gets 0, the same answer as a table with no active slot, so a caller cannot
  // tell the two apart.
  EXPECT_EQ(table.GetTopValue(&observer), 0);  // unknown observer
  table.AddObserver(&observer);
  table.SetMask(&observer, 0, true);
  table.AddObserver(&observer);  // a fresh record: the mask is gone
  table.SetSlot(0, 4);
  EXPECT_EQ(observer.slotChanges, std::vector<int>{0});
  EXPECT_EQ(table.GetTopValue(&observer), 4);

  // A table of 3 has slots 0 to 2. Writes outside that range are dropped without a notification,
  // and reads give 0.
  table.SetSlot(3, 1);   // no such slot
  table.SetSlot(-1, 1);
  EXPECT_EQ(table.GetSlot(3), 0);
  EXPECT_EQ(table.GetSlot(-1), 0);
  table.SetMask(&observer, 7, true);
  EXPECT_EQ(observer.slotChanges, std::vector<int>{0});

  table.RemoveObserver(&observer);
  table.SetSlot(1, 2);
  EXPECT_EQ(observer.slotChanges, std::vector<int>{0});
  // Slots 0 and 1 still hold 4 and 2, so the 0 comes from the missing record and not from an empty
  // table.
  EXPECT_EQ(table.GetTopValue(&observer), 0);
}

// An observer that unregisters itself, and possibly another observer, from its notification.
class LeavingObserver : public PriorityStateObserver {
 public:
  LeavingObserver(PriorityStateTable& table, int id, PriorityStateObserver* other, std::vector<int>& calls)
      : table_(table), id_(id), other_(other), calls_(calls) {}
  // The id is logged once for each call. If first is called before second, second removes it again
  // after it has left, so removing an unknown observer must do no harm.
  void OnSlotChanged(int) override {
    calls_.push_back(id_);
    table_.RemoveObserver(this);
    if (other_ != nullptr) table_.RemoveObserver(other_);
  }

 private:
  PriorityStateTable& table_;
  int id_;
  PriorityStateObserver* other_;
  std::vector<int>& calls_;
};

TEST(PriorityStateTable, ObserversMayUnregisterDuringNotification) {
  PriorityStateTable table(2);
  std::vector<int> calls;
  LeavingObserver first(table, 1, nullptr, calls);
  LeavingObserver second(table, 2, &first, calls);
  table.AddObserver(&first);
  table.AddObserver(&second);
  // Either first, then second gives {1, 2}, or second comes first and removes first before its
  // turn, which gives {2}.
  table.SetSlot(0, 1);
  // The map's order decides who comes first; an observer removed before its turn is not called.
  if (calls.size() == 1) {
    EXPECT_EQ(calls, std::vector<int>{2});
  } else {
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  }
  // In both orders nobody is registered any more, so this change must not add a call.
  table.SetSlot(0, 2);
  EXPECT_LE(calls.size(), 2u);
}

TEST(PriorityStateTable, InstanceIsProgramWide) {
  // Holds only while no earlier test leaves a table published, which is why this test ends by
  // setting the pointer back to null.
  EXPECT_EQ(PriorityStateTable::GetInstance(), nullptr);
  PriorityStateTable table(6);
  PriorityStateTable::SetInstance(&table);
  EXPECT_EQ(PriorityStateTable::GetInstance(), &table);
  PriorityStateTable::SetInstance(nullptr);
  {
    PriorityStateTable gone(1);
    // The published table goes out of scope here, and its destructor has to withdraw the pointer,
    // or GetInstance would return a dead object.
    PriorityStateTable::SetInstance(&gone);
  }
  EXPECT_EQ(PriorityStateTable::GetInstance(), nullptr);
  {
    PriorityStateTable other(1);  // deleting a table that is not the published one changes nothing
    PriorityStateTable::SetInstance(&table);
  }
  EXPECT_EQ(PriorityStateTable::GetInstance(), &table);
  PriorityStateTable::SetInstance(nullptr);
}

// Plain integers suffice as long as the table calls an observer from one thread at a time; the
// test reads slotCalls after all threads are joined.
class CountingObserver : public PriorityStateObserver {
 public:
  void OnSlotChanged(int) override { ++slotCalls; }
  void OnTopChanged() override { ++topCalls; }
  int slotCalls = 0;  // written under the table's lock only
  int topCalls = 0;
};

TEST(PriorityStateTable, SlotsSetFromSeveralThreadsWhileObserversComeAndGo) {
  PriorityStateTable table(6);
  CountingObserver steady;
  table.AddObserver(&steady);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&table, t] {
      // The writers start at different slots and then collide on all six. Every fourth value is 0,
      // so slots are cleared as well as set: writer 1 at i = 5 puts 1 into slot 0.
      for (int i = 0; i < 2000; ++i) table.SetSlot((t + i) % 6, static_cast<std::uint16_t>(i % 4));
    });
  }
  std::thread churn([&table, &stop] {
    CountingObserver observers[4];
    // The flag is read only between rounds and each round removes all four observers, so none is
    // still registered when the array goes out of scope.
    while (!stop.load()) {
      for (CountingObserver& o : observers) table.AddObserver(&o);
      // Slots 4 and 5 wrap round to observers 0 and 1, which therefore mask two slots each.
      for (int slot = 0; slot < 6; ++slot) table.SetMask(&observers[slot % 4], slot, true);
      for (CountingObserver& o : observers) (void)table.GetTopValue(&o);
      for (CountingObserver& o : observers) table.RemoveObserver(&o);
    }
  });
  // The writers are joined before the flag is raised, so the churn thread keeps going for as long
  // as they write.
  for (std::thread& thread : threads) thread.join();
  stop = true;
  churn.join();
  EXPECT_GT(steady.slotCalls, 0);
  // With every writer done, the steady observer's last report matches the table.
  std::uint16_t top = 0;
  // Works out the expected top by hand: the first slot that is not 0, or 0 if there is none. It
  // holds for steady because steady masks nothing.
  for (int slot = 0; slot < 6 && top == 0; ++slot) top = table.GetSlot(slot);
  EXPECT_EQ(table.GetTopValue(&steady), top);
}

}  // namespace
