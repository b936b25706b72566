// The last reply store: the online book's messages written to "CurrentTTI.ttj" (plain and
// compressed) in the traffic folder of a test device root, replayed through the stored source into
// the store, and the files it refuses with their statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "app/FileSystemAdapter.h"
#include "app/XmlParserAdapter.h"
#include "app/ZlibDecompressAdapter.h"
#include "app/tests/support/MemorySettings.h"
#include "engine/ScopedLock.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/SaveFaults.h"
#include "support/MessageSourceTestSupport.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/online/LastReplyStore.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

// Sets up a complete save and replay path: an online book to save from, a LastReplyStore writing
// to a test folder, and a resolver whose requests the tests step themselves. Both the online and
// the stored source register with the same manager, so their messages share one store and must be
// told apart by source.
class LastReplyStoreTest : public ::testing::Test {
 protected:
  LastReplyStoreTest()
      : folderStorage(&settings),
        resolver(&locks),
        online(1, 69, &stack.manager, &stack.lock),
        book(&locks),
        store(&stack.manager, &resolver, &catalog, &locks, &folderStorage, &parser, &zlib) {
    ce::CreateDirectory(u"\\TTI", nullptr);
    folderStorage.SetFolder(u"\\TTI");
    folderStorage.SetSection(u"Wendra_TTI");
    FillTrafficCatalog(catalog);
    // The tests advance requests by calling Drain on their own thread, which makes the moment of
    // each merge predictable.
    resolver.SetWorker(new memorymap::IdleWorker);
    EXPECT_TRUE(resolver.Start());
    store.SetListener(&status);
  }
  ~LastReplyStoreTest() override {
    // The sources leave the manager while the book, the resolver and the store's lock still exist,
    // since deactivation drops messages through them. For a source that a test did not register,
    // the call does nothing.
    stack.manager.RemoveSource(&store.GetStoredSource());
    stack.manager.RemoveSource(&online);
    book.Clear(&online);
    resolver.Stop();
  }
  void Drain() {
    // The work is done in the condition. The bound of 1000 steps ends the loop even if a request
    // keeps asking for more.
    for (int i = 0; i < 1000 && resolver.ProcessOne(); ++i) {
    }
  }
  // An online record as the reply reader makes it, with a decoded message.
  void AddActive(std::int32_t mId, std::uint16_t loc, const char* ltv, std::vector<std::pair<int, int>> events) {
    auto r = std::make_unique<OnlineMessageRecord>();
    r->mId = mId;
    r->v = 3;
    r->ltc = 13;
    r->ltn = 63;
    // Copies at most kTableVersionSize - 1 characters, so the last byte of ltv is not written
    // here.
    std::strncpy(r->ltv, ltv, OnlineMessageRecord::kTableVersionSize - 1);
    r->le = 2;
    r->ld = 1;
    r->loc = loc;
    for (const auto& [ec, eq] : events) r->events.Add(TmcEventEntry{ec, eq, 0, -1, 0});
    r->message = std::make_unique<TrafficMessage>();
    r->message->priority = 1;
    // In the saved text these two times appear as crt 20261212093015 and ext 20261212110000.
    r->message->startTime = DateTime(2026, 12, 12, 9, 30, 15);
    r->message->endTime = DateTime(2026, 12, 12, 11, 0, 0);
    r->message->events.Add(TrafficEvent{0, 10, 1});
    // The list holds raw pointers. Merge takes out the records it keeps, and whatever remains in
    // the list still belongs to this method and is deleted.
    std::vector<TmcMessageRecord*> list{r.release()};
    book.Merge(list, &online);
    for (TmcMessageRecord* left : list) delete left;
  }
  std::string FileText() {
    // The string is sized from the file and filled with raw bytes, so it serves compressed replies
    // as well as text.
    const std::uint32_t size = folderStorage.GetFileSize(StoredTrafficSource::kFileName);
    std::string text(size, '\0');
    std::uint32_t read = 0;
    folderStorage.ReadFile(StoredTrafficSource::kFileName, text.data(), size, read);
    return text;
  }
  int StoredMessages() {
    int count = 0;
    // Compares the source pointer, because messages of the online source may sit in the same store
    // and must not be counted.
    for (TrafficMessage* m : stack.StoreMessages()) count += m->source == &store.GetStoredSource() ? 1 : 0;
    return count;
  }

  // Members are built in this order and destroyed in reverse: the device root comes first so that
  // it outlasts everything that uses files, and the locks, catalog and stack precede the objects
  // that are given their addresses.
  ce::TestDeviceRoot root;
  MemorySettings settings;
  FileSystemAdapter folderStorage;
  memorymap::Locks locks;
  ttidouble::TtiCatalog catalog;
  TrafficStack stack;
  ScriptedResolver resolver;
  XmlParserAdapter parser;
  ZlibDecompressAdapter zlib;
  TestSource online;
  OnlineMessageBook book;
  LastReplyStore store;
  StatusLog status;
};

TEST_F(LastReplyStoreTest, AnEmptyBookWritesAnEmptyBlock) {
  ASSERT_TRUE(store.Save(book, false));
  const std::string text = FileText();
  // The sample's time only supplies the length. The opening takes 9 characters and the date 8,
  // which puts the underscore at index 17; six digits of time follow, so the fixed remainder
  // starts at 24.
  ASSERT_EQ(text.size(), std::string("<tmc ts=\"20261212_093015\" ><mb c=\"0\" /></tmc>").size());
  EXPECT_EQ(text.substr(0, 9), "<tmc ts=\"");
  EXPECT_EQ(text[17], '_') << "date and time apart: " << text;
  EXPECT_EQ(text.substr(24), "\" ><mb c=\"0\" /></tmc>");
}

TEST_F(LastReplyStoreTest, SavedMessagesReplayThroughTheStoredSource) {
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    // The second pass starts from an empty book, so its records 501 and 502 are merged as new ones
    // again.
    book.Clear(&online);
    AddActive(501, 100, "A1", {{101, 3}});
    AddActive(502, 200, "B2", {{401, 0}, {701, 0}});
    ASSERT_TRUE(store.Save(book, compress));
    if (!compress) {
      const std::string text = FileText();
      // The event attributes come from the record's own entry (101, 3), while p, crt and ext come
      // from the decoded message.
      EXPECT_NE(text.find("<md mId=\"501\" v=\"3\" p=\"1\" ltc=\"13\" ltn=\"63\" ltv=\"A1\" le=\"2\" ld=\"1\" "
                          "loc=\"100\" crt=\"20261212093015\" ext=\"20261212110000\" ><evd i=\"0\" ec=\"101\" eq=\"3\" "
                          "/></md>"),
                std::string::npos)
          << text;
    }
    // Load answers before the records are located; the messages are counted after Drain has
    // stepped the request to its end.
    EXPECT_EQ(store.Load(compress), 1);
    Drain();
    EXPECT_EQ(StoredMessages(), 2);
    EXPECT_TRUE(stack.manager.HasSource(&store.GetStoredSource()));
    EXPECT_TRUE(stack.manager.HasSource(&online)) << "the stored source stands beside the online one";
    std::vector<std::int32_t> known;
    store.GetStoredSource().GetOnlineBook().ForEachActive([&](const TmcMessageRecord& r) {
      known.push_back(static_cast<const OnlineMessageRecord&>(r).mId);
    });
    // The comparison should not depend on the order in which the book visits its records.
    std::sort(known.begin(), known.end());
    EXPECT_EQ(known, (std::vector<std::int32_t>{501, 502}));
    // Empties the stored source between passes; otherwise the plain pass's two messages could
    // satisfy the count for the compressed one.
    store.GetStoredSource().ClearMessages();
  }
}

// The messages' times are the store's: its expiry shifts them under the store's lock (on the
// expiry's thread, while the online source saves after a merge on another). A save reads them under
// that lock as well, so it waits for a shift in progress and writes the shifted time.
TEST_F(LastReplyStoreTest, ASaveReadsTheMessageTimesUnderTheStoresLock) {
  AddActive(501, 100, "A1", {{101, 3}});
  std::vector<TmcMessageRecord*> active = book.GetActiveRecords();
  ASSERT_EQ(active.size(), 1u);
  TrafficMessage* message = active[0]->message.get();
  // Declared outside the locked block on purpose: the destructor of a future from std::async waits
  // for its task, and waiting while the lock is held would hang, as the save needs that lock.
  std::future<bool> saved;
  {
    ScopedLock hold(&stack.lock);  // as the expiry holds it
    saved = std::async(std::launch::async, [&] { return store.Save(book, false); });
    // A timeout is the wanted result: the save is still blocked after 300 ms because this thread
    // holds the lock.
    EXPECT_EQ(saved.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the save did not wait for the store's lock";
    // Moves the end from 11:00:00 to 10:00:00 before the lock is released, so the text searched
    // for below proves that the save read the time afterwards.
    message->endTime.SubtractSeconds(3600);
  }
  ASSERT_TRUE(saved.get());
  const std::string text = FileText();
  EXPECT_NE(text.find("ext=\"20261212100000\""), std::string::npos) << text;
}

// The last reply is replaced whole: a failing write or sync, or the program killed while it saves,
// leaves the previous reply or the new one, never a stream without its length.
TEST_F(LastReplyStoreTest, EveryFaultAndKillDuringASaveKeepsTheOldOrTheNewReply) {
  ce::TestClock clock;  // the reply's time stamp stands still, so that every save writes the same
  AddActive(501, 100, "A1", {{101, 3}});
  savefaults::SaveSubject subject;
  // The old content is text that no save produces, so an old file and a new one cannot be
  // confused.
  subject.restore = [&] { ASSERT_TRUE(folderStorage.WriteFile(StoredTrafficSource::kFileName, "old reply", 9)); };
  subject.read = [&] { return FileText(); };
  for (const bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "plain");
    subject.save = [&] { return store.Save(book, compress); };
    savefaults::ExpectEveryFaultKeepsOldOrNew(subject);
    savefaults::ExpectKillsKeepOldOrNew(subject, {"write", "flush", "sync file", "rename", "sync folder"});
  }
}

TEST_F(LastReplyStoreTest, TableVersionsTheReaderCannotReadAreCleaned) {
  // In XML a bare quote would end the attribute and a stray ampersand would begin a reference;
  // either could make the whole file unreadable, losing all three messages and not just the one
  // concerned.
  AddActive(601, 100, "a\"b", {{101, 3}});
  AddActive(602, 200, "x&amp", {{101, 3}});  // cut from a character reference
  AddActive(603, 300, "v&", {{101, 3}});
  ASSERT_TRUE(store.Save(book, false));
  // No ampersand may remain at all, which shows that the characters are taken out or replaced and
  // not escaped.
  EXPECT_EQ(FileText().find('&'), std::string::npos);
  EXPECT_EQ(store.Load(false), 1);
  Drain();
  EXPECT_EQ(StoredMessages(), 3) << FileText();
}

TEST_F(LastReplyStoreTest, BadFilesEndInAStatusAndLoseNothingStored) {
  AddActive(701, 100, "A", {{101, 3}});
  ASSERT_TRUE(store.Save(book, true));
  ASSERT_EQ(store.Load(true), 1);
  Drain();
  ASSERT_EQ(StoredMessages(), 1);
  // Takes the reports of the successful load out of the log, so that each case below is compared
  // with its own statuses alone.
  status.Take();
  const std::string good = FileText();

  struct Case {
    const char* what;
    std::string file;  // empty: no file
    bool compress;
    int result;
    std::vector<std::string> statuses;
  };
  std::string wrongLength = good;
  // The last four bytes of a compressed file hold the length; raising the first of them by one
  // makes it disagree with the data.
  wrongLength[wrongLength.size() - 4] = static_cast<char>(wrongLength[wrongLength.size() - 4] + 1);
  std::string hugeLength = good;
  // Read low byte first, these bytes give 2147483647. The explicit count of 4 fixes how many bytes
  // are taken.
  hugeLength.replace(hugeLength.size() - 4, 4, std::string("\xff\xff\xff\x7f", 4));
  // A result of 1 does not mean messages were found: the missing file answers 1 with status 11.
  // The last case also passes as an ordinary batch up to status 0, and even then the message
  // stored earlier must survive.
  const Case cases[] = {
      {"missing", "", true, 1, {"status 11"}},
      {"shorter than its length", "abc", true, 0, {"status 9"}},
      {"not a zlib stream", "this is not compressed at all", true, 0, {"status 9"}},
      {"a length that differs from what inflates", wrongLength, true, 0, {"status 9"}},
      {"a length above the limit", hugeLength, true, 0, {"status 9"}},
      {"too large a file", std::string(StoredTrafficSource::kMaxFileBytes + 1, 'x'), false, 0, {"status 9"}},
      {"compressed, read as plain text", good, false, 1, {"status 2", "95%", "100%", "status 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without a file, so the case with empty content really meets a missing one
    // and not its predecessor's.
    folderStorage.DeleteFile(StoredTrafficSource::kFileName);
    if (!c.file.empty()) {
      ASSERT_TRUE(folderStorage.WriteFile(StoredTrafficSource::kFileName, c.file.data(),
                                          static_cast<std::uint32_t>(c.file.size())));
    }
    EXPECT_EQ(store.Load(c.compress), c.result);
    Drain();
    EXPECT_EQ(status.Take(), c.statuses);
    EXPECT_EQ(StoredMessages(), 1) << "the messages stored before stay";
  }
}

TEST_F(LastReplyStoreTest, SaveAnswersFalseWhenTheWriteFails) {
  // This storage gets neither a folder nor a section, unlike the fixture's, so the write has no
  // place to go.
  FileSystemAdapter unbound(&settings);
  LastReplyStore nowhere(&stack.manager, &resolver, &catalog, &locks, &unbound, &parser, &zlib);
  EXPECT_FALSE(nowhere.Save(book, false));
  EXPECT_FALSE(nowhere.Save(book, true));
  stack.manager.RemoveSource(&nowhere.GetStoredSource());
}

// The expiry hands messages back on the user-interface thread while a load files records and the
// resolver's worker merges them.
TEST(LastReplyStoreRaceTest, HandBacksRaceALoad) {
  ce::TestDeviceRoot root;
  MemorySettings settings;
  FileSystemAdapter folder(&settings);
  ce::CreateDirectory(u"\\TTI", nullptr);
  folder.SetFolder(u"\\TTI");
  folder.SetSection(u"Wendra_TTI");
  memorymap::Locks locks;
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  TrafficStack stack;
  ScriptedResolver resolver(&locks);
  WorkerFactoryAdapter workers;
  // Here a worker made by the factory steps the resolver, so merges run alongside this thread and
  // the hand-back thread.
  resolver.SetWorker(workers.CreateWorker(&resolver));
  ASSERT_TRUE(resolver.Start());
  XmlParserAdapter parser;
  ZlibDecompressAdapter zlib;
  LastReplyStore store(&stack.manager, &resolver, &catalog, &locks, &folder, &parser, &zlib);
  std::string text = "<tmc ts=\"20261212_093015\"><mb c=\"40\">";
  for (int i = 1; i <= 40; ++i) {
    // Each record uses its number both as mId and as loc, so the 40 entries are distinct messages
    // at distinct locations.
    text += "<md mId=\"" + std::to_string(i) + "\" v=\"1\" p=\"0\" ltc=\"13\" ltn=\"63\" ltv=\"A\" le=\"1\" ld=\"0\" loc=\"" +
            std::to_string(i) + "\" crt=\"20261212093015\" ext=\"20261212110000\"><evd i=\"0\" ec=\"101\" eq=\"2\"/></md>";
  }
  text += "</mb></tmc>";
  ASSERT_TRUE(folder.WriteFile(StoredTrafficSource::kFileName, text.data(), static_cast<std::uint32_t>(text.size())));
  StoredTrafficSource& source = store.GetStoredSource();
  std::atomic<bool> stop{false};
  // As the expiry does it: the message leaves the store, then goes back to its source.
  std::thread ui([&] {
    // The id runs 1, 2, ..., 400 and then 1 again, which leaves room for 10 rounds of 40 records
    // at one id each.
    for (std::int32_t id = 1; !stop; id = id % 400 + 1) {
      stack.manager.Lock();
      TrafficMessage* message = nullptr;
      // Lookup, source check and removal share one hold of the lock, so a merge cannot replace the
      // message between them.
      const bool stored = stack.hub.store.messages.Lookup(id, message) && message->source == &source;
      if (stored) {
        stack.manager.BeginChanges();
        stack.manager.RemoveMessage(id, &source);
        stack.manager.Notify(false);
      }
      stack.manager.Unlock();
      // Handed back after Unlock, since the source takes its own locks; only the id is passed, as
      // the message may be gone by now.
      if (stored) stack.manager.ForwardToSource(id, &source);
    }
  });
  for (int round = 0; round < 10; ++round) {
    store.Load(false);
    // Waits until the request is finished before loading again, for at most 20000 sleeps of 1 ms,
    // about 20 seconds.
    for (int i = 0; i < 20000 && resolver.GetScheduler().HasWaitingRequest(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The hand-back thread uses the stack and the source, so it is joined first; then the resolver
  // stops, and with no merge able to add messages the source is removed.
  stop = true;
  ui.join();
  resolver.Stop();
  stack.manager.RemoveSource(&source);
  // Any message that a hand-back or a merge had left without its source would still be listed
  // here.
  EXPECT_TRUE(stack.StoreIds().empty());
}

}  // namespace
