// Reads through the map file set: per-file queues, retries on the test clock, failure after ten
// attempts, background reads, cancelling (also while the host reports the read), and reads beyond
// the end of a file.
#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <thread>

#include "engine/map/MapFileReader.h"
#include "engine/map/MapFileSet.h"
#include "support/MapTestHost.h"
#include "tools/mapwriter/MapFileWriter.h"

namespace {

// A set of its own over a copy of a file, for one case of a table.
struct FreshSet : MapSetHarness {
  explicit FreshSet(const std::vector<std::uint8_t>& bytes) {
    files.AddFile(bytes);
    Open();
    reader.SetListener(&heard);
  }
  MapFileReader reader{&set};
  RecordingWaiter heard;
};

class MapFileReadTest : public testing::Test {
 protected:
  void SetUp() override {
    MapFileWriter writer;
    writer.SetRegion(3, 0);
    writer.AddCountry(49);
    for (int i = 0; i < 4; ++i) {
      std::vector<std::uint8_t> content(100);
      std::iota(content.begin(), content.end(), static_cast<std::uint8_t>(i * 50));
      blocks.push_back(writer.AddRawBlock(content).Key(0));
      contents.push_back(content);
    }
    writer.SetObjectIndex(1, blocks[0].offset);
    h.files.AddFile(writer.Build());
    h.Open();
    ASSERT_TRUE(h.set.GetInfo()->IsUsable());
    reader.SetListener(&listener);
  }

  std::vector<std::uint8_t> Buffer() { return std::vector<std::uint8_t>(100, 0xEE); }

  MapSetHarness h;
  MapFileReader reader{&h.set};
  RecordingWaiter listener;
  std::vector<BlockKey> blocks;
  std::vector<std::vector<std::uint8_t>> contents;
};

TEST_F(MapFileReadTest, ReadThatFinishesAtOnceCallsNoListener) {
  std::vector<std::uint8_t> out = Buffer();
  MapReadRequest* request = nullptr;
  EXPECT_EQ(reader.Read(blocks[1], out.data(), &request, 7, 0), kMapDataReady);
  EXPECT_EQ(out, contents[1]);
  EXPECT_EQ(request, nullptr);
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_TRUE(h.files.sleeps.empty());
}

TEST_F(MapFileReadTest, QueuedReadsRunInSubmissionOrder) {
  h.files.SetBackgroundReads(true);
  std::vector<std::vector<std::uint8_t>> out(3, Buffer());
  MapReadRequest* handles[3] = {};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(reader.Read(blocks[i + 1], out[i].data(), &handles[i], 100 + i, 0), kMapDataPending);
  }
  EXPECT_EQ(h.files.reads, 1 + 3) << "only the first read is at the host (3 reads at open)";
  EXPECT_TRUE(h.set.GetInfo()->GetEntries().GetAt(0)->IsReadPending());
  for (int i = 0; i < 3; ++i) {
    h.files.CompleteRead(0);
    ASSERT_EQ(listener.calls.size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(listener.calls[i].handle, reinterpret_cast<std::uintptr_t>(handles[i]));
    EXPECT_EQ(listener.calls[i].userValue, 100u + i);
    EXPECT_EQ(listener.calls[i].result, std::uintptr_t{kMapDataReady});
    EXPECT_EQ(out[i], contents[i + 1]);
  }
  EXPECT_FALSE(h.set.GetInfo()->GetEntries().GetAt(0)->IsReadPending());
}

// Each case scripts the host's answers to the first attempts of one read.
TEST_F(MapFileReadTest, RetriesWithPausesOnTheTestClock) {
  struct Case {
    const char* name;
    std::vector<int> script;
    int result;
    std::size_t pauses;
    int reopens;
  };
  const Case cases[] = {
      {"fails twice, then reads", {4, 4, 0}, kMapDataReady, 2, 2},
      {"fails nine times, then reads", std::vector<int>(9, 4), kMapDataReady, 9, 9},
      {"fails ten times", std::vector<int>(10, 4), kMapDataReadFailed, 9, 9},
      {"host does not know the file", {3}, kMapDataReadFailed, 0, 0},
      {"unknown host answer counts as a failure", {6, 0}, kMapDataReady, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSet fresh(h.files.Bytes(0));
    fresh.files.ScriptReads(0, c.script);
    const int opensBefore = fresh.files.opens;
    const std::uint32_t clockBefore = fresh.clock.now;
    std::vector<std::uint8_t> out = Buffer();
    MapReadRequest* request = nullptr;
    EXPECT_EQ(fresh.reader.Read(blocks[2], out.data(), &request, 0, 0), c.result);
    EXPECT_EQ(fresh.files.sleeps, std::vector<std::uint32_t>(c.pauses, 1000));
    EXPECT_EQ(fresh.clock.now - clockBefore, 1000 * c.pauses);
    EXPECT_EQ(fresh.files.opens - opensBefore, c.reopens);
    if (c.result == kMapDataReady) {
      EXPECT_EQ(out, contents[2]);
    }
  }
}

TEST_F(MapFileReadTest, FileThatFailedTenTimesFailsLaterReadsAtOnce) {
  h.files.FailAlways(0, true);
  std::vector<std::uint8_t> out = Buffer();
  MapReadRequest* request = nullptr;
  EXPECT_EQ(reader.Read(blocks[1], out.data(), &request, 0, 0), kMapDataReadFailed);
  EXPECT_EQ(h.files.sleeps.size(), 9u);
  EXPECT_FALSE(h.set.GetInfo()->GetEntries().GetAt(0)->IsOpen());

  h.files.FailAlways(0, false);
  const int readsBefore = h.files.reads;
  EXPECT_EQ(reader.Read(blocks[2], out.data(), &request, 0, 0), kMapDataReadFailed);
  EXPECT_EQ(h.files.reads, readsBefore) << "a closed file is not read again";
  EXPECT_EQ(h.files.sleeps.size(), 9u);
}

// A queue behind a read that ends in failure: every queued read is completed, with failure.
TEST_F(MapFileReadTest, QueuedReadsBehindAFailureAllComplete) {
  std::vector<std::vector<std::uint8_t>> out(3, Buffer());
  MapReadRequest* handles[3] = {};
  h.files.SetBackgroundReads(true);
  for (int i = 0; i < 3; ++i) reader.Read(blocks[i + 1], out[i].data(), &handles[i], i, 0);
  h.files.CompleteRead(0, MapFileList::kFailed);
  ASSERT_EQ(listener.calls.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(listener.calls[i].userValue, std::uintptr_t(i));
    EXPECT_EQ(listener.calls[i].result, std::uintptr_t{kMapDataReadFailed});
  }
  EXPECT_FALSE(h.set.GetInfo()->GetEntries().GetAt(0)->IsOpen());
}

TEST_F(MapFileReadTest, QueuedReadThatFailsTenTimesIsReportedToItsListener) {
  h.files.SetBackgroundReads(true);
  std::vector<std::vector<std::uint8_t>> out(2, Buffer());
  MapReadRequest* handles[2] = {};
  reader.Read(blocks[1], out[0].data(), &handles[0], 1, 0);
  reader.Read(blocks[2], out[1].data(), &handles[1], 2, 0);
  h.files.SetBackgroundReads(false);
  h.files.FailAlways(0, true);
  h.files.CompleteRead(0);  // the first succeeds (the copy ignores FailAlways); the second runs now
  ASSERT_EQ(listener.calls.size(), 2u);
  EXPECT_EQ(listener.calls[0].result, std::uintptr_t{kMapDataReady});
  EXPECT_EQ(listener.calls[1].userValue, 2u);
  EXPECT_EQ(listener.calls[1].result, std::uintptr_t{kMapDataReadFailed});
  EXPECT_EQ(h.files.sleeps.size(), 9u);
}

TEST_F(MapFileReadTest, CancellingWaitingAndRunningReads) {
  h.files.SetBackgroundReads(true);
  std::vector<std::vector<std::uint8_t>> out(3, Buffer());
  MapReadRequest* handles[3] = {};
  for (int i = 0; i < 3; ++i) reader.Read(blocks[i + 1], out[i].data(), &handles[i], i, 0);

  EXPECT_EQ(reader.Cancel(handles[1]), 1);  // waiting: the host is not involved
  EXPECT_EQ(h.files.cancels, 0);
  EXPECT_EQ(reader.Cancel(handles[1]), 0);  // no longer queued

  EXPECT_EQ(reader.Cancel(handles[0]), 1);  // running: cancelled at the host, the next one starts
  EXPECT_EQ(h.files.cancels, 1);
  EXPECT_EQ(h.files.PendingReads(), 1u);
  h.files.CompleteRead(0);
  ASSERT_EQ(listener.calls.size(), 1u);
  EXPECT_EQ(listener.calls[0].userValue, 2u);
  EXPECT_EQ(out[2], contents[3]);
  EXPECT_EQ(reader.Cancel(nullptr), 0);
}

// A host reports a background read by file only. When the running read is cancelled while the
// host is already reporting it, that late report must not complete the file's next read, whose
// bytes the host has not yet copied: the next read waits for the late report.
TEST_F(MapFileReadTest, LateReportOfACancelledReadCompletesNothing) {
  struct Case {
    const char* name;
    bool nextQueuedBefore;  // the next read waits behind the cancelled one, else comes after the cancel
    int lateStatus;
  };
  const Case cases[] = {
      {"next read queued behind it", true, MapFileList::kDone},
      {"next read submitted after the cancel", false, MapFileList::kDone},
      {"late report of a failure", true, MapFileList::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSet fresh(h.files.Bytes(0));
    MapFileReader& r = fresh.reader;
    RecordingWaiter& heard = fresh.heard;
    const MapFileEntry& entry = *fresh.set.GetInfo()->GetEntries().GetAt(0);
    fresh.files.SetBackgroundReads(true);
    std::vector<std::uint8_t> first = Buffer();
    std::vector<std::uint8_t> next = Buffer();
    MapReadRequest* firstHandle = nullptr;
    MapReadRequest* nextHandle = nullptr;
    ASSERT_EQ(r.Read(blocks[1], first.data(), &firstHandle, 1, 0), kMapDataPending);
    if (c.nextQueuedBefore) {
      ASSERT_EQ(r.Read(blocks[2], next.data(), &nextHandle, 2, 0), kMapDataPending);
    }

    int status = c.lateStatus;
    ASSERT_TRUE(fresh.files.TakeRead(0, status));  // the host is reporting the first read...
    EXPECT_EQ(r.Cancel(firstHandle), 1);           // ...when it is cancelled
    if (!c.nextQueuedBefore) {
      ASSERT_EQ(r.Read(blocks[2], next.data(), &nextHandle, 2, 0), kMapDataPending);
    }
    EXPECT_EQ(fresh.files.PendingReads(), 0u) << "the next read waits for the late report";
    EXPECT_TRUE(entry.IsReadPending());

    fresh.files.ReportRead(0, status);
    EXPECT_TRUE(heard.calls.empty()) << "the late report completes nothing";
    ASSERT_EQ(fresh.files.PendingReads(), 1u);
    fresh.files.CompleteRead(0);
    ASSERT_EQ(heard.calls.size(), 1u);
    EXPECT_EQ(heard.calls[0].handle, reinterpret_cast<std::uintptr_t>(nextHandle));
    EXPECT_EQ(heard.calls[0].result, std::uintptr_t{kMapDataReady});
    EXPECT_EQ(next, contents[2]);
    EXPECT_FALSE(entry.IsReadPending());
    EXPECT_TRUE(entry.IsOpen());
  }
}

// A host may finish reads on a thread of its own, and the set calls the listeners after leaving
// its lock. Until a finished read's listener has been called, the read's handle is still that
// read's: a read submitted meanwhile gets another request, so a cancel by the old handle (too late,
// the call is under way) withdraws nothing and the new read completes.
TEST_F(MapFileReadTest, AFinishedReadsHandleNamesNoOtherReadUntilItsListenerIsCalled) {
  struct Case {
    const char* name;
    int submitted;        // reads submitted before the host finishes the first
    bool finishAtOnce;    // the host finishes the reads behind the first within its call
    int cancelled;        // the read cancelled while the first read's listener runs
  };
  const Case cases[] = {
      {"the read the host reported", 1, false, 0},
      {"a read behind it that the host finished at once", 2, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSet fresh(h.files.Bytes(0));
    fresh.files.SetBackgroundReads(true);
    std::vector<std::vector<std::uint8_t>> out(3, Buffer());
    MapReadRequest* handles[3] = {};
    for (int i = 0; i < c.submitted; ++i) {
      ASSERT_EQ(fresh.reader.Read(blocks[i + 1], out[i].data(), &handles[i], i, 0), kMapDataPending);
    }
    if (c.finishAtOnce) fresh.files.SetBackgroundReads(false);

    // The first listener call holds the host's thread until the test has acted.
    std::promise<void> inListener;
    std::promise<void> goOn;
    std::shared_future<void> mayGoOn = goOn.get_future().share();
    fresh.heard.onCall = [&](const RecordingWaiter::Call& call) {
      if (call.userValue != 0) return;
      inListener.set_value();
      mayGoOn.wait();
    };
    std::thread host([&] { fresh.files.CompleteRead(0); });
    inListener.get_future().wait();

    fresh.files.SetBackgroundReads(true);
    const int next = c.submitted;
    EXPECT_EQ(fresh.reader.Read(blocks[3], out[next].data(), &handles[next], 9, 0), kMapDataPending);
    EXPECT_NE(handles[next], handles[c.cancelled]);
    EXPECT_EQ(fresh.reader.Cancel(handles[c.cancelled]), 0) << "its listener call is under way";
    goOn.set_value();
    host.join();
    fresh.heard.onCall = nullptr;

    ASSERT_EQ(fresh.heard.calls.size(), static_cast<std::size_t>(c.submitted));
    EXPECT_EQ(fresh.heard.calls[c.cancelled].handle, reinterpret_cast<std::uintptr_t>(handles[c.cancelled]));
    ASSERT_EQ(fresh.files.PendingReads(), 1u) << "the new read is still at the host";
    fresh.files.CompleteRead(0);
    ASSERT_EQ(fresh.heard.calls.size(), static_cast<std::size_t>(c.submitted + 1));
    EXPECT_EQ(fresh.heard.calls.back().handle, reinterpret_cast<std::uintptr_t>(handles[next]));
    EXPECT_EQ(fresh.heard.calls.back().userValue, 9u);
    EXPECT_EQ(fresh.heard.calls.back().result, std::uintptr_t{kMapDataReady});
    EXPECT_EQ(out[next], contents[3]);
  }
}

TEST_F(MapFileReadTest, ReportWithoutARunningReadIsIgnored) {
  h.set.OnReadComplete(0, 0);
  h.set.OnReadComplete(99, 0);
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(MapFileReadTest, ReadBeyondTheEndIsDamagedAndLeavesTheFileOpen) {
  std::vector<std::uint8_t> out(300);
  MapReadRequest* request = nullptr;
  const std::uint32_t size = static_cast<std::uint32_t>(h.files.Bytes(0).size());
  EXPECT_EQ(reader.Read(BlockKey(0, size - 10, 100), out.data(), &request, 0, 0), kMapDataDamaged);
  EXPECT_EQ(reader.Read(BlockKey(0, size + 1000, 100), out.data(), &request, 0, 0), kMapDataDamaged);
  EXPECT_EQ(reader.Read(BlockKey(0, 0xFFFFFF00u, 0x200), out.data(), &request, 0, 0), kMapDataDamaged);
  EXPECT_EQ(reader.Read(BlockKey(7, 0, 10), out.data(), &request, 0, 0), kMapDataReadFailed);
  EXPECT_TRUE(h.files.sleeps.empty());
  EXPECT_TRUE(h.set.GetInfo()->GetEntries().GetAt(0)->IsOpen());
  EXPECT_EQ(reader.Read(blocks[0], out.data(), &request, 0, 0), kMapDataReady);
}

TEST_F(MapFileReadTest, CloseDropsQueuedReadsWithoutCalls) {
  h.files.SetBackgroundReads(true);
  std::vector<std::vector<std::uint8_t>> out(2, Buffer());
  MapReadRequest* handles[2] = {};
  reader.Read(blocks[1], out[0].data(), &handles[0], 1, 0);
  reader.Read(blocks[2], out[1].data(), &handles[1], 2, 0);
  h.set.Close();
  EXPECT_EQ(reader.Cancel(handles[1]), 0);
  h.files.CompleteRead(0);  // a late report finds nothing to finish
  EXPECT_TRUE(listener.calls.empty());
}

}  // namespace
