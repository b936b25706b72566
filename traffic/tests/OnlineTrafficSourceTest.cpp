// The online traffic source against a traffic service the test runs on 127.0.0.1: the host's HTTP
// request queue on its own worker, the real store, manager and books, a resolver whose worker
// locates every record at once, the host's XML reader and zlib adapter, and the traffic folder on
// a test device root. Every Start must end in exactly one final status.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "app/FileSystemAdapter.h"
#include "app/OnlineServiceHolderAdapter.h"
#include "app/XmlParserAdapter.h"
#include "app/ZlibDecompressAdapter.h"
#include "app/tests/support/MemorySettings.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "support/MessageSourceTestSupport.h"
#include "support/TmcTestReceiver.h"
#include "support/TrafficPeer.h"
#include "traffic/online/LastReplyStore.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/sources/TmcTrafficSource.h"

namespace {

using namespace std::chrono_literals;

// Statuses with their values, and progress, in the order they came.
class SourceLog : public TrafficStatusListener {
 public:
  struct Entry {
    int code;
    int value;
    int extra;
  };
  void OnStatus(const TrafficSourceStatus& status) override {
    std::function<void(int)> hook;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      entries_.push_back({status.code, status.value, status.extra});
      changed_.notify_all();
      hook = onStatus_;
    }
    if (hook) hook(status.code);
  }
  // Called on the reporting thread after each status is logged.
  void SetOnStatus(std::function<void(int)> hook) {
    std::lock_guard<std::mutex> hold(mutex_);
    onStatus_ = std::move(hook);
  }
  void OnProgress(std::int32_t percent) override {
    std::lock_guard<std::mutex> hold(mutex_);
    progress_.push_back(percent);
  }
  static bool IsFinal(int code) { return code == 0 || code == 3 || (code >= 5 && code <= 9); }
  // Waits (up to 30 s) until `count` final statuses came.
  bool WaitForFinals(int count) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, 30s, [&] { return FinalsLocked() >= count; });
  }
  int Finals() {
    std::lock_guard<std::mutex> hold(mutex_);
    return FinalsLocked();
  }
  // Status codes without the resolver's busy notices.
  std::vector<int> Codes() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<int> codes;
    for (const Entry& e : entries_) {
      if (e.code != 10) codes.push_back(e.code);
    }
    return codes;
  }
  std::vector<Entry> Entries() {
    std::lock_guard<std::mutex> hold(mutex_);
    return entries_;
  }
  std::vector<int> Progress() {
    std::lock_guard<std::mutex> hold(mutex_);
    return progress_;
  }
  void Clear() {
    std::lock_guard<std::mutex> hold(mutex_);
    entries_.clear();
    progress_.clear();
  }

 private:
  int FinalsLocked() const {
    int n = 0;
    for (const Entry& e : entries_) n += IsFinal(e.code) ? 1 : 0;
    return n;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Entry> entries_;
  std::vector<int> progress_;
  std::function<void(int)> onStatus_;
};

TmcBroadcast RadioJam(std::uint16_t loc) {
  TmcBroadcast b;
  b.loc = loc;
  b.events = {{101, 3}};
  return b;
}

std::vector<int> Locations(int first, int count) {
  std::vector<int> locations;
  for (int i = 0; i < count; ++i) locations.push_back(first + i);
  return locations;
}

// A reply with inline messages and two parts of kind V (one compressed, one raw).
PeerReply FullReply(int firstId = 100) {
  PeerReply reply;
  reply.inlineTmc = OnlineTmc(firstId, {5001, 5002});
  reply.parts.push_back({'V', OnlineTmc(firstId + 10, {5011, 5012, 5013}), true});
  reply.parts.push_back({'V', OnlineTmc(firstId + 20, {5021, 5022}), false});
  return reply;
}

// A reply whose binary data is long enough to be cut after 1000 bytes: one raw part.
PeerReply LongReply(int firstId = 300) {
  PeerReply reply;
  reply.parts.push_back({'V', OnlineTmc(firstId, Locations(6000, 40)), false});
  return reply;
}

class OnlineTrafficSourceTest : public ::testing::Test {
 protected:
  OnlineTrafficSourceTest() : folderStorage(&settings), resolver(&locks) {
    ce::CreateDirectory(u"\\TTI", nullptr);
    folderStorage.SetFolder(u"\\TTI");
    folderStorage.SetSection(u"Wendra_TTI");
    FillTrafficCatalog(catalog);
    resolver.SetWorker(workers.CreateWorker(&resolver));
    EXPECT_TRUE(resolver.Start());
    engineLock.reset(locks.CreateLock());
    folderStorage.WriteText("Host", "127.0.0.1");
    folderStorage.WriteValue("Port", peer.Port());
  }
  ~OnlineTrafficSourceTest() override {
    holder.GetClient().Stop();
    if (source) {
      source->Stop();
      stack.manager.RemoveSource(&source->GetLastReplyStore().GetStoredSource());
      stack.manager.RemoveSource(source.get());
    }
    resolver.Stop();
  }
  OnlineTrafficSource& Make(std::int32_t mode = 1) {
    OnlineTrafficSourceSetup setup;
    setup.manager = &stack.manager;
    setup.resolver = &resolver;
    setup.eventTypes = &catalog;
    setup.serverHost = OnlineTrafficSource::kDefaultServerHost;
    setup.serverPath = OnlineTrafficSource::kServerPath;
    setup.serverPort = OnlineTrafficSource::kServerPort;
    setup.lockFactory = &locks;
    setup.storage = &folderStorage;
    setup.decompressor = &zlib;
    setup.mode = mode;
    setup.xmlParser = &parser;
    source = std::make_unique<OnlineTrafficSource>(setup);
    source->SetEngineLock(engineLock.get());
    source->SetStoreLock(&stack.lock);
    source->SetOnlineService(&holder);
    source->statusListener = &log;
    return *source;
  }
  // Starts a cycle and waits for its final status; the codes of the cycle.
  std::vector<int> Cycle() {
    log.Clear();
    EXPECT_EQ(source->Start(nullptr), 1);
    EXPECT_TRUE(log.WaitForFinals(1)) << "no final status";
    return log.Codes();
  }
  int StoredOnlineMessages() {
    int count = 0;
    for (TrafficMessage* m : stack.StoreMessages()) count += m->source == source.get() ? 1 : 0;
    return count;
  }
  // Waits until the source is idle and no batch is under way (the final status comes before the
  // worker's round has ended).
  void Settle() {
    for (int i = 0; i < 3000 && !(source->IsIdle() && source->GetState() == 0); ++i) std::this_thread::sleep_for(10ms);
  }

  ce::TestDeviceRoot root;
  MemorySettings settings;
  FileSystemAdapter folderStorage;
  memorymap::Locks locks;
  WorkerFactoryAdapter workers;
  ttidouble::TtiCatalog catalog;
  TrafficStack stack;
  ScriptedResolver resolver;
  XmlParserAdapter parser;
  ZlibDecompressAdapter zlib;
  std::unique_ptr<Lockable> engineLock;
  TrafficPeer peer;
  OnlineServiceHolderAdapter holder;
  SourceLog log;
  std::unique_ptr<OnlineTrafficSource> source;
};

TEST_F(OnlineTrafficSourceTest, AFullCycleLeavesTheMessagesInTheStoreAndTheLastReplyFile) {
  Make();
  peer.Push(FullReply());
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  Settle();
  EXPECT_EQ(StoredOnlineMessages(), 7) << "two inline messages and five in the parts";
  EXPECT_EQ(source->GetOnlineBook().GetActiveCount(), 7);

  // Progress: 0 while the parts are read (the source is still requesting), then locating up to
  // 90, and 95 and 100 while merging.
  const std::vector<int> progress = log.Progress();
  ASSERT_GE(progress.size(), 4u);
  std::size_t i = 0;
  while (i < progress.size() && progress[i] == 0) ++i;
  EXPECT_GE(i, 1u) << "download progress";
  for (; i + 2 < progress.size(); ++i) {
    EXPECT_GT(progress[i], 0);
    EXPECT_LE(progress[i], 90);
  }
  EXPECT_EQ(progress[progress.size() - 2], 95);
  EXPECT_EQ(progress.back(), 100);

  // The request as the service received it (headers in any order).
  const std::vector<HttpTestServer::Request> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& request = requests[0].text;
  EXPECT_EQ(TrafficPeer::RequestLine(request), "POST /nc/servlet/NavigationUserFrontend HTTP/1.1");
  const std::vector<std::string> headers = TrafficPeer::HeaderLines(request);
  const std::string body = TrafficPeer::Body(request);
  EXPECT_NE(std::find(headers.begin(), headers.end(), "host:127.0.0.1:" + std::to_string(peer.Port())),
            headers.end());
  EXPECT_NE(std::find(headers.begin(), headers.end(), "content-length:" + std::to_string(body.size())),
            headers.end());
  EXPECT_EQ(body.rfind("<req r=\"150\" z=\"1\">", 0), 0u) << body;
  EXPECT_NE(body.find("<d><tmc><r a=\"0\" /></tmc></d>"), std::string::npos) << "no resume offset, nothing known";

  // The last reply was written after the merge and replays through the stored source.
  EXPECT_GT(folderStorage.GetFileSize(StoredTrafficSource::kFileName), 4u);
  StoredTrafficSource& stored = source->GetLastReplyStore().GetStoredSource();
  EXPECT_EQ(source->LoadLastReply(), 1);
  for (int n = 0; n < 3000 && stored.GetOnlineBook().GetActiveCount() < 7; ++n) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(stored.GetOnlineBook().GetActiveCount(), 7);

  // The next request lists the messages held.
  peer.Push(PeerReply());
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  const std::string second = TrafficPeer::Body(peer.Requests().at(1).text);
  EXPECT_NE(second.find("<sm c=\"7\">"), std::string::npos) << second;
  EXPECT_NE(second.find("<md mId=\"100\" v=\"1\" />"), std::string::npos) << second;
}

TEST_F(OnlineTrafficSourceTest, InlineMessagesAreProcessedAtOnceWithoutCompression) {
  Make(0);
  PeerReply reply;
  reply.inlineTmc = OnlineTmc(1, {5001, 5002, 5003});
  peer.Push(reply);
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  Settle();
  EXPECT_EQ(StoredOnlineMessages(), 3);
  EXPECT_EQ(TrafficPeer::Body(peer.Requests().at(0).text).rfind("<req r=\"150\" z=\"0\">", 0), 0u);
}

// Mends a fault of the description: with binary parts expected, a reply without parts ended without
// processing its inline messages and without a final status.
TEST_F(OnlineTrafficSourceTest, AReplyWithoutPartsProcessesItsInlineMessages) {
  Make();
  PeerReply reply;
  reply.inlineTmc = OnlineTmc(1, {5001, 5002});
  reply.chunked = true;
  peer.Push(reply);
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  Settle();
  EXPECT_EQ(StoredOnlineMessages(), 2);
}

TEST_F(OnlineTrafficSourceTest, ALostConnectionResumesTheBinaryDataWhereItStopped) {
  Make();
  for (const bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "content-length");
    PeerReply cut = LongReply(chunked ? 500 : 300);
    cut.chunked = chunked;
    cut.cutAfter = 1000;
    PeerReply rest = LongReply(chunked ? 500 : 300);
    rest.chunked = chunked;
    peer.Push(cut);
    peer.Push(rest);
    const int before = peer.RequestCount();
    EXPECT_EQ(Cycle(), (std::vector<int>{1, 4, 1, 2, 0}));
    const std::vector<SourceLog::Entry> entries = log.Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[1].extra, 999) << "status 4 carries the resume offset";
    const std::vector<HttpTestServer::Request> requests = peer.Requests();
    ASSERT_EQ(static_cast<int>(requests.size()), before + 2);
    EXPECT_EQ(TrafficPeer::ResumeOffset(requests[before].text), 0);
    EXPECT_EQ(TrafficPeer::ResumeOffset(requests[before + 1].text), 999);
    EXPECT_NE(requests[before + 1].connection, requests[before].connection) << "a new connection";
    Settle();
    EXPECT_EQ(source->GetResumeOffset(), 999u) << "kept by the prepared request of that cycle";
  }
  EXPECT_EQ(StoredOnlineMessages(), 80);
}

TEST_F(OnlineTrafficSourceTest, AThirdLossEndsTheCycle) {
  Make();
  for (int i = 0; i < 3; ++i) {
    PeerReply cut = LongReply();
    cut.cutAfter = 1000;
    peer.Push(cut);
  }
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 4, 1, 4, 1, 5}));
  const std::vector<HttpTestServer::Request> requests = peer.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(TrafficPeer::ResumeOffset(requests[1].text), 999);
  EXPECT_EQ(TrafficPeer::ResumeOffset(requests[2].text), 1999);
  Settle();
  EXPECT_TRUE(source->IsIdle());
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(log.Finals(), 1) << "no late status";
  EXPECT_EQ(StoredOnlineMessages(), 0);

  // The next Start is a new cycle from the beginning.
  peer.Push(LongReply());
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(TrafficPeer::ResumeOffset(peer.Requests().at(3).text), 0);
}

// Account texts holding characters that XML must escape once left the body empty, and the request
// went out all the same with Content-Length 0. They reach the service escaped; a body that cannot
// be made at all (the user name alone is longer than the body) is not sent, and the cycle ends with
// its one final status.
TEST_F(OnlineTrafficSourceTest, TheAccountReachesTheServiceEscapedAndNoEmptyRequestIsSent) {
  Make();
  OnlineAccount account;
  account.userName = "a&b";
  account.password = "p\"w<";
  source->SetAccount(account);
  peer.Push(FullReply());
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  Settle();
  ASSERT_EQ(peer.RequestCount(), 1);
  const std::string request = peer.Requests()[0].text;
  const std::string body = TrafficPeer::Body(request);
  const std::vector<std::string> headers = TrafficPeer::HeaderLines(request);
  EXPECT_NE(std::find(headers.begin(), headers.end(), "content-length:" + std::to_string(body.size())),
            headers.end());
  EXPECT_NE(body.find("<u p=\"p&#34;w&#60;\" "), std::string::npos) << body;
  EXPECT_NE(body.find(">a&#38;b@</u>"), std::string::npos) << body;

  account.userName = std::string(8200, 'n');
  source->SetAccount(account);
  EXPECT_EQ(Cycle(), (std::vector<int>{5}));
  Settle();
  EXPECT_TRUE(source->IsIdle());
  EXPECT_EQ(peer.RequestCount(), 1) << "nothing sent";

  // The next Start with a sendable account reaches the service again.
  account.userName = "anna";
  source->SetAccount(account);
  peer.Push(FullReply(200));
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(peer.RequestCount(), 2);
}

// Mends a fault of the description: a Start after a cycle that reached its end found the connection
// still remembered, stopped it and sent nothing.
TEST_F(OnlineTrafficSourceTest, StartsInARowEachReachTheService) {
  Make();
  for (int i = 0; i < 3; ++i) {
    peer.Push(FullReply(100 * (i + 1)));
    EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0})) << "start " << i;
    Settle();
  }
  EXPECT_EQ(peer.RequestCount(), 3);
  EXPECT_EQ(source->GetRequestCount(), 3);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(log.Finals(), 1) << "nothing late from the connections the cycles closed";
}

TEST_F(OnlineTrafficSourceTest, ProxyPortAndLastAddressChooseWhereToConnect) {
  const std::string nowhere = std::string(70, 'q') + ".invalid";  // refused without a name query
  struct Case {
    const char* name;
    bool proxy;
    bool lastIp;
    std::string requestLine;
  };
  // (A "Proxy" value once written stays: the cases without one come first.)
  const Case cases[] = {
      {"last address", false, true, "POST /nc/servlet/NavigationUserFrontend HTTP/1.1"},
      {"proxy", true, false, "POST http://" + nowhere + ":80/nc/servlet/NavigationUserFrontend HTTP/1.1"},
      {"last address before the proxy", true, true,
       "POST http://" + nowhere + ":80/nc/servlet/NavigationUserFrontend HTTP/1.1"},
  };
  Make();
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folderStorage.WriteText("Host", nowhere.c_str());
    folderStorage.WriteValue("Port", c.proxy ? 80 : peer.Port());
    if (c.proxy) {
      folderStorage.WriteText("Proxy", c.lastIp ? nowhere.c_str() : "127.0.0.1");
      folderStorage.WriteValue("ProxyPort", c.lastIp ? 1 : peer.Port());
    }
    folderStorage.WriteText("LastIP", c.lastIp ? "127.0.0.1" : "");
    if (c.lastIp && !c.proxy) folderStorage.WriteValue("Port", peer.Port());
    if (c.lastIp && c.proxy) folderStorage.WriteValue("ProxyPort", peer.Port());
    peer.Push(PeerReply());
    EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
    Settle();
    const std::vector<HttpTestServer::Request> requests = peer.Requests();
    ASSERT_EQ(static_cast<int>(requests.size()), index + 1);
    EXPECT_EQ(TrafficPeer::RequestLine(requests[index].text), c.requestLine);
    const std::vector<std::string> headers = TrafficPeer::HeaderLines(requests[index].text);
    const std::string host = "host:" + nowhere + ":" + std::to_string(c.proxy ? 80 : peer.Port());
    EXPECT_NE(std::find(headers.begin(), headers.end(), host), headers.end()) << "the service's host in both modes";
    // The service gives no peer address: the remembered one is left as it was.
    char lastIp[64] = {};
    folderStorage.ReadText("LastIP", lastIp, sizeof lastIp, "-");
    EXPECT_STREQ(lastIp, c.lastIp ? "127.0.0.1" : "");
    ++index;
  }
}

// Bad replies: each cycle ends in exactly one final status, and the messages stored before stay.
TEST_F(OnlineTrafficSourceTest, BadRepliesEndInOneFinalStatusAndKeepTheStoredMessages) {
  Make();
  peer.Push(FullReply());
  ASSERT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  Settle();
  ASSERT_EQ(StoredOnlineMessages(), 7);

  PeerReply wrongLead = LongReply(700);
  wrongLead.wrongLead = 0;
  PeerReply otherKind;
  otherKind.parts.push_back({'W', OnlineTmc(800, {7001}), true});
  PeerReply serverError;
  serverError.error = 17;
  PeerReply noType;
  noType.withType = false;
  PeerReply otherReply;
  otherReply.type = 151;
  PeerReply overCapPart;
  overCapPart.document = "<res r=\"150\"><d s=\"0\"><s i=\"0\" s=\"1\" e=\"99999999\" u=\"0\" t=\"V\"/></d></res>";
  // Three parts within the cap of a part, that together would inflate to 24 MB of messages: the
  // reply is refused before a part is read, as a part that cannot be used is.
  PeerReply overCapReply;
  overCapReply.document = "<res r=\"150\"><d s=\"0\">";
  for (int k = 0; k < 3; ++k) {
    overCapReply.document += "<s i=\"" + std::to_string(k) + "\" s=\"" + std::to_string(1 + 100 * k) + "\" e=\"" +
                             std::to_string(99 + 100 * k) + "\" u=\"8000000\" t=\"V\"/>";
  }
  overCapReply.document += "</d></res>";
  PeerReply overCapText;
  overCapText.document = "<res r=\"150\"><d s=\"0\">" + std::string(OnlineTrafficSource::kMaxReplyText, ' ') + "</d></res>";
  PeerReply httpError;
  httpError.status = "500 Internal Server Error";
  httpError.document = "<html><body>failure</body></html>";
  // Mends a fault of the description: the scan for the terminator did not test the byte that broke
  // a partial match, so "</res>" right after a lone "<" was read past.
  PeerReply loneAngle;
  loneAngle.document = "<res r=\"150\"><d s=\"0\"/><</res>";
  loneAngle.parts.push_back({'V', OnlineTmc(900, {9001}), true});
  struct Case {
    const char* name;
    std::vector<PeerReply> replies;
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {"wrong lead byte: a loss", {wrongLead, LongReply(700)}, {1, 4, 1, 2, 0}},
      {"another kind of part", {otherKind}, {1, 9}},
      {"server error", {serverError}, {7}},
      {"reply without type", {noType}, {8}},
      {"reply of another type", {otherReply}, {6}},
      {"part beyond the caps", {overCapPart}, {8}},
      {"parts beyond the cap of a reply", {overCapReply}, {1, 9}},
      {"reply text beyond the cap", {overCapText}, {8}},
      {"error page: no reply document, read to its end", {httpError, httpError, httpError}, {4, 4, 5}},
      {"terminator after a lone angle bracket", {loneAngle}, {8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folderStorage.WriteText("LastIP", "127.0.0.1");
    for (const PeerReply& r : c.replies) peer.Push(r);
    const int before = peer.RequestCount();
    EXPECT_EQ(Cycle(), c.codes);
    Settle();
    EXPECT_EQ(peer.RequestCount(), before + static_cast<int>(c.replies.size()));
    if (std::string(c.name) == "server error") {
      EXPECT_EQ(log.Entries().back().value, 17);
      char lastIp[64] = {};
      folderStorage.ReadText("LastIP", lastIp, sizeof lastIp, "-");
      EXPECT_STREQ(lastIp, "") << "a server error forgets the remembered address";
    }
    EXPECT_GE(StoredOnlineMessages(), 7);
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(log.Finals(), 1) << "nothing late";

  // A refused connection.
  std::uint16_t closedPort = 0;
  {
    auto listener = ce::ListeningSocket::Create(ce::kLoopbackIpv4, 0);
    ASSERT_TRUE(listener);
    closedPort = listener->LocalPort();
  }
  folderStorage.WriteText("LastIP", "");
  folderStorage.WriteValue("Port", closedPort);
  EXPECT_EQ(Cycle(), (std::vector<int>{3}));
  EXPECT_EQ(Cycle(), (std::vector<int>{3})) << "and again";
  folderStorage.WriteValue("Port", peer.Port());
  peer.Push(PeerReply());
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0})) << "the next Start connects";
  Settle();
  EXPECT_EQ(StoredOnlineMessages(), 47) << "the stored messages and the 40 of the lead byte case";
}

TEST_F(OnlineTrafficSourceTest, StopDuringTheDownloadMergesNothing) {
  Make();
  PeerReply stalled = FullReply();
  stalled.stall = true;
  peer.Push(stalled);
  log.Clear();
  ASSERT_EQ(source->Start(nullptr), 1);
  for (int i = 0; i < 2000 && log.Codes().empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(log.Codes(), (std::vector<int>{1}));
  source->Stop();
  EXPECT_TRUE(source->IsIdle());
  std::this_thread::sleep_for(300ms);
  const std::vector<int> codes = log.Codes();
  EXPECT_LE(std::count(codes.begin(), codes.end(), 5), 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 0), 0);
  EXPECT_EQ(StoredOnlineMessages(), 0);

  // The source starts again after a Stop.
  peer.Push(FullReply());
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  Settle();
  EXPECT_EQ(StoredOnlineMessages(), 7);
}

// After a loss the worker sends the request again. A Stop or reset from another thread at that
// moment waits for the worker to park: the worker used to reopen the service, which resumed it, and
// the call waited for ever. Without either, a service that is gone by then ends the cycle with 3.
TEST_F(OnlineTrafficSourceTest, AStopOrResetWhileTheWorkerSendsAgainReturns) {
  Make();
  struct Case {
    const char* name;
    void (OnlineTrafficSource::*action)();
    std::vector<int> codes;
  };
  // What the worker's status hook uses, alive for the whole test: a late call finds it.
  std::unique_ptr<TrafficPeer> gone;
  std::promise<void> retrying;
  std::atomic<bool> told{false};
  std::atomic<bool> holdWorker{false};
  log.SetOnStatus([&](int code) {
    if (code != 4 || told.exchange(true)) return;
    gone.reset();
    retrying.set_value();
    if (!holdWorker) return;
    // The worker goes on to send again only once the call below has asked it to pause.
    for (int i = 0; i < 30000 && !(source->IsIdle() && holder.GetClient().IsStopping()); ++i) {
      std::this_thread::sleep_for(1ms);
    }
  });
  for (const Case& c : {Case{"Stop", &OnlineTrafficSource::Stop, {1, 4}},
                        Case{"ResetConnection", &OnlineTrafficSource::ResetConnection, {1, 4}},
                        Case{"neither: the service is gone", nullptr, {1, 4, 3}}}) {
    SCOPED_TRACE(c.name);
    gone = std::make_unique<TrafficPeer>();  // cuts its reply, then is gone
    PeerReply cut = LongReply();
    cut.cutAfter = 1000;
    gone->Push(cut);
    folderStorage.WriteText("LastIP", "");
    folderStorage.WriteValue("Port", gone->Port());
    retrying = std::promise<void>();
    told = false;
    holdWorker = c.action != nullptr;
    log.Clear();
    ASSERT_EQ(source->Start(nullptr), 1);
    ASSERT_EQ(retrying.get_future().wait_for(30s), std::future_status::ready) << "no retry";
    if (c.action != nullptr) {
      auto called = std::async(std::launch::async, [&] { (source.get()->*c.action)(); });
      ASSERT_EQ(called.wait_for(30s), std::future_status::ready) << "the call waits for ever";
      EXPECT_TRUE(source->IsIdle());
    } else {
      EXPECT_TRUE(log.WaitForFinals(1));
    }
    Settle();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log.Codes(), c.codes) << "one final status at most, none after a Stop or reset";
  }

  // The source starts again after each of them.
  folderStorage.WriteValue("Port", peer.Port());
  peer.Push(FullReply());
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0}));
  log.SetOnStatus(nullptr);
}

TEST_F(OnlineTrafficSourceTest, AReplyWaitsABoundedTimeForTheResolver) {
  Make();
  int holder = 0;  // another sender that keeps the resolver
  ASSERT_TRUE(resolver.GetScheduler().Reserve(&holder));
  std::thread release([&] {
    std::this_thread::sleep_for(400ms);
    resolver.GetScheduler().Unreserve(&holder);
  });
  peer.Push(FullReply());
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 2, 0})) << "the resolver came free within the bound";
  release.join();
  Settle();
  EXPECT_EQ(StoredOnlineMessages(), 7);

  // Held past the bound: the cycle ends as failed and its records stay pending.
  source->SetResolverWait(200);
  ASSERT_TRUE(resolver.GetScheduler().Reserve(&holder));
  PeerReply more;
  more.inlineTmc = OnlineTmc(50, {5101});
  peer.Push(more);
  EXPECT_EQ(Cycle(), (std::vector<int>{1, 8}));
  EXPECT_EQ(source->GetOnlineBook().GetPendingCount(), 1);
  resolver.GetScheduler().Unreserve(&holder);
}

// Online replies processed while radio batches complete on the shared resolver: no deadlock, every
// Start ends in one final status.
TEST_F(OnlineTrafficSourceTest, OnlineRepliesWhileRadioBatchesComplete) {
  Make();
  source->SetResolverWait(20000);
  // Ids that keep each other registered.
  TmcTrafficSource radio(32, 96 | 1, &stack.manager, &resolver, &catalog, &locks, &stack.clock);
  source->compatibleMask |= 32;
  StatusLog radioStatus;
  radio.statusListener = &radioStatus;
  TmcTestReceiver receiver(&radio);
  std::atomic<bool> done{false};
  std::thread radioThread([&] {
    for (std::uint16_t loc = 100; !done; ++loc) {
      receiver.Deliver({RadioJam(loc), RadioJam(static_cast<std::uint16_t>(loc + 1000))});
      std::this_thread::sleep_for(1ms);
    }
  });
  constexpr int kCycles = 8;
  for (int i = 0; i < kCycles; ++i) {
    peer.Push(FullReply(1000 * (i + 1)));
    const std::vector<int> codes = Cycle();
    ASSERT_FALSE(codes.empty());
    EXPECT_TRUE(codes.back() == 0 || codes.back() == 8) << codes.back();
    Settle();
  }
  done = true;
  radioThread.join();
  for (int i = 0; i < 3000 && (resolver.GetScheduler().HasWaitingRequest() || radio.GetState() != 0); ++i) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(peer.RequestCount(), kCycles);
  radio.Stop();
  stack.manager.RemoveSource(&radio);
}

}  // namespace
