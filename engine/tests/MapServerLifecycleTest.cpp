// The map data server's life and its request contract: set-up, the callback once per pending
// request, the locator cache, cancellation that gives every block reference back, reads that fail,
// callbacks that submit again, and many requesters on several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "engine/LinkId.h"
#include "engine/map/BlockIndexSearch.h"
#include "support/MapServerFixture.h"

namespace {

using Town = TownMap;

struct Fixture {
  // Builds the town file, starts a server on it and keeps the block entries by id, so that a test
  // can name the parts of a block. Reads finish inside the submit call until Later is called.
  explicit Fixture(const Town::Options& options = {}) {
    std::vector<MapFileWriter::IndexedBlock> blocks;
    std::vector<std::uint8_t> bytes = Town::Build(options, &blocks);
    harness = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{std::move(bytes)});
    harness->AddBlocks(blocks);
    for (const auto& b : blocks) parts[b.id] = b;
  }
  MapDataServer& Server() { return harness->server; }
  BlockCache& Cache() { return harness->cache; }
  // From here on a request that needs an uncached block stays pending until the harness is driven.
  // Blocks already in the cache are still answered at once.
  void Later() { harness->h.files.SetBackgroundReads(true); }
  // Nothing arrives for a while: no callback, no request.
  void ExpectQuiet() {
    const std::size_t before = callback.Count();
    // The condition is never true, so the harness is driven for the whole time limit. A late
    // callback or an awaited read has the chance to show up before the checks.
    harness->DriveUntil([] { return false; }, 50);
    EXPECT_EQ(callback.Count(), before);
    EXPECT_EQ(Server().GetRequestCount(), 0u);
    EXPECT_EQ(harness->HeldReferences(), 0);
  }

  std::unique_ptr<ServerHarness> harness;
  std::map<std::uint32_t, MapFileWriter::IndexedBlock> parts;
  WaitingCallback callback;
};

TEST(MapServerLifecycleTest, ConnectNeedsTheSummaryTheCacheTheWorkerAndTheLocks) {
  Fixture f;
  TestLockFactory locks;
  TestWorkerFactory workers;
  struct Case {
    const char* what;
    bool files, cache, services;
  };
  // Each row after the first leaves out one of the things the server needs, and Connect has to
  // refuse every time.
  const Case cases[] = {
      {"nothing", false, false, false},
      {"no map files", false, true, true},
      {"no block cache", true, false, true},
      {"no worker and locks", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapDataServer server;
    if (c.files) server.SetMapFiles(f.harness->h.set.GetInfo());
    if (c.cache) server.SetBlockCache(&f.Cache());
    if (c.services) {
      ASSERT_TRUE(server.CreateServices(&locks, &workers));
    }
    EXPECT_FALSE(server.Connect());
    // A server that is not set up answers at once that it found nothing.
    int flag = -1;
    NearestRoadResultArray* results = nullptr;
    EXPECT_EQ(server.SubmitNearestRoad({150, 515}, 367, 0, &flag, &results, &f.callback, nullptr, 0, 0), 0);
    EXPECT_EQ(flag, 1);
    // A server that is not connected does not even create the result array. A connected one that
    // finds nothing returns an empty array.
    EXPECT_EQ(results, nullptr);
  }
  MapDataServer server;
  EXPECT_FALSE(server.CreateServices(nullptr, &workers));
}

TEST(MapServerLifecycleTest, ClassifyValue) {
  Fixture f;
  // 44 and 45 are neighbours in different classes, so the answer does not follow from the size of
  // the value alone.
  const std::pair<int, int> cases[] = {{10, 2}, {44, 2}, {100, 2}, {102, 2}, {45, 1}, {0, 1}, {-1, 1}};
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(f.Server().ClassifyValue(value), expected);
  }
  MapDataServer none;
  // Without map files the answer is -1, which differs from both classes.
  EXPECT_EQ(none.ClassifyValue(44), -1);
}

TEST(MapServerLifecycleTest, JobsReachTheCacheAndFilesOfTheirServer) {
  Fixture f;
  // The steps do nothing, because only the link between a job and its server is tested.
  struct Job : NavJob {
    NavJob* GetInterface() override { return this; }
    void Step() override {}
    void Restart() override {}
  } job;
  // The default server is static and shared by all tests. It is cleared here to have a known
  // start, and again at the end because the fixture's server is destroyed with this test.
  NavJob::SetDefaultServer(nullptr);
  EXPECT_EQ(job.GetBlockCache(), nullptr);
  EXPECT_EQ(job.GetMapFiles(), nullptr);
  NavJob::SetDefaultServer(&f.Server());
  EXPECT_EQ(job.GetBlockCache(), &f.Cache()) << "an unbound job uses the default server";
  MapDataServer other;
  job.Start(&other);
  // Once bound, a job uses its own server only. The other server has no cache, and the job gets
  // null instead of falling back to the default.
  EXPECT_EQ(job.GetBlockCache(), nullptr);
  job.Start(&f.Server());
  EXPECT_EQ(job.GetMapFiles(), f.harness->h.set.GetInfo());
  NavJob::SetDefaultServer(nullptr);
}

TEST(MapServerLifecycleTest, SubmitsWithoutCallbackOrResultFlagCreateNothing) {
  Fixture f;
  int flag = -1;
  MapPointList* points = nullptr;
  IdList* links = nullptr;
  ByteArray* weights = nullptr;
  RouteLinkInfo info;
  const std::uint32_t e0 = Town::Link(Town::kP, 0);
  // The first call lacks the callback, the other two lack the result flag. Each returns 0 and
  // leaves all outputs as they were, so 0 alone does not mean that an answer was written: the flag
  // is still -1.
  EXPECT_EQ(f.Server().SubmitElementPoints(e0, nullptr, nullptr, &flag, &points, nullptr, 0, nullptr, nullptr, 0, 0), 0);
  EXPECT_EQ(f.Server().SubmitLinkShape(e0, 0, &links, &weights, nullptr, nullptr, &f.callback, nullptr, 0, 0), 0);
  EXPECT_EQ(f.Server().SubmitType8(e0, 0, nullptr, &info, &f.callback, nullptr, 0, 0), 0);
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(links, nullptr);
  EXPECT_EQ(weights, nullptr);
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(info, RouteLinkInfo());
}

TEST(MapServerLifecycleTest, APendingRequestCallsBackOnceWithItsValues) {
  Fixture f;
  f.Later();
  int flag = -1, id = -1;
  NearestRoadResultArray* results = nullptr;
  // A value other than 0 says that the request is pending. The flag and the array belong to the
  // request until its callback comes, so both must outlive it.
  ASSERT_NE(f.Server().SubmitNearestRoad({150, 515}, 367, 0, &flag, &results, &f.callback, &id, 0xAB, 0xCD), 0);
  ASSERT_NE(results, nullptr) << "the array exists while the request is pending";
  EXPECT_TRUE(results->empty());
  ASSERT_TRUE(f.harness->DriveUntil([&] { return f.callback.Count() == 1; }));
  const auto calls = f.callback.Calls();
  EXPECT_EQ(calls[0].requestId, id);
  EXPECT_EQ(calls[0].userValue, 0xABu);
  EXPECT_EQ(calls[0].secondValue, 0xCDu);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(results->size(), 1u);
  // Driving on after the first callback shows that no second one follows.
  f.ExpectQuiet();
  EXPECT_EQ(f.Server().FinishRequest(id), 0) << "a finished request cannot be cancelled";
  EXPECT_EQ(f.callback.Count(), 1u);
  MapDataServer::FreeResultArray(results);

  // The same request again finds its blocks in the cache: finished inside the call.
  const int before = id;
  EXPECT_EQ(f.Server().SubmitNearestRoad({150, 515}, 367, 0, &flag, &results, &f.callback, &id, 0, 0), 0);
  EXPECT_GT(id, before) << "ids are not reused";
  // The id is handed out even when the request ends inside the call, but there is nothing left to
  // cancel.
  EXPECT_EQ(f.Server().FinishRequest(id), 0);
  f.ExpectQuiet();
  MapDataServer::FreeResultArray(results);
}

TEST(MapServerLifecycleTest, TheLocatorCacheRemembersThreeBlocks) {
  Fixture f;
  int flag = -1;
  RouteLinkInfo info;
  // Returns the total number of lookups since the server started, so an unchanged number means
  // that the block was found in the locator cache.
  const auto ask = [&](std::uint32_t block, std::uint32_t element) {
    EXPECT_EQ(f.Server().SubmitType8(Town::Link(block, element), 0, &flag, &info, &f.callback, nullptr, 0, 0), 0);
    EXPECT_EQ(flag, 0);
    return f.Server().GetLocatorLookups();
  };
  EXPECT_EQ(ask(Town::kP, 0), 1u);
  EXPECT_EQ(ask(Town::kP, 1), 1u) << "the second element of a block needs no lookup";
  EXPECT_EQ(ask(Town::kQ, 0), 2u);
  EXPECT_EQ(ask(Town::kS, 0), 3u);
  EXPECT_EQ(ask(Town::kQ, 1), 3u);
  // P, Q and S fill the three slots. R takes the slot of P, so S is still known afterwards, while
  // P needs a fifth lookup.
  EXPECT_EQ(ask(Town::kR, 0), 4u) << "the fourth block replaces the first slot (P)";
  EXPECT_EQ(ask(Town::kS, 0), 4u);
  EXPECT_EQ(ask(Town::kP, 2), 5u);
}

// Cancelling a request at each of its waits gives back every reference it held, frees what the
// server created for it and produces no callback, even when the awaited reads end afterwards.
TEST(MapServerLifecycleTest, CancellingGivesEveryReferenceBack) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> prepare;  // with reads at once
    std::function<int(Fixture&, int* id)> submit;
    std::function<void(Fixture&)> check;  // after the cancel
  };
  // Results that live as long as the test case runs.
  int flag = -1;
  NearestRoadResultArray* results = nullptr;
  MapPointList* points = nullptr;
  // A list owned by the test. Passing a pointer to it makes the server fill this list instead of
  // creating one.
  MapPointList mine;
  MapPointList* minePointer = &mine;
  IdList* links = nullptr;
  ByteArray* weights = nullptr;
  RouteLinkInfo info;
  LinkNodeRecord* node = nullptr;
  std::uint8_t found = 0;
  const std::uint32_t e0 = Town::Link(Town::kP, 0), e2 = Town::Link(Town::kP, 2);
  MapNameRecordCopy record;
  // Finds P through the object index (reading only its name part).
  const auto primeLocator = [&](Fixture& f) {
    // The geometry and attribute parts stay out of the cache, so a later request for them knows
    // where P lies but still has to wait for its data.
    ASSERT_EQ(f.Server().SubmitElementScan(e0, &flag, &record, &f.callback, nullptr, 0, 0), 0);
  };
  // Finds P through the object index (reading only its geometry and attribute parts).
  const auto primeLocatorWithoutNames = [&](Fixture& f) {
    RouteLinkInfo any;
    // This is the counterpart: the name part stays out of the cache for the case that must wait
    // for it.
    ASSERT_EQ(f.Server().SubmitType8(e0, 0, &flag, &any, &f.callback, nullptr, 0, 0), 0);
  };
  const Case cases[] = {
      {"nearest road searching the block index", nullptr,
       [&](Fixture& f, int* id) { return f.Server().SubmitNearestRoad({150, 515}, 90, 0, &flag, &results, &f.callback, id, 0, 0); },
       [&](Fixture&) { EXPECT_EQ(results, nullptr) << "the result array is freed"; }},
      {"nearest road loading a block pair",
       [&](Fixture& f) {
         // The index pages are cached; the parts are not.
         std::uint8_t any = 0;
         ASSERT_EQ(f.Server().SubmitBlockSearch({150, 515}, &flag, &any, &f.callback, nullptr, 0, 0), 0);
         BlockIndexSearch search(&f.Cache(), f.harness->h.set.GetInfo());
         BlockRefArray refs;
         // The search is run on all three levels so that their index pages are cached. The found
         // references are not used. What is left to wait for is the block data itself.
         for (std::uint32_t level = 0; level < 3; ++level) {
           ASSERT_EQ(search.StartInRect(level, IntRect(-100, 800, 800, 200), &refs, 0, nullptr), 0);
         }
       },
       [&](Fixture& f, int* id) { return f.Server().SubmitNearestRoad({150, 515}, 367, 0, &flag, &results, &f.callback, id, 0, 0); },
       [&](Fixture&) { EXPECT_EQ(results, nullptr); }},
      {"element points locating the block", nullptr,
       [&](Fixture& f, int* id) {
         return f.Server().SubmitElementPoints(e0, nullptr, &found, &flag, &points, nullptr, 0, &f.callback, id, 0, 0);
       },
       [&](Fixture&) { EXPECT_EQ(points, nullptr) << "the list the server created is freed"; }},
      {"element points into the caller's list, waiting for one of two parts",
       [&](Fixture& f) {
         primeLocator(f);
         // The geometry part is parked in the cache, the attribute part is not.
         const BlockKey geometry = f.parts[Town::kP].geometry.Key(0);
         const std::uint8_t* data = nullptr;
         BlockHandle handle = 0;
         ASSERT_EQ(f.Cache().GetBlock(geometry, &data, &handle, 0, nullptr, {}), 0);
         // A block without references stays in the cache. The count of the geometry part is back
         // at 0, so the 1 seen below comes from the request alone.
         f.Cache().Release(geometry);
       },
       [&](Fixture& f, int* id) {
         const int result =
             f.Server().SubmitElementPoints(e0, nullptr, &found, &flag, &minePointer, nullptr, 0, &f.callback, id, 0, 0);
         // The request already holds the geometry part while it waits for the attributes.
         // Cancelling at this point must give back a block that has arrived, not only drop a read.
         EXPECT_EQ(f.Cache().GetReferenceCount(f.parts[Town::kP].geometry.Key(0)), 1) << "the loaded part is held";
         return result;
       },
       [&](Fixture& f) {
         EXPECT_EQ(minePointer, &mine) << "the caller's own list stays";
         EXPECT_EQ(f.Cache().GetReferenceCount(f.parts[Town::kP].geometry.Key(0)), 0);
       }},
      {"link shape following its node into the next block",
       [&](Fixture& f) {
         primeLocator(f);
         IdList* l = nullptr;
         ByteArray* w = nullptr;
         // Asking for element 0 brings the parts of P into the cache. The request for element 2
         // then gets through P at once and waits only when it goes on to the next block.
         ASSERT_EQ(f.Server().SubmitLinkShape(e0, 0, &l, &w, nullptr, &flag, &f.callback, nullptr, 0, 0), 0);
         MapDataServer::FreeLinkShapeResults(l, w);
       },
       [&](Fixture& f, int* id) { return f.Server().SubmitLinkShape(e2, 0, &links, &weights, nullptr, &flag, &f.callback, id, 0, 0); },
       [&](Fixture&) {
         EXPECT_EQ(links, nullptr);
         EXPECT_EQ(weights, nullptr);
       }},
      {"link information loading both parts", primeLocator,
       [&](Fixture& f, int* id) { return f.Server().SubmitType8(e0, 255, &flag, &info, &f.callback, id, 0, 0); }, nullptr},
      {"node of a link", nullptr,
       [&](Fixture& f, int* id) { return f.Server().SubmitLinkRequest(e2, 0, &flag, &f.callback, id, &node, 0, 0); },
       [&](Fixture&) { EXPECT_EQ(node, nullptr); }},
      {"name loading the name part", primeLocatorWithoutNames,
       [&](Fixture& f, int* id) {
         return f.Server().SubmitElementScan(Town::Link(Town::kP, 1), &flag, &record, &f.callback, id, 0, 0);
       },
       nullptr},
      {"block search", nullptr,
       [&](Fixture& f, int* id) { return f.Server().SubmitBlockSearch({1000, 3000}, &flag, &found, &f.callback, id, 0, 0); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets its own server and cache. With a shared one, blocks loaded by an earlier
    // case would let the request finish without waiting.
    Fixture f;
    if (c.prepare) c.prepare(f);
    // A failed ASSERT inside a lambda only leaves that lambda, so the test has to stop here
    // itself.
    if (testing::Test::HasFatalFailure()) return;
    const std::size_t calls = f.callback.Count();
    // Taken after the preparation, so that the comparison below covers only what the cancelled
    // request held.
    const int held = f.harness->HeldReferences();
    // The switch comes after the preparation, which relies on its requests ending inside the call.
    f.Later();
    int id = -1;
    ASSERT_NE(c.submit(f, &id), 0) << "the request waits";
    EXPECT_EQ(f.Server().FinishRequest(id), 1);
    EXPECT_EQ(f.Server().FinishRequest(id), 0) << "only once";
    EXPECT_EQ(f.harness->HeldReferences(), held);
    if (c.check) c.check(f);
    // The reads that the request was waiting for now end. They must neither call back nor keep a
    // reference.
    f.ExpectQuiet();
    EXPECT_EQ(f.callback.Count(), calls);
  }
}

TEST(MapServerLifecycleTest, AFileThatCannotBeReadFindsNothing) {
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "reads later" : "reads at once");
    Fixture f;
    if (later) f.Later();
    // All reads of the only map file fail from now on, the first one included.
    f.harness->h.files.FailAlways(0, true);
    int flag = -1, id = -1;
    RouteLinkInfo info;
    const int result = f.Server().SubmitType8(Town::Link(Town::kP, 0), 0, &flag, &info, &f.callback, &id, 0, 0);
    // With reads at once the request has already ended and no callback will come, so waiting for
    // one would fail.
    if (result != 0) {
      ASSERT_TRUE(f.harness->DriveUntil([&] { return f.callback.Count() == 1; }));
    }
    // A failed read has the same flag as a search without a result. The caller gets no separate
    // error value.
    EXPECT_EQ(flag, 1);
    NearestRoadResultArray* results = nullptr;
    if (f.Server().SubmitNearestRoad({150, 515}, 367, 0, &flag, &results, &f.callback, &id, 0, 0) != 0) {
      // The callback counts both requests, so the second one brings it to 2.
      ASSERT_TRUE(f.harness->DriveUntil([&] { return f.callback.Count() == 2; }));
    }
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(results->empty());
    MapDataServer::FreeResultArray(results);
    f.ExpectQuiet();
  }
}

// A callback that submits the next request and cancels another from inside the call.
class ChainingCallback : public NavJobCallback {
 public:
  void OnDataReady(std::uintptr_t id, std::uintptr_t, std::uintptr_t) override {
    ++calls;
    if (calls == 1) {
      // The request that is calling back is already finished, so this cancel changes nothing. It
      // shows that the server can be entered again from its own callback.
      server->FinishRequest(static_cast<int>(id));
      // If Q is already cached the request ends here and no callback follows, so the counter is
      // raised by hand. Otherwise the second callback raises it. Either way it ends at 2, and the
      // check for 1 stops the chain there.
      if (server->SubmitType8(TownMap::Link(TownMap::kQ, 0), 0, &flag, &info, this, nullptr, 0, 0) == 0) ++calls;
    }
  }
  MapDataServer* server = nullptr;
  // Atomic because the waiting loop reads the counter while a callback may be changing it.
  std::atomic<int> calls{0};
  int flag = -1;
  RouteLinkInfo info;
};

TEST(MapServerLifecycleTest, ACallbackMaySubmitAndCancel) {
  Fixture f;
  f.Later();
  ChainingCallback chain;
  chain.server = &f.Server();
  int flag = -1;
  NearestRoadResultArray* results = nullptr;
  ASSERT_NE(f.Server().SubmitNearestRoad({150, 515}, 367, 0, &flag, &results, &chain, nullptr, 0, 0), 0);
  ASSERT_TRUE(f.harness->DriveUntil([&] { return chain.calls == 2; }));
  EXPECT_EQ(chain.flag, 0);
  EXPECT_EQ(chain.info.roadClass, 3) << "East Street";
  f.ExpectQuiet();
  MapDataServer::FreeResultArray(results);
}

// Several requester threads submit a mix of requests and cancel some of them, while another
// thread finishes the host's reads. Every pending request that was not cancelled calls back once.
class MapServerConcurrencyTest : public testing::TestWithParam<bool> {};

TEST_P(MapServerConcurrencyTest, ManyRequestersOnSeveralThreads) {
  const bool later = GetParam();
  Fixture f;
  if (later) f.Later();
  std::atomic<bool> stop{false};
  // Pending requests get no further until their reads are completed. This thread does that all the
  // time, so reads end in the middle of submits and cancels.
  std::thread completer([&] {
    while (!stop) {
      f.harness->CompleteReads();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });

  // The outputs of one request. The server keeps pointers to these fields while the request is
  // pending, so a slot must not move or disappear before then.
  struct Slot {
    int flag = -1;
    int id = -1;
    int result = 0;
    bool cancelled = false;
    NearestRoadResultArray* results = nullptr;
    MapPointList* points = nullptr;
    IdList* links = nullptr;
    ByteArray* weights = nullptr;
    RouteLinkInfo info;
    LinkNodeRecord* node = nullptr;
  };
  constexpr int kThreads = 4;
  constexpr int kPerThread = 150;
  // A deque leaves its elements in place when it grows at the end, which a vector would not. The
  // outer vector has its full size before the threads start and each thread adds only to its own
  // deque, so no lock is needed.
  std::vector<std::deque<Slot>> slots(kThreads);
  const std::uint32_t elements[] = {Town::Link(Town::kP, 0), Town::Link(Town::kP, 1), Town::Link(Town::kP, 2),
                                    Town::Link(Town::kP, 3), Town::Link(Town::kQ, 0), Town::Link(Town::kQ, 1),
                                    Town::Link(Town::kS, 0), Town::Link(Town::kR, 0)};
  std::vector<std::thread> requesters;
  for (int t = 0; t < kThreads; ++t) {
    requesters.emplace_back([&, t] {
      // Each thread has its own fixed seed. The sequence of requests repeats from run to run, only
      // the timing between the threads differs.
      std::mt19937 random(static_cast<unsigned>(t + 1));
      for (int i = 0; i < kPerThread; ++i) {
        Slot& s = slots[t].emplace_back();
        const std::uint32_t element = elements[random() % std::size(elements)];
        MapDataServer& server = f.Server();
        switch (random() % 5) {
          case 0:
            s.result = server.SubmitNearestRoad({static_cast<int>(random() % 800), static_cast<int>(300 + random() % 500)},
                                                static_cast<std::int16_t>(random() % 360), 0, &s.flag, &s.results,
                                                &f.callback, &s.id, 0, 0);
            break;
          case 1:
            s.result = server.SubmitElementPoints(element, nullptr, nullptr, &s.flag, &s.points, nullptr, 0, &f.callback,
                                                  &s.id, 0, 0);
            break;
          case 2:
            s.result = server.SubmitLinkShape(element, random() % 2, &s.links, &s.weights, nullptr, &s.flag, &f.callback,
                                              &s.id, 0, 0);
            break;
          case 3:
            s.result = server.SubmitType8(element, 255, &s.flag, &s.info, &f.callback, &s.id, 0, 0);
            break;
          default:
            s.result = server.SubmitLinkRequest(element, random() % 2, &s.flag, &f.callback, &s.id, &s.node, 0, 0);
            break;
        }
        // About one in six pending requests is cancelled. The request may finish before the cancel
        // reaches it. FinishRequest then does not return 1, and the callback is still expected.
        if (s.result != 0 && random() % 6 == 0) s.cancelled = server.FinishRequest(s.id) == 1;
      }
    });
  }
  // The slots are read without a lock below, which is only possible once no requester adds to
  // them.
  for (std::thread& t : requesters) t.join();

  std::map<int, int> expected;
  for (const auto& perThread : slots) {
    for (const Slot& s : perThread) {
      // Comparing whole maps finds a missing callback, a second one for the same id and one for a
      // cancelled request alike.
      if (s.result != 0 && !s.cancelled) expected[s.id] = 1;
    }
  }
  if (!later) {
    EXPECT_TRUE(expected.empty()) << "reads at once finish every request inside its call";
  }
  stop = true;
  // From here on only DriveUntil completes the remaining reads.
  completer.join();
  const bool settled = f.harness->DriveUntil(
      [&] { return f.callback.PerRequest() == expected && f.Server().GetRequestCount() == 0; }, 30000);
  EXPECT_TRUE(settled) << "callbacks " << f.callback.Count() << " of " << expected.size() << ", requests left "
                       << f.Server().GetRequestCount();
  EXPECT_EQ(f.harness->HeldReferences(), 0);
  for (auto& perThread : slots) {
    for (Slot& s : perThread) {
      // The result array of a cancelled request is freed by the server, and its flag was never set
      // to an answer, so the check skips it.
      if (!s.cancelled && s.results != nullptr) {
        EXPECT_EQ(s.flag == 0, s.results->size() == 1);
      }
      // Each slot used one kind of request and the other pointers are still null. All free
      // functions are called regardless, so they have to accept null.
      MapDataServer::FreeResultArray(s.results);
      MapDataServer::FreeElementLists(s.points);
      MapDataServer::FreeLinkShapeResults(s.links, s.weights);
      MapDataServer::FreeResultArray(s.node);
    }
  }
}

// Runs the test once with reads that end inside the call and once with reads completed by the
// other thread. The names keep the two apart in the test output.
INSTANTIATE_TEST_SUITE_P(Reads, MapServerConcurrencyTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Later" : "AtOnce"; });

}  // namespace
