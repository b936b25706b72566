// The message source pipeline and the radio source on a resolver whose matcher answers come from a
// script: batches of withdrawn records, empty batches, a busy resolver, a stop while locating,
// progress; the radio source's table key, deliveries filed by location, cancellation and validity
// by service mask, and the merge that displaces the online source. Then two sources racing for
// the resolver on a real worker thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "app/XmlParserAdapter.h"
#include "traffic/online/MemoryCharSource.h"
#include "support/MessageSourceTestSupport.h"
#include "support/TmcMatcherMap.h"
#include "support/TmcTestReceiver.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/tmc/MessageXmlHandler.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

using Log = std::vector<std::string>;

TmcBroadcast Jam(std::uint16_t loc, std::int32_t level = 4, std::int32_t km = 3) {
  TmcBroadcast b;
  b.loc = loc;
  b.serviceLevel = level;
  b.events = {{101, km}};
  return b;
}

TmcBroadcast Cancellation(std::uint16_t loc) {
  TmcBroadcast b;
  b.loc = loc;
  b.cancel = true;
  return b;
}

// Another sender of the resolver.
class OtherClient : public TmcLocationClient {
 public:
  void OnProgress(std::int32_t, TmcLocationRequest*) override {}
  void OnCompleted(TmcLocationRequest*) override { completed = true; }
  void OnAborted(TmcLocationRequest*) override {}
  bool completed = false;
};

class TmcTrafficSourceTest : public ::testing::Test {
 protected:
  TmcTrafficSourceTest()
      : resolver(&locks),
        source(32, 96, &stack.manager, &resolver, &catalog, &locks, &stack.clock),
        receiver(&source) {
    FillTrafficCatalog(catalog);
    resolver.SetWorker(new memorymap::IdleWorker);
    EXPECT_TRUE(resolver.Start());
    source.statusListener = &status;
    receiver.SetSelection(TmcTestReceiver::kAll);
  }
  ~TmcTrafficSourceTest() override {
    stack.manager.RemoveSource(&source);
    resolver.Stop();
  }
  // Steps the worker until it would sleep.
  void Drain() {
    for (int i = 0; i < 1000 && resolver.ProcessOne(); ++i) {
    }
  }
  std::vector<std::uint16_t> StoredLocations() {
    std::vector<std::uint16_t> locs;
    for (TrafficMessage* m : stack.StoreMessages()) locs.push_back(static_cast<std::uint16_t>(m->detail->situationKey));
    std::sort(locs.begin(), locs.end());
    return locs;
  }

  memorymap::Locks locks;
  ttidouble::TtiCatalog catalog;
  TrafficStack stack;
  ScriptedResolver resolver;
  TmcTrafficSource source;
  StatusLog status;
  TmcTestReceiver receiver;
};

TEST_F(TmcTrafficSourceTest, ADeliveryIsDecodedLocatedAndMerged) {
  EXPECT_EQ(receiver.Deliver({Jam(100), Jam(200)}), 2);
  EXPECT_EQ(status.Take(), Log({"status 2"}));
  EXPECT_EQ(source.GetState(), MessageSource::kLocating);
  Drain();
  EXPECT_EQ(status.Take(), Log({"45%", "90%", "95%", "100%", "status 0"}));
  EXPECT_EQ(source.GetState(), MessageSource::kIdle);
  EXPECT_EQ(StoredLocations(), (std::vector<std::uint16_t>{100, 200}));
  EXPECT_TRUE(stack.manager.HasSource(&source));
  EXPECT_EQ(TimeText(source.lastUpdate), "20261212_093015");
  // The snapshot's listener saw the batch as one change set.
  ASSERT_FALSE(stack.snapshot.deliveries.empty());
  EXPECT_EQ(stack.snapshot.deliveries.back().ids.size(), 2u);
  for (TrafficMessage* m : stack.StoreMessages()) {
    EXPECT_EQ(m->kind, TrafficMessage::kKindTmc);
    EXPECT_TRUE(m->IsRouteRelevant());
    EXPECT_STREQ(m->name, "VLM TMC");
  }

  // An update for a location replaces its message; a cancellation removes it.
  receiver.Deliver({Jam(100, 4, 7)});
  Drain();
  std::vector<std::int32_t> ids = stack.StoreIds();
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3}));
  receiver.Deliver({Cancellation(200)});
  Drain();
  EXPECT_EQ(stack.StoreIds(), (std::vector<std::int32_t>{3}));
}

TEST_F(TmcTrafficSourceTest, ProgressOfFourRecordsAndTheMergeSteps) {
  receiver.Deliver({Jam(1), Jam(2), Jam(3), Jam(4)});
  status.Take();
  resolver.ProcessOne();
  resolver.ProcessOne();
  EXPECT_EQ(status.Take(), Log({"22%", "45%"}));
  Drain();
  EXPECT_EQ(status.Take(), Log({"67%", "90%", "95%", "100%", "status 0"}));
}

TEST_F(TmcTrafficSourceTest, BatchEdgeCases) {
  // Every record withdrawn (a cancellation and an event never shown): the request still goes to the
  // resolver, which passes over them; the merge removes the earlier message of the cancelled key.
  receiver.Deliver({Jam(5)});
  Drain();
  ASSERT_EQ(StoredLocations(), (std::vector<std::uint16_t>{5}));
  TmcBroadcast hidden = Jam(6);
  hidden.events = {{57, 4}};
  status.Take();
  receiver.Deliver({Cancellation(5), hidden});
  EXPECT_TRUE(resolver.GetScheduler().HasActive());
  Drain();
  EXPECT_EQ(resolver.steps, 1) << "only the record of the first batch was matched";
  EXPECT_TRUE(stack.StoreIds().empty());
  EXPECT_EQ(status.Take(), Log({"status 2", "95%", "100%", "status 0"}));

  // No pending record: the batch finishes at once.
  EXPECT_TRUE(source.ProcessPending());
  EXPECT_EQ(status.Take(), Log({"status 2", "95%", "100%", "status 0"}));
  EXPECT_FALSE(resolver.GetScheduler().HasActive());
}

TEST_F(TmcTrafficSourceTest, ABusyResolverDropsTheDeliveryAndKeepsPendingRecords) {
  OtherClient other;
  std::vector<TmcMessageRecord*> none;
  TmcLocationRequest busy(&none, &other);
  ASSERT_TRUE(resolver.Submit(&busy));
  EXPECT_EQ(receiver.Deliver({Jam(7)}), 1);
  EXPECT_EQ(status.Take(), Log({"status 10"}));
  EXPECT_EQ(source.GetTmcBook().GetPendingCount(), 0) << "dropped: the broadcast repeats";
  // Records the source filed while stopped stay pending while the resolver is busy.
  source.GetTmcBook().AddRecord(receiver.Make(Jam(8)));
  EXPECT_TRUE(source.ProcessPending());
  EXPECT_EQ(status.Take(), Log({"status 10"}));
  EXPECT_EQ(source.GetTmcBook().GetPendingCount(), 1);
  Drain();
  EXPECT_TRUE(other.completed);
  source.ProcessPending();
  Drain();
  EXPECT_EQ(StoredLocations(), (std::vector<std::uint16_t>{8}));
}

TEST_F(TmcTrafficSourceTest, StopDuringLocationMergesNothing) {
  receiver.Deliver({Jam(9), Jam(10)});
  resolver.ProcessOne();
  source.Stop();
  EXPECT_EQ(source.GetState(), MessageSource::kIdle);
  Drain();
  EXPECT_TRUE(stack.StoreIds().empty());
  EXPECT_FALSE(resolver.GetScheduler().HasActive());
  // Stopped: deliveries are filed, no batch runs, and the radio source never restarts itself.
  EXPECT_EQ(source.Start(nullptr), 0);
  receiver.Deliver({Jam(11)});
  receiver.Deliver({Jam(11)});
  EXPECT_FALSE(source.ProcessPending());
  EXPECT_FALSE(resolver.GetScheduler().HasActive());
  EXPECT_EQ(source.GetTmcBook().GetPendingCount(), 1);
}

TEST_F(TmcTrafficSourceTest, TwoDeliveriesOfOneLocationBeforeABatchJoinTheirEvents) {
  source.Stop();
  TmcBroadcast a = Jam(12);
  TmcBroadcast b = Jam(12);
  b.events = {{101, 5}, {701, 0}};
  receiver.Deliver({a});
  receiver.Deliver({b});
  std::vector<TmcMessageRecord*> pending = source.GetTmcBook().TakePending();
  ASSERT_EQ(pending.size(), 1u);
  ASSERT_EQ(pending[0]->events.GetSize(), 2);
  EXPECT_EQ(pending[0]->events[0].ec, 101);
  EXPECT_EQ(pending[0]->events[0].eq, 3);
  EXPECT_EQ(pending[0]->events[1].ec, 701);
  delete pending[0];
}

TEST_F(TmcTrafficSourceTest, TheTableKeyOfCountryOneBecomesThirteen) {
  struct Case {
    std::uint8_t ltc, ltn, expected;
  };
  const Case cases[] = {{1, 0, 1}, {1, 1, 13}, {1, 5, 13}, {1, 8, 13}, {1, 9, 1}, {13, 5, 13}, {2, 5, 2}};
  source.Stop();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ltc) + "/" + std::to_string(c.ltn));
    TmcBroadcast b = Jam(13);
    b.ltc = c.ltc;
    b.ltn = c.ltn;
    receiver.Deliver({b});
    std::vector<TmcMessageRecord*> pending = source.GetTmcBook().TakePending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]->ltc, c.expected);
    EXPECT_EQ(pending[0]->message->kind, TrafficMessage::kKindTmc);
    delete pending[0];
  }
}

TEST_F(TmcTrafficSourceTest, CancelAndValidityByServiceMask) {
  receiver.Deliver({Jam(21, 1), Jam(22, 2), Jam(24, 4)});
  Drain();
  ASSERT_EQ(StoredLocations(), (std::vector<std::uint16_t>{21, 22, 24}));
  receiver.Cancel(8);  // matches nothing
  EXPECT_EQ(StoredLocations(), (std::vector<std::uint16_t>{21, 22, 24}));
  receiver.Cancel(4);
  EXPECT_EQ(StoredLocations(), (std::vector<std::uint16_t>{21, 22}));
  receiver.Cancel(1);
  EXPECT_EQ(StoredLocations(), (std::vector<std::uint16_t>{22}));

  TrafficMessage* m = stack.StoreMessages().at(0);
  const std::string before = TimeText(m->endTime);
  receiver.Validity(1, 600);  // not its level
  EXPECT_EQ(TimeText(m->endTime), before);
  receiver.Validity(2, 600);
  EXPECT_NE(TimeText(m->endTime), before);
  const std::string renewed = TimeText(m->endTime);
  // A source that is not registered changes nothing.
  stack.manager.Lock();
  source.active = 0;
  stack.manager.Unlock();
  receiver.Validity(2, 7200);
  EXPECT_EQ(TimeText(m->endTime), renewed);
  stack.manager.Lock();
  source.active = 1;
  stack.manager.Unlock();
}

TEST_F(TmcTrafficSourceTest, TheReceiverKeepsOnlyPremiumRecordsUntilFreeServicesAreAllowed) {
  struct Case {
    int selection;
    bool free;
    int handed;
  };
  const Case cases[] = {{TmcTestReceiver::kPremiumOnly, true, 2},
                        {TmcTestReceiver::kDefault, false, 2},
                        {TmcTestReceiver::kDefault, true, 3},
                        {TmcTestReceiver::kAll, false, 3}};
  source.Stop();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    receiver.SetSelection(c.selection, c.free);
    EXPECT_EQ(receiver.Deliver({Jam(30, 1), Jam(31, 4), Cancellation(32)}), c.handed);
    for (TmcMessageRecord* r : source.GetTmcBook().TakePending()) delete r;
  }
}

TEST_F(TmcTrafficSourceTest, BadInputIsWithdrawnOrIgnored) {
  TmcRecordList list;
  list.push_back(nullptr);
  list.push_back(receiver.Make(Jam(40)).release());
  TmcBroadcast unknownCodes = Jam(41);
  unknownCodes.events = {{0, 0}, {2048, 5}, {-7, 1}};
  list.push_back(receiver.Make(unknownCodes).release());
  TmcBroadcast noEvents = Jam(42);
  noEvents.events.clear();
  list.push_back(receiver.Make(noEvents).release());
  list.push_back(nullptr);
  source.OnData(&list);
  source.OnData(nullptr);
  // The matcher fails the next record (an unknown table key answers so).
  resolver.Script({11});
  Drain();
  EXPECT_TRUE(stack.StoreIds().empty()) << "the one decodable record failed to locate";
  receiver.Deliver({Jam(43)});
  Drain();
  EXPECT_EQ(StoredLocations(), (std::vector<std::uint16_t>{43}));
}

TEST_F(TmcTrafficSourceTest, ARadioBatchDisplacesTheOnlineSource) {
  TestSource online(1, 69, &stack.manager, &stack.lock);
  auto kept = MakeDetailMessage(0);
  stack.manager.Lock();
  stack.manager.BeginChanges();
  stack.manager.RemoveSource(&source);
  stack.manager.AddSource(&online);
  stack.manager.AddMessage(kept.get(), &online);
  stack.manager.Notify(true);
  stack.manager.Unlock();
  ASSERT_FALSE(stack.manager.HasSource(&source));
  // Even a batch that yields no message registers the radio source again.
  EXPECT_TRUE(source.ProcessPending());
  EXPECT_TRUE(stack.manager.HasSource(&source));
  EXPECT_FALSE(stack.manager.HasSource(&online));
  EXPECT_EQ(online.clears, 1);
  EXPECT_TRUE(stack.StoreIds().empty());
}

// Two sources share one resolver on a real worker: every record of either ends merged, pending or
// dropped with code 10, never refused between IsReady and Submit.
TEST(TmcTrafficSourceRaceTest, TwoSourcesRacingForTheResolverLoseNoRecord) {
  memorymap::Locks locks;
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  TrafficStack stack;
  ScriptedResolver resolver(&locks);
  WorkerFactoryAdapter workers;
  resolver.SetWorker(workers.CreateWorker(&resolver));
  ASSERT_TRUE(resolver.Start());
  // Two radio sources of compatible ids keep each other registered.
  TmcTrafficSource a(32, 96 | 64, &stack.manager, &resolver, &catalog, &locks, &stack.clock);
  TmcTrafficSource b(64, 96 | 64, &stack.manager, &resolver, &catalog, &locks, &stack.clock);
  StatusLog statusA;
  StatusLog statusB;
  a.statusListener = &statusA;
  b.statusListener = &statusB;
  TmcTestReceiver receiverA(&a);
  TmcTestReceiver receiverB(&b);
  constexpr int kRounds = 200;
  std::atomic<int> droppedA{0};
  std::atomic<int> droppedB{0};
  auto run = [&](TmcTestReceiver& receiver, StatusLog& log, std::atomic<int>& dropped, std::uint16_t base) {
    for (int i = 0; i < kRounds; ++i) {
      const int busyBefore = log.Count(10);
      receiver.Deliver({Jam(static_cast<std::uint16_t>(base + i))});
      if (log.Count(10) > busyBefore) ++dropped;
    }
  };
  std::thread ta([&] { run(receiverA, statusA, droppedA, 1000); });
  std::thread tb([&] { run(receiverB, statusB, droppedB, 3000); });
  ta.join();
  tb.join();
  for (int i = 0; i < 20000 && resolver.GetScheduler().HasWaitingRequest(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(resolver.GetScheduler().HasWaitingRequest());
  // The last completion's merge may still be under way on the worker.
  for (int i = 0; i < 20000 && statusA.Count(0) + statusB.Count(0) + droppedA + droppedB < 2 * kRounds; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(a.GetBook()->GetActiveCount() + a.GetBook()->GetPendingCount() + droppedA.load(), kRounds);
  EXPECT_EQ(b.GetBook()->GetActiveCount() + b.GetBook()->GetPendingCount() + droppedB.load(), kRounds);
  EXPECT_EQ(static_cast<int>(stack.StoreIds().size()), a.GetBook()->GetActiveCount() + b.GetBook()->GetActiveCount());
  resolver.Stop();
  stack.manager.RemoveSource(&a);
  stack.manager.RemoveSource(&b);
}

}  // namespace

namespace {

// The radio source end to end on a map the compiler made of a drawn extract, with the real resolver
// on the host's worker thread: closures and jams on derived locations reach the snapshot's listener
// located, an update replaces, a cancellation removes.
class TmcTrafficSourceOnMapTest : public ::testing::Test {
 protected:
  TmcTrafficSourceOnMapTest()
      : resolver(map.stack->Info(), &locks, &map.stack->cache),
        source(32, 96, &stack.manager, &resolver, &catalog, &locks, &stack.clock),
        receiver(&source) {
    FillTrafficCatalog(catalog);
    resolver.SetWorker(workers.CreateWorker(&resolver));
    EXPECT_TRUE(resolver.Start());
    source.statusListener = &status;
  }
  ~TmcTrafficSourceOnMapTest() override {
    source.Stop();
    resolver.Stop();
    stack.manager.RemoveSource(&source);
  }
  bool WaitForBatches(int finished) {
    for (int i = 0; i < 20000 && status.Count(0) < finished; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status.Count(0) >= finished;
  }

  TmcMatcherMap map;
  memorymap::Locks locks;
  WorkerFactoryAdapter workers;
  ttidouble::TtiCatalog catalog;
  TrafficStack stack;
  TmcLocationResolver resolver;
  TmcTrafficSource source;
  StatusLog status;
  TmcTestReceiver receiver;
};

TEST_F(TmcTrafficSourceOnMapTest, RadioMessagesArePlacedOnTheMap) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  const TmcDerivedLocation* l3 = map.Find("B1", "L3");
  ASSERT_NE(l2, nullptr);
  ASSERT_NE(l3, nullptr);
  TmcBroadcast jam = Jam(l2->code, 4, 2);
  jam.le = 1;
  jam.ld = 1;
  TmcBroadcast closure = Jam(l3->code);
  closure.events = {{401, 0}, {665, 0}};  // closed, in both directions
  closure.ld = 0;
  TmcBroadcast unknown = Jam(999);
  receiver.Deliver({jam, closure, unknown});
  ASSERT_TRUE(WaitForBatches(1));
  std::vector<TrafficMessage*> messages = stack.StoreMessages();
  ASSERT_EQ(messages.size(), 3u) << "the jam, and the closure in each direction";
  int closures = 0;
  for (TrafficMessage* m : messages) {
    ASSERT_NE(m->detail, nullptr);
    EXPECT_GT(m->detail->links.GetSize(), 0) << m->detail->situationKey;
    EXPECT_TRUE(m->IsRouteRelevant());
    if (m->HasCode14Or15Event()) ++closures;
  }
  EXPECT_EQ(closures, 2);
  const RecordingListener::Delivery& last = stack.snapshot.deliveries.back();
  EXPECT_EQ(last.ids.size(), 3u) << "one change set with the located messages";

  // An update of the jam replaces its message; cancelling the closure removes both of its messages.
  jam.events = {{101, 6}};
  receiver.Deliver({jam});
  ASSERT_TRUE(WaitForBatches(2));
  EXPECT_EQ(stack.StoreIds().size(), 3u);
  receiver.Deliver({Cancellation(l3->code)});
  ASSERT_TRUE(WaitForBatches(3));
  messages = stack.StoreMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]->detail->situationKey, l2->code);
  EXPECT_EQ(messages[0]->events[0].value, 6);
}

}  // namespace

namespace {

// An online source as far as the pipeline goes: replies are parsed into its book and processed
// under the store's lock, as the online source does.
class XmlFedSource : public OnlineMessageSource {
 public:
  XmlFedSource(std::int32_t id, std::int32_t mask, TrafficSourceManager* manager, TmcLocationResolver* resolver,
               TtiEventCatalog* catalog, LockFactory* locks, EngineStorage* storage)
      : OnlineMessageSource(id, mask, manager, resolver, catalog, locks, storage), book_(locks) {
    SetBook(&book_);
  }
  ~XmlFedSource() override { SetBook(nullptr); }
  int LoadLastReply() override { return 0; }
  void ResetConnection() override {}

  void Feed(XmlParser& parser, const std::string& document) {
    manager->Lock();
    MemoryCharSource source(document.c_str(), static_cast<std::uint32_t>(document.size()));
    parser.Parse(&source, GetXmlHandler(), GetXmlHandler());
    ProcessPending();
    manager->Unlock();
  }

 private:
  OnlineMessageBook book_;
};

std::string OnlineDocument(int first, int count) {
  std::string text = "<tmc ts=\"20261212_093015\"><mb c=\"" + std::to_string(count) + "\">";
  for (int id = first; id < first + count; ++id) {
    text += "<md mId=\"" + std::to_string(id) + "\" v=\"1\" ltc=\"13\" ltn=\"63\" ltv=\"A\" le=\"1\" ld=\"0\" loc=\"" +
            std::to_string(5000 + id) + "\" crt=\"20261212093015\" ext=\"20261212110000\"><evd i=\"0\" ec=\"101\" " +
            "eq=\"2\"/></md>";
  }
  return text + "</mb></tmc>";
}

// The receiver delivers from the user-interface thread and from its own while replies of an online
// source are merged: no deadlock, and every record is merged, pending or dropped as busy.
TEST(TmcTrafficSourceRaceTest, RadioDeliveriesWhileOnlineRepliesMerge) {
  memorymap::Locks locks;
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  TrafficStack stack;
  ScriptedResolver resolver(&locks);
  WorkerFactoryAdapter workers;
  resolver.SetWorker(workers.CreateWorker(&resolver));
  ASSERT_TRUE(resolver.Start());
  XmlParserAdapter parser;
  // Ids that keep each other registered, so that every merged record stays in its book.
  TmcTrafficSource radio(32, 96 | 1, &stack.manager, &resolver, &catalog, &locks, &stack.clock);
  XmlFedSource online(1, 69 | 32, &stack.manager, &resolver, &catalog, &locks, &stack.clock);
  StatusLog radioStatus;
  StatusLog onlineStatus;
  radio.statusListener = &radioStatus;
  online.statusListener = &onlineStatus;
  TmcTestReceiver receiver(&radio);
  constexpr int kRounds = 60;
  std::atomic<int> dropped{0};
  std::mutex deliveries;  // the binding delivers one list at a time
  auto deliver = [&](std::uint16_t loc) {
    std::lock_guard<std::mutex> one(deliveries);
    const int busy = radioStatus.Count(10);
    receiver.Deliver({Jam(loc)});
    if (radioStatus.Count(10) > busy) ++dropped;
  };
  std::thread uiThread([&] {
    for (int i = 0; i < kRounds; ++i) deliver(static_cast<std::uint16_t>(100 + i));
  });
  std::thread receiverThread([&] {
    for (int i = 0; i < kRounds; ++i) deliver(static_cast<std::uint16_t>(1000 + i));
  });
  std::thread replies([&] {
    for (int i = 0; i < kRounds; ++i) online.Feed(parser, OnlineDocument(1 + 5 * i, 5));
  });
  uiThread.join();
  receiverThread.join();
  replies.join();
  // The records an online reply left pending while the resolver was busy form later batches.
  for (int i = 0; i < 20000 && online.GetBook()->GetPendingCount() > 0; ++i) {
    if (!resolver.GetScheduler().HasWaitingRequest()) online.Feed(parser, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int i = 0; i < 20000 && resolver.GetScheduler().HasWaitingRequest(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int i = 0; i < 20000 && radio.GetState() + online.GetState() != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  resolver.Stop();
  EXPECT_EQ(radio.GetBook()->GetActiveCount() + dropped.load(), 2 * kRounds);
  EXPECT_EQ(online.GetBook()->GetActiveCount() + online.GetBook()->GetPendingCount(), 5 * kRounds);
  EXPECT_EQ(static_cast<int>(stack.StoreIds().size()),
            radio.GetBook()->GetActiveCount() + online.GetBook()->GetActiveCount());
  stack.manager.RemoveSource(&radio);
  stack.manager.RemoveSource(&online);
  EXPECT_TRUE(stack.StoreIds().empty());
}

}  // namespace
