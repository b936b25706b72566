// The online connection's request queue on a real socket against a server on 127.0.0.1: the
// worker connects, sends the queued requests over one persistent connection, hands each response
// to its request's listener and recovers from broken servers.
#include <algorithm>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/HttpRequestQueue.h"
#include "app/OnlineServiceHolderAdapter.h"
#include "foundation/HttpTransaction.h"
#include "foundation/tests/support/ScriptedReader.h"
#include "support/HttpTestServer.h"

namespace {

using namespace std::chrono_literals;

// What the listeners heard, in order, with a wait for the next entries.
class Journal {
 public:
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
    changed_.notify_all();
  }
  // Waits until `count` entries are there (false after a minute: a hang, not a slow machine).
  bool WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return entries_.size() >= count; });
  }
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  int Count(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const std::string& e : entries_) n += e == entry ? 1 : 0;
    return n;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// The connection listener: "connected", "error true", "error false", "closed".
class ConnectionLog : public ConnectionListener {
 public:
  explicit ConnectionLog(Journal& journal) : journal_(journal) {}
  void OnConnected(RequestQueue* queue) override {
    // Read before the entry: the test may change it once it has seen the entry.
    const std::function<void(RequestQueue*)> hook = onConnected;
    journal_.Add("connected");
    if (hook) hook(queue);
  }
  void OnError(bool cancelled) override { journal_.Add(cancelled ? "error true" : "error false"); }
  void OnClosed() override { journal_.Add("closed"); }
  void OnResponse(ResponseHeadView*, BodyReader*) override { journal_.Add("response on the connection"); }

  std::function<void(RequestQueue*)> onConnected;

 private:
  Journal& journal_;
};

// A request's listener: reads the body in pieces of `piece` bytes inside OnResponse and notes
// "<name> <status line> [<body>]" or "<name> cancelled".
class ResponseLog : public ConnectionListener, public BodyReadListener {
 public:
  ResponseLog(Journal& journal, std::string name, std::uint32_t piece = 7)
      : journal_(journal), name_(std::move(name)), piece_(piece) {}
  void OnConnected(RequestQueue*) override { journal_.Add(name_ + " connected"); }
  void OnError(bool cancelled) override { journal_.Add(name_ + (cancelled ? " cancelled" : " error")); }
  void OnClosed() override { journal_.Add(name_ + " closed"); }
  void OnResponse(ResponseHeadView* head, BodyReader* reader) override {
    if (onResponse) onResponse(head, reader);
    if (!readBody) {
      journal_.Add(name_ + " " + head->GetStatusLine());
      return;
    }
    std::string body;
    char buffer[64];
    std::uint32_t count = 0;
    while (reader->ReadBody(buffer, piece_, count, this) && count > 0) body.append(buffer, count);
    journal_.Add(name_ + " " + head->GetStatusLine() + " [" + body + "]");
  }
  void OnBodyData(BodyReader*, bool ok) override { journal_.Add(name_ + (ok ? " body data" : " body failed")); }

  bool readBody = true;
  std::function<void(ResponseHeadView*, BodyReader*)> onResponse;

 private:
  Journal& journal_;
  std::string name_;
  std::uint32_t piece_;
};

// A request with fixed texts; its deletion is counted.
class TestRequest : public HttpRequest {
 public:
  TestRequest(std::string line, std::string body, ConnectionListener* owner, std::atomic<int>* deletions)
      : line_(std::move(line)), body_(std::move(body)), deletions_(deletions) {
    listener = owner;
  }
  ~TestRequest() override {
    if (deletions_ != nullptr) ++*deletions_;
  }
  void GetHeader(int index, const char*& name, const char*& value) override {
    static const char* const kHeaders[][2] = {{"Host", "traffic.test"}, {"X-Left-Out", nullptr}, {"Content-Type", "text/xml"}};
    name = nullptr;
    value = nullptr;
    if (index < 3) {
      name = kHeaders[index][0];
      value = kHeaders[index][1];
    } else if (index == 3 && !body_.empty()) {
      length_ = std::to_string(body_.size());
      name = "Content-Length";
      value = length_.c_str();
    }
  }
  const char* GetRequestLine() override { return line_.c_str(); }
  void GetBody(const char*& data, std::uint32_t& length) override {
    data = body_.data();
    length = static_cast<std::uint32_t>(body_.size());
  }

 private:
  std::string line_;
  std::string body_;
  std::string length_;
  std::atomic<int>* deletions_;
};

const std::string kOk = "HTTP/1.1 200 OK";
std::string LengthResponse(const std::string& body) {
  return kOk + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
std::string ChunkedResponse(const std::vector<std::string>& chunks) {
  std::string text = kOk + "\r\nTransfer-Encoding: chunked\r\n\r\n";
  char size[16];
  for (const std::string& chunk : chunks) {
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    text += size + chunk + "\r\n";
  }
  return text + "0\r\n\r\n";
}

// Answers each request on a connection with the next response of the list (shared by all
// connections), slowly when asked; after the list, closes.
HttpTestServer::Handler Answer(std::shared_ptr<std::deque<std::string>> responses, std::size_t piece = 0) {
  return [responses, piece](HttpTestServer& server, int connection, ce::StreamSocket& socket) {
    while (server.ReadRequest(connection, socket)) {
      if (responses->empty()) return;
      const std::string response = responses->front();
      responses->pop_front();
      if (piece > 0) {
        HttpTestServer::SendSlowly(socket, response, piece, 3);
      } else {
        LoopbackServer::SendAll(socket, response);
      }
    }
  };
}

class HttpRequestQueueTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (holder_) holder_->GetClient().Stop();
  }
  OnlineServiceClient& Open(std::uint16_t port, const char* host = "127.0.0.1", StreamReader* source = nullptr) {
    holder_ = std::make_unique<OnlineServiceHolderAdapter>(source);
    holder_->Open(host, port, &connection_);
    return holder_->GetClient();
  }
  TestRequest* Request(ResponseLog& owner, std::string body = {}) {
    return new TestRequest("POST /nc/servlet HTTP/1.1", std::move(body), &owner, &deletions_);
  }
  // Waits (false after a minute: a hang, not a slow machine) until the worker is idle. One idle
  // reading is enough: a wake left over from an earlier round makes an idle worker look for work,
  // passing through kSending and back.
  bool WaitIdle(OnlineServiceClient& client) {
    for (int i = 0; i < 6000; ++i) {
      if (client.GetState() == HttpRequestQueue::kIdle) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  Journal journal_;
  ConnectionLog connection_{journal_};
  std::atomic<int> deletions_{0};
  // A channel whose reads may stay pending (9): the test completes them later, as a device driver
  // would, through the transaction found in the reader's user value. Outlives the client's worker.
  ScriptedReader channel_;
  std::unique_ptr<OnlineServiceHolderAdapter> holder_;
};

TEST_F(HttpRequestQueueTest, OpenConnectsOnceAndAnEnqueueFromInsideTheCallGoesOut) {
  auto responses = std::make_shared<std::deque<std::string>>(std::deque<std::string>{LengthResponse("first")});
  HttpTestServer server(Answer(responses));
  ResponseLog first(journal_, "first");
  connection_.onConnected = [&](RequestQueue* queue) { queue->Enqueue(Request(first)); };
  OnlineServiceClient& client = Open(server.Port());
  ASSERT_TRUE(journal_.WaitFor(2));
  ASSERT_TRUE(WaitIdle(client));
  EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"connected", "first HTTP/1.1 200 OK [first]"}));
  EXPECT_EQ(deletions_, 1);
  EXPECT_EQ(server.Connections(), 1);
}

TEST_F(HttpRequestQueueTest, RequestsShareOneConnectionAndBodiesArriveInSlowPieces) {
  // Content-length and chunked bodies, sent three bytes at a time with pauses, read seven bytes
  // at a time; the second request waits for the first body's end and uses the same connection.
  const std::string text = "<reply><message id=\"7\">Queue on the A9</message></reply>";
  auto responses = std::make_shared<std::deque<std::string>>(std::deque<std::string>{
      LengthResponse(text), ChunkedResponse({"<reply>", "<message/>", "</reply>"}),
      "HTTP/1.1 204 No Content\r\n\r\n", LengthResponse("")});
  HttpTestServer server(Answer(responses, 3));
  OnlineServiceClient& client = Open(server.Port());
  ResponseLog a(journal_, "a"), b(journal_, "b"), c(journal_, "c"), d(journal_, "d");
  ASSERT_TRUE(journal_.WaitFor(1));
  client.Enqueue(Request(a, "<request kind=\"traffic\"/>"));
  client.Enqueue(Request(b));
  client.Enqueue(Request(c));
  client.Enqueue(Request(d));
  ASSERT_TRUE(journal_.WaitFor(5));
  ASSERT_TRUE(WaitIdle(client));
  EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"connected", "a " + kOk + " [" + text + "]",
                                                           "b " + kOk + " [<reply><message/></reply>]",
                                                           "c HTTP/1.1 204 No Content []", "d " + kOk + " []"}));
  EXPECT_EQ(server.Connections(), 1);
  const std::vector<HttpTestServer::Request> requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Header names in lower case (in the head table's order), a header without value left out, the
  // body after the head; a request without body is the head alone.
  EXPECT_EQ(requests[0].text,
            "POST /nc/servlet HTTP/1.1\r\ncontent-length:25\r\nhost:traffic.test\r\ncontent-type:text/xml\r\n\r\n"
            "<request kind=\"traffic\"/>");
  EXPECT_EQ(requests[1].text, "POST /nc/servlet HTTP/1.1\r\nhost:traffic.test\r\ncontent-type:text/xml\r\n\r\n");
  EXPECT_EQ(deletions_, 4);
}

TEST_F(HttpRequestQueueTest, UnreachableServersCancelEveryQueuedRequest) {
  std::uint16_t closedPort = 0;
  {
    auto listener = ce::ListeningSocket::Create(ce::kLoopbackIpv4, 0);
    ASSERT_TRUE(listener);
    closedPort = listener->LocalPort();
  }
  // A label longer than a name allows is refused without asking a name server.
  const std::string unresolvable = std::string(70, 'q') + ".invalid";
  struct Case {
    const char* name;
    std::string host;
    std::uint16_t port;
  };
  const Case cases[] = {{"unresolvable name", unresolvable, 80}, {"refused connection", "127.0.0.1", closedPort}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal journal;
    ConnectionLog connection(journal);
    OnlineServiceHolderAdapter holder;
    holder.Open(c.host.c_str(), c.port, &connection);
    ResponseLog r1(journal, "r1"), r2(journal, "r2"), r3(journal, "r3");
    std::atomic<int> deletions{0};
    for (ResponseLog* r : {&r1, &r2, &r3}) holder.GetClient().Enqueue(new TestRequest("GET / HTTP/1.1", "", r, &deletions));
    for (int i = 0; i < 6000 && deletions < 3; ++i) std::this_thread::sleep_for(10ms);
    holder.GetClient().Stop();
    EXPECT_EQ(deletions, 3);
    for (const char* name : {"r1 cancelled", "r2 cancelled", "r3 cancelled"}) EXPECT_EQ(journal.Count(name), 1) << name;
    EXPECT_GE(journal.Count("error true"), 1);
    EXPECT_EQ(journal.Count("connected"), 0);
    EXPECT_EQ(journal.Count("error false"), 0);
  }
}

TEST_F(HttpRequestQueueTest, BrokenResponsesDropTheRequestAndTheQueueGoesOnOnANewConnection) {
  // The first connection answers the first request with the broken reply; every later request
  // gets a good one. The connection listener hears OnError(false), never a second OnConnected.
  struct Case {
    const char* name;
    std::string reply;
    bool headArrives;  // the request's listener gets the response before the failure
  };
  const Case cases[] = {
      {"closed mid-head", "HTTP/1.1 200 OK\r\nContent-Le", false},
      {"head over 64 KiB", kOk + "\r\nX-Filler: " + std::string(70 * 1024, 'x') + "\r\n\r\n", false},
      {"closed mid-body", kOk + "\r\nContent-Length: 100\r\n\r\nonly a part", true},
      {"malformed chunk size", kOk + "\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal journal;
    ConnectionLog connection(journal);
    HttpTestServer server([&](HttpTestServer& s, int index, ce::StreamSocket& socket) {
      if (index == 0) {
        if (s.ReadRequest(index, socket)) LoopbackServer::SendAll(socket, c.reply);
        return;  // closes the connection
      }
      while (s.ReadRequest(index, socket)) LoopbackServer::SendAll(socket, LengthResponse("fine"));
    });
    OnlineServiceHolderAdapter holder;
    holder.Open("127.0.0.1", server.Port(), &connection);
    ASSERT_TRUE(journal.WaitFor(1));
    std::atomic<int> deletions{0};
    ResponseLog broken(journal, "broken"), queued(journal, "queued"), later(journal, "later");
    holder.GetClient().Enqueue(new TestRequest("GET /1 HTTP/1.1", "", &broken, &deletions));
    holder.GetClient().Enqueue(new TestRequest("GET /2 HTTP/1.1", "", &queued, &deletions));
    ASSERT_TRUE(journal.WaitFor(c.headArrives ? 4 : 3));
    holder.GetClient().Enqueue(new TestRequest("GET /3 HTTP/1.1", "", &later, &deletions));
    ASSERT_TRUE(journal.WaitFor(c.headArrives ? 5 : 4));
    holder.GetClient().Stop();
    std::vector<std::string> expected = {"connected"};
    if (c.headArrives) expected.push_back("broken " + kOk + " [" + (c.reply.find("abc") != std::string::npos ? "abc" : "only a part") + "]");
    expected.insert(expected.end(), {"error false", "queued " + kOk + " [fine]", "later " + kOk + " [fine]", "closed"});
    EXPECT_EQ(journal.Entries(), expected);
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(server.Connections(), 2);
  }
}

TEST_F(HttpRequestQueueTest, ResponsesThatEndTheConnectionAreFollowedByANewOne) {
  // A response that says "Connection: close", or whose body only the connection's end delimits,
  // is read whole; the next request goes out on a new connection, and nothing is an error.
  struct Case {
    const char* name;
    std::string reply;
  };
  const Case cases[] = {
      {"connection close", kOk + "\r\nConnection: close\r\nContent-Length: 5\r\n\r\nfirst"},
      {"body until the end", kOk + "\r\n\r\nfirst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal journal;
    ConnectionLog connection(journal);
    HttpTestServer server([&](HttpTestServer& s, int index, ce::StreamSocket& socket) {
      if (index == 0) {
        if (s.ReadRequest(index, socket)) LoopbackServer::SendAll(socket, c.reply);
        return;  // closes the connection
      }
      while (s.ReadRequest(index, socket)) LoopbackServer::SendAll(socket, LengthResponse("second"));
    });
    OnlineServiceHolderAdapter holder;
    holder.Open("127.0.0.1", server.Port(), &connection);
    ASSERT_TRUE(journal.WaitFor(1));
    ResponseLog first(journal, "first"), second(journal, "second");
    holder.GetClient().Enqueue(new TestRequest("GET /1 HTTP/1.1", "", &first, nullptr));
    ASSERT_TRUE(journal.WaitFor(2));
    holder.GetClient().Enqueue(new TestRequest("GET /2 HTTP/1.1", "", &second, nullptr));
    ASSERT_TRUE(journal.WaitFor(3));
    holder.GetClient().Stop();
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"connected", "first " + kOk + " [first]",
                                                          "second " + kOk + " [second]", "closed"}));
    EXPECT_EQ(server.Connections(), 2);
  }
}

TEST_F(HttpRequestQueueTest, StopEndsAWaitForAServerThatNeverAnswers) {
  HttpTestServer server([](HttpTestServer& s, int index, ce::StreamSocket& socket) {
    s.ReadRequest(index, socket);
    LoopbackServer::WaitForClose(socket);
  });
  OnlineServiceClient& client = Open(server.Port());
  ResponseLog silent(journal_, "silent"), queued(journal_, "queued");
  ASSERT_TRUE(journal_.WaitFor(1));
  client.Enqueue(Request(silent));
  client.Enqueue(Request(queued));
  for (int i = 0; i < 6000 && client.GetState() != HttpRequestQueue::kReadingHead; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(client.GetState(), HttpRequestQueue::kReadingHead);
  // Without the Stop the read would end only at the head's time-out of five minutes; a minute is
  // no measure of speed, only a guard that a busy machine never comes near.
  const auto start = std::chrono::steady_clock::now();
  client.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "the Stop waited for the head's time-out";
  EXPECT_EQ(client.GetState(), HttpRequestQueue::kCancelled);
  EXPECT_EQ(deletions_, 2);
  EXPECT_EQ(journal_.Count("queued cancelled"), 1);
  EXPECT_EQ(journal_.Count("silent cancelled"), 0) << "the request being answered is dropped without a call";

  // Stopped, the queue refuses requests at once.
  ResponseLog refused(journal_, "refused");
  client.Enqueue(Request(refused));
  EXPECT_EQ(journal_.Count("refused cancelled"), 1);
  EXPECT_EQ(deletions_, 3);
}

TEST_F(HttpRequestQueueTest, PauseAndOpenFromInsideCallbacks) {
  auto responses = std::make_shared<std::deque<std::string>>(
      std::deque<std::string>{LengthResponse("one"), LengthResponse("two"), LengthResponse("three")});
  HttpTestServer server(Answer(responses));
  ResponseLog first(journal_, "first"), queued(journal_, "queued"), second(journal_, "second");
  OnlineServiceClient* client = nullptr;
  // The first response pauses the queue from inside its callback: the queued request is
  // cancelled, the connection closed, and nothing waits for the worker itself.
  first.onResponse = [&](ResponseHeadView*, BodyReader*) { client->Pause(); };
  client = &Open(server.Port());
  ASSERT_TRUE(journal_.WaitFor(1));
  client->Enqueue(Request(first));
  client->Enqueue(Request(queued));
  ASSERT_TRUE(journal_.WaitFor(4));
  std::vector<std::string> paused = journal_.Entries();
  ASSERT_EQ(paused.size(), 4u);
  // The second request is cancelled by the pause, or refused at once when the pause came before
  // it was queued: either way before or after the close, which the worker does meanwhile.
  std::sort(paused.begin() + 2, paused.end());
  EXPECT_EQ(paused, (std::vector<std::string>{"connected", "first " + kOk + " [one]", "closed", "queued cancelled"}));
  EXPECT_TRUE(client->IsStopping());

  // Opened again from outside, then from inside the connected call: each Open closes the
  // connection and announces the new one.
  holder_->Open("127.0.0.1", server.Port(), &connection_);
  ASSERT_TRUE(journal_.WaitFor(5));
  bool reopened = false;
  connection_.onConnected = [&](RequestQueue*) {
    if (reopened) return;
    reopened = true;
    holder_->Open("127.0.0.1", server.Port(), &connection_);
  };
  holder_->Open("127.0.0.1", server.Port(), &connection_);
  ASSERT_TRUE(journal_.WaitFor(9));
  ASSERT_TRUE(WaitIdle(*client));
  client->Enqueue(Request(second));
  ASSERT_TRUE(journal_.WaitFor(10));
  const std::vector<std::string> entries = journal_.Entries();
  EXPECT_EQ(std::vector<std::string>(entries.begin() + 4, entries.end()),
            (std::vector<std::string>{"connected", "closed", "connected", "closed", "connected",
                                      "second " + kOk + " [two]"}));
}

TEST_F(HttpRequestQueueTest, TheNextRequestNeverReadsTheRestOfAnUnfinishedBody) {
  // The first body's read stays pending when OnResponse returns: the next request goes out on a
  // new connection, and the pending read's listener hears that it failed.
  HttpTestServer server([](HttpTestServer& s, int index, ce::StreamSocket& socket) {
    while (s.ReadRequest(index, socket)) {
    }
  });
  channel_.AddBytes(kOk + "\r\nContent-Length: 10\r\n\r\n");
  channel_.AddResult(kStreamPending);
  channel_.AddBytes(LengthResponse("ok"));
  OnlineServiceClient& client = Open(server.Port(), "127.0.0.1", &channel_);
  ResponseLog unfinished(journal_, "unfinished", 10), next(journal_, "next");
  ASSERT_TRUE(journal_.WaitFor(1));
  client.Enqueue(Request(unfinished));
  client.Enqueue(Request(next));
  ASSERT_TRUE(journal_.WaitFor(4));
  EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"connected", "unfinished " + kOk + " []",
                                                           "unfinished body failed", "next " + kOk + " [ok]"}));
  for (int i = 0; i < 6000 && server.Requests().size() < 2; ++i) std::this_thread::sleep_for(10ms);
  const std::vector<HttpTestServer::Request> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].connection, 0);
  EXPECT_EQ(requests[1].connection, 1);
  EXPECT_EQ(journal_.Count("error false"), 0) << "an unread body is no failure";
}

TEST_F(HttpRequestQueueTest, APendingBodyReadCompletesThroughTheListener) {
  HttpTestServer server([](HttpTestServer& s, int index, ce::StreamSocket& socket) {
    while (s.ReadRequest(index, socket)) {
    }
  });
  channel_.AddBytes(kOk + "\r\nContent-Length: 4\r\n\r\n");
  channel_.AddResult(kStreamPending);
  OnlineServiceClient& client = Open(server.Port(), "127.0.0.1", &channel_);
  ResponseLog reader(journal_, "reader", 4);
  char buffer[8] = {};
  std::uint32_t count = 99;
  BodyReader* body = nullptr;
  reader.readBody = false;
  reader.onResponse = [&](ResponseHeadView*, BodyReader* r) {
    body = r;
    EXPECT_TRUE(r->ReadBody(buffer, 4, count, &reader));
    EXPECT_EQ(count, 0u) << "pending";
  };
  ASSERT_TRUE(journal_.WaitFor(1));
  client.Enqueue(Request(reader));
  ASSERT_TRUE(journal_.WaitFor(2));
  ASSERT_TRUE(WaitIdle(client));
  // The channel completes the read: four bytes land in the reader's buffer and count.
  std::memcpy(buffer, "done", 4);
  count = 4;
  reinterpret_cast<HttpTransaction*>(client.GetReader()->userValue)->OnStreamEvent(kStreamOk);
  EXPECT_EQ(journal_.Entries(), (std::vector<std::string>{"connected", "reader " + kOk, "reader body data"}));
  EXPECT_FALSE(body->ReadBody(buffer, 4, count, &reader)) << "the four bytes were the whole body";
}

}  // namespace
