// The engine's timer, XML, TMC and random services on the foundation.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <thread>
#include <vector>

#include "app/RandomSourceAdapter.h"
#include "app/TimerServiceAdapter.h"
#include "app/TmcInputAdapter.h"
#include "app/XmlParserAdapter.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "platform/Windows.h"

namespace {

// ---- timers ----

class RecordingDescription : public TimerDescription {
 public:
  // The start value is the tick count at the beginning of the test, so the recorded times are
  // milliseconds into the test and can be compared with plain numbers such as 100 or 1000.
  RecordingDescription(std::int32_t interval, bool periodic, std::uint64_t start)
      : TimerDescription(interval, periodic), start_(start) {}
  void OnExpiry() override {
    fired.push_back(ce::GetTickCount64() - start_);
    // Kept so that a test can check which thread ran the callback, not just when it ran.
    threads.push_back(ce::GetCurrentThreadId());
  }
  std::vector<std::uint64_t> fired;
  std::vector<ce::DWORD> threads;

 private:
  std::uint64_t start_;
};

class TimerServiceAdapterTest : public ::testing::Test {
 protected:
  // The test's own thread takes the role of the UI thread before the manager is created, and
  // TearDown undoes both in reverse order, so the manager never outlives the binding.
  void SetUp() override {
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    start_ = clock_.Now();
    TimerManager::Instance();
  }
  void TearDown() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
  }

  ce::TestClock clock_;
  std::uint64_t start_ = 0;
  TimerServiceAdapter service_;
};

TEST_F(TimerServiceAdapterTest, AddedTimersFireOnTheUiThreadUntilRemoved) {
  RecordingDescription periodic(100, true, start_);
  RecordingDescription once(1000, false, start_);
  ASSERT_TRUE(service_.AddTimer(&periodic));
  ASSERT_TRUE(service_.AddTimer(&once));
  // Adding stores the timer in the description; removing sets the field back to null, which is
  // checked below.
  EXPECT_NE(periodic.timer, nullptr);
  // 1200 ms at 100 ms each make 12 expiries, the last one exactly at the end of the run; the
  // single timer fires once, at 1000.
  EXPECT_TRUE(ce::RunFor(1200));
  EXPECT_EQ(periodic.fired.size(), 12u);
  EXPECT_EQ(once.fired, std::vector<std::uint64_t>({1000}));
  for (ce::DWORD thread : periodic.threads) EXPECT_EQ(thread, ce::GetCurrentThreadId());

  EXPECT_TRUE(service_.RemoveTimer(&periodic));
  EXPECT_EQ(periodic.timer, nullptr);
  // A one-shot timer stays registered after it has fired, so it still has to be removed, and
  // removing it succeeds.
  EXPECT_TRUE(service_.RemoveTimer(&once));
  // Long enough for ten more periodic expiries if the removal had not taken effect.
  EXPECT_TRUE(ce::RunFor(1000));
  EXPECT_EQ(periodic.fired.size(), 12u);
  EXPECT_EQ(once.fired.size(), 1u);

  EXPECT_FALSE(service_.RemoveTimer(&periodic));  // already removed
  EXPECT_FALSE(service_.RestartTimer(&periodic));
  EXPECT_FALSE(service_.RemoveTimer(nullptr));
  EXPECT_FALSE(service_.RestartTimer(nullptr));
  EXPECT_FALSE(service_.AddTimer(nullptr));
}

TEST_F(TimerServiceAdapterTest, RestartTakesTheDescriptionsNewIntervalAndFlag) {
  RecordingDescription description(100, true, start_);
  ASSERT_TRUE(service_.AddTimer(&description));
  EXPECT_TRUE(ce::RunFor(250));
  // At 250 ms the timer has fired twice; its third expiry would have been due at 300.
  EXPECT_EQ(description.fired, std::vector<std::uint64_t>({100, 200}));
  description.interval = 1000;
  description.periodic = false;
  // The changed fields are picked up by the restart. Counted from 250 ms, the new interval ends at
  // 1250; the bounds below let the expiry come up to 250 ms late. One more firing in 3000 ms shows
  // that the timer is no longer periodic.
  EXPECT_TRUE(service_.RestartTimer(&description));
  EXPECT_TRUE(ce::RunFor(3000));
  // Stops the test here on a wrong count, since the next lines index the third entry.
  ASSERT_EQ(description.fired.size(), 3u);
  EXPECT_GE(description.fired[2], 1250u);
  EXPECT_LE(description.fired[2], 1500u);
  EXPECT_TRUE(service_.RemoveTimer(&description));
}

TEST_F(TimerServiceAdapterTest, RefusedTimerLeavesNoTimerBehind) {
  // Without the manager's window a short timer cannot get its own operating-system timer.
  ce::HWND window = ce::FindWindow(u"OSTimer", nullptr);
  // The window exists at this point because SetUp has created the manager.
  ASSERT_NE(window, nullptr);
  ce::DestroyWindow(window);
  RecordingDescription description(50, true, start_);
  EXPECT_FALSE(service_.AddTimer(&description));
  EXPECT_EQ(description.timer, nullptr);
  // Ten intervals of 50 ms, so a timer left behind would show up in the list.
  EXPECT_TRUE(ce::RunFor(500));
  EXPECT_TRUE(description.fired.empty());
  // The refused timer is gone from the manager too: a timer made in its place is accepted.
  RecordingDescription later(1000, false, start_);
  // The window is still gone; the interval of 1000 ms is accepted all the same, unlike the 50 ms
  // one.
  EXPECT_TRUE(service_.AddTimer(&later));
  EXPECT_TRUE(service_.RemoveTimer(&later));
}

// ---- XML ----

class TextSource : public XmlByteSource {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  // Returns 0 once the text is used up and on every later call, because the position no longer
  // moves; the reader takes that zero as the end of input.
  char NextChar() override { return pos_ < text_.size() ? text_[pos_++] : 0; }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

// Implements both handler interfaces, so one object can be passed to Parse twice. Each document
// event becomes one string, which lets a test compare content and order in one step; errors are
// only counted.
class HostServiceAdaptersRecorder : public XmlParseHandler, public XmlParseErrorHandler {
 public:
  void EndDocument() override { events.push_back("EndDocument"); }
  void EndElement(const char* ns, const char* local, const char* name) override {
    // The "ns?" mark appears as soon as either pointer is set, so an expected entry without it
    // also proves that both were null.
    events.push_back(std::string("end ") + name + (ns == nullptr && local == nullptr ? "" : " ns?"));
  }
  void StartDocument() override { events.push_back("StartDocument"); }
  void StartElement(const char* ns, const char* local, const char* name,
                    const XmlParseAttributes* attributes) override {
    std::string e = std::string("start ") + name + (ns == nullptr && local == nullptr ? "" : " ns?");
    // Looked up by name in a fixed order, so the entry does not depend on the order of attributes
    // in the document. Other attributes are not recorded.
    for (const char* key : {"id", "kind"}) {
      const char* value = attributes != nullptr ? attributes->GetValue(key) : nullptr;
      if (value != nullptr) e += std::string(" ") + key + "=" + value;
    }
    events.push_back(e);
  }
  void Characters(const char* text) override { events.push_back(std::string("chars ") + text); }
  void OnError() override { ++errors; }

  std::vector<std::string> events;
  int errors = 0;
};

TEST(XmlParserAdapterTest, ForwardsEventsInOrderWithAttributes) {
  XmlParserAdapter parser;
  TextSource source("<route id=\"7\" kind='fast'><leg id=\"1\">north</leg></route>");
  HostServiceAdaptersRecorder recorder;
  // Parse returns true on failure, so false here means the document was accepted.
  EXPECT_FALSE(parser.Parse(&source, &recorder, &recorder));
  EXPECT_EQ(recorder.events,
            std::vector<std::string>({"StartDocument", "start route id=7 kind=fast", "start leg id=1",
                                      "chars north", "end leg", "end route", "EndDocument"}));
  EXPECT_EQ(recorder.errors, 0);
}

TEST(XmlParserAdapterTest, ErrorsReachTheErrorHandlerAndNullHandlersAreSafe) {
  XmlParserAdapter parser;
  {
    // The end tag does not match the open element b, so the parse fails before the document's end
    // is reported.
    TextSource source("<a><b></a>");
    HostServiceAdaptersRecorder recorder;
    EXPECT_TRUE(parser.Parse(&source, &recorder, &recorder));
    EXPECT_GE(recorder.errors, 1);
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "EndDocument"), 0);
  }
  {
    TextSource source("<a><b></a>");
    EXPECT_TRUE(parser.Parse(&source, nullptr, nullptr));
  }
  {
    // The error handler of an earlier parse is not called for a later one.
    HostServiceAdaptersRecorder earlier;
    TextSource bad("<a>");
    parser.Parse(&bad, nullptr, &earlier);
    const int before = earlier.errors;
    TextSource bad2("<a></b>");
    parser.Parse(&bad2, nullptr, nullptr);
    EXPECT_EQ(earlier.errors, before);
  }
}

TEST(ByteSourceReaderTest, DeliversOneCharacterPerReadAndEndsAtZero) {
  TextSource source("ab");
  ByteSourceReader reader(&source);
  char buffer[4] = {};
  // A value no read would deliver here, so the check below proves that Read sets the count.
  std::uint32_t count = 99;
  // The buffer has room for four characters, yet each read delivers one.
  EXPECT_EQ(reader.Read(buffer, sizeof buffer, count), 0);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(buffer[0], 'a');
  EXPECT_EQ(reader.Read(buffer, sizeof buffer, count), 0);
  EXPECT_EQ(buffer[0], 'b');
  EXPECT_EQ(reader.Read(buffer, sizeof buffer, count), ByteSourceReader::kEndOfInput);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(reader.Cancel(), ByteSourceReader::kNotSupported);
  EXPECT_EQ(reader.GetTimeout(), 0u);
}

// Both threads share one parser, while source and recorder are local to each round. The element
// names differ, so an event delivered to the wrong recorder would break the comparison.
TEST(XmlParserAdapterTest, TwoThreadsParsingAtOnceEachHearOnlyTheirOwnDocument) {
  XmlParserAdapter parser;
  auto work = [&parser](const std::string& name, std::vector<std::string>& out, bool& ok) {
    ok = true;
    for (int i = 0; i < 50; ++i) {
      TextSource source("<" + name + " id=\"" + std::to_string(i) + "\">x</" + name + ">");
      HostServiceAdaptersRecorder recorder;
      ok = ok && !parser.Parse(&source, &recorder, &recorder);
      out = recorder.events;
      const std::vector<std::string> expected = {"StartDocument", "start " + name + " id=" + std::to_string(i),
                                                 "chars x", "end " + name, "EndDocument"};
      ok = ok && recorder.events == expected && recorder.errors == 0;
    }
  };
  std::vector<std::string> outA, outB;
  bool okA = false, okB = false;
  // std::thread copies its arguments; std::ref makes each thread write to the variables declared
  // here. They are read only after both joins.
  std::thread a(work, "alpha", std::ref(outA), std::ref(okA));
  std::thread b(work, "beta", std::ref(outB), std::ref(okB));
  a.join();
  b.join();
  EXPECT_TRUE(okA);
  EXPECT_TRUE(okB);
}

// ---- TMC input ----

class RecordingTmcInput : public TmcInput {
 public:
  void OnData(TmcRecordList* records) override {
    // A null list is logged as "data 0", the same as an empty one.
    log.push_back("data " + std::to_string(records != nullptr ? records->size() : 0));
  }
  void OnEvent(std::uint32_t v) override { log.push_back("event " + std::to_string(v)); }
  void OnEventWithParam(std::uint32_t v, std::uint32_t p) override {
    log.push_back("event " + std::to_string(v) + "," + std::to_string(p));
  }
  std::vector<std::string> log;
};

TEST(TmcInputAdapterTest, ForwardsToTheTargetAndIsANoOpWithoutOne) {
  TmcInputAdapter adapter;
  TmcInputListener* listener = &adapter;
  TmcInputEvents* events = &adapter;
  TmcRecordList five(5, nullptr);
  listener->OnData(&five);  // no target yet
  events->OnEvent(2);
  events->OnEventWithParam(3, 4);
  // The adapter returns itself even while no target is set.
  EXPECT_EQ(listener->GetAdapter(), &adapter);

  RecordingTmcInput input;
  adapter.SetTarget(&input);
  listener->OnData(&five);
  events->OnEvent(6);
  events->OnEventWithParam(7, 8);
  EXPECT_EQ(input.log, std::vector<std::string>({"data 5", "event 6", "event 7,8"}));

  adapter.SetTarget(nullptr);
  listener->OnData(nullptr);
  // The three entries from before are still the only ones, so the call after detaching did not
  // reach the old target.
  EXPECT_EQ(input.log.size(), 3u);
}

// ---- random ----

TEST(RandomSourceAdapterTest, GivesSixteenBitNumbersThatVary) {
  RandomSourceAdapter random;
  random.Seed();
  std::vector<std::uint16_t> values;
  bool above15Bits = false;
  for (int i = 0; i < 1000; ++i) {
    values.push_back(random.Random());
    // One value above 0x7FFF is enough to show that the top bit is used; a generator limited to 15
    // bits would never get there.
    above15Bits = above15Bits || values.back() > 0x7FFF;
  }
  EXPECT_TRUE(above15Bits);
  // std::unique only drops equal neighbours, so the values must be sorted before distinct ones can
  // be counted. Among 1000 even draws from 65536 values only about eight repeats are expected,
  // which leaves the limit of 500 a wide margin.
  std::sort(values.begin(), values.end());
  EXPECT_GT(std::unique(values.begin(), values.end()) - values.begin(), 500);
}

}  // namespace
