// The offline connection on the user-interface thread's timers, under the test clock: connected
// and an empty response at the first 500 ms tick, each pending body read completed by a later
// tick, OnClosed on close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AsyncTimerAdapter.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"

namespace {

class TestRequestStub : public HttpRequest {
 public:
  void GetHeader(int, const char*& name, const char*& value) override { name = value = nullptr; }
  const char* GetRequestLine() override { return "GET / HTTP/1.1"; }
  void GetBody(const char*& data, std::uint32_t& length) override {
    data = nullptr;
    length = 0;
  }
};

class Recorder : public ConnectionListener, public BodyReadListener {
 public:
  void OnConnected(RequestQueue* queue) override {
    entries.push_back(At() + " connected");
    this->queue = queue;
  }
  void OnError(bool cancelled) override { entries.push_back(At() + (cancelled ? " error true" : " error false")); }
  void OnClosed() override { entries.push_back(At() + " closed"); }
  void OnResponse(ResponseHeadView* head, BodyReader* reader) override {
    entries.push_back(At() + " response [" + (head->GetStatusLine() ? head->GetStatusLine() : "") + "]" +
                      (head->GetHeaderValue("content-length") ? " with headers" : ""));
    body = reader;
    Read();
  }
  void OnBodyData(BodyReader*, bool ok) override {
    entries.push_back(At() + (ok ? " body data" : " body failed"));
    if (readsLeft > 0) Read();
  }
  void Read() {
    --readsLeft;
    char buffer[16];
    std::uint32_t count = 99;
    const bool ok = body->ReadBody(buffer, sizeof buffer, count, this);
    if (!ok || count != 0) entries.push_back(At() + " read answered at once");
  }
  std::string At() const { return std::to_string(ce::GetTickCount64() - start); }

  std::uint64_t start = 0;
  int readsLeft = 2;
  RequestQueue* queue = nullptr;
  BodyReader* body = nullptr;
  std::vector<std::string> entries;
};

class AsyncTimerAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { ThreadBinding::SetUiThread(ce::GetCurrentThreadId()); }
  void TearDown() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
  }
  ce::TestClock clock_;
};

TEST_F(AsyncTimerAdapterTest, AnswersOnTheTicksWithoutNetwork) {
  AsyncTimerAdapter adapter;
  Recorder recorder;
  recorder.start = clock_.Now();
  adapter.Open("ignored.invalid", 80, &recorder);
  EXPECT_TRUE(adapter.IsOpen());
  ASSERT_TRUE(ce::RunFor(1999));
  // Two reads are completed by the ticks after the first; the listener reads no more after that,
  // so later ticks have nothing to complete.
  EXPECT_EQ(recorder.entries,
            (std::vector<std::string>{"500 connected", "500 response []", "1000 body data", "1500 body data"}));
  ASSERT_NE(recorder.queue, nullptr);
  // Its queue takes requests and drops them; it has no peer address.
  recorder.queue->Enqueue(new TestRequestStub());
  EXPECT_EQ(recorder.queue->CloseConnection(), 0);
  char address[8] = "same";
  EXPECT_EQ(recorder.queue->NoOp(address, sizeof address), 0);
  EXPECT_STREQ(address, "same");

  adapter.Close();
  EXPECT_FALSE(adapter.IsOpen());
  ASSERT_TRUE(ce::RunFor(2000));
  EXPECT_EQ(recorder.entries.size(), 5u);
  EXPECT_EQ(recorder.entries.back(), "1999 closed");
  adapter.Close();
  EXPECT_EQ(recorder.entries.size(), 5u) << "a second close tells nobody";
}

TEST_F(AsyncTimerAdapterTest, PauseClosesAndOpenStartsOver) {
  AsyncTimerAdapter adapter;
  Recorder recorder;
  recorder.start = clock_.Now();
  recorder.readsLeft = 0;
  adapter.Open(nullptr, 0, &recorder);
  ASSERT_TRUE(ce::RunFor(600));
  recorder.queue->Pause();  // the queue's Pause closes like the service's
  ASSERT_TRUE(ce::RunFor(600));
  // Reopened at 1200 ms: the first tick comes on the shared 250 ms tick two beats later.
  adapter.Open(nullptr, 0, &recorder);
  ASSERT_TRUE(ce::RunFor(600));
  adapter.Pause();
  EXPECT_EQ(recorder.entries, (std::vector<std::string>{"500 connected", "500 response []", "600 closed",
                                                        "1500 connected", "1500 response []", "1800 closed"}));
}

}  // namespace
