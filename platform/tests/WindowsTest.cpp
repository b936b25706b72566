// Windows and messages: queues, sends across threads, timers and paint synthesis on the platform
// clock, the window tree and rectangles.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/Sync.h"
#include "platform/Threads.h"
#include "platform/Windows.h"

using namespace ce;

namespace {

// One logged message. Comparison leaves out the thread, so expected values can pass 0 for it; a
// test that cares about the thread reads the field directly.
struct Rec {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  DWORD thread;
  bool operator==(const Rec& o) const { return hwnd == o.hwnd && message == o.message && wParam == o.wParam; }
};

// Lets a failed expectation print the record in readable form; std::dec restores the stream for
// what is printed next.
std::ostream& operator<<(std::ostream& os, const Rec& r) {
  return os << "{hwnd " << r.hwnd << ", msg 0x" << std::hex << r.message << ", w 0x" << r.wParam << std::dec << "}";
}

// Some tests run windows on worker threads, whose window procedures write to the same log, so
// access to it goes through this mutex.
std::mutex g_logMutex;
std::vector<Rec> g_log;
// Messages worth logging: the ones the tests look at.
bool Interesting(UINT m) {
  // Everything from WM_USER up passes, which also lets in registered messages, since their numbers
  // start at 0xC000.
  return m == WM_PAINT || m == WM_TIMER || m >= WM_USER || m == WM_DESTROY || m == WM_SETFOCUS ||
         m == WM_KILLFOCUS || m == WM_SIZE || m == WM_MOVE || m == WM_ACTIVATE;
}

// Logs first, then handles: the creation parameter is kept in the user data, WM_USER + 100 is
// answered with twice its wParam so that a sender can check the reply, and the rest gets default
// handling.
LRESULT CALLBACK_Recording(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (Interesting(message)) {
    // The lock ends with this block. Default handling below can send further messages into this
    // same procedure, and a std::mutex must not be locked twice by one thread.
    std::lock_guard<std::mutex> guard(g_logMutex);
    g_log.push_back(Rec{hwnd, message, wParam, GetCurrentThreadId()});
  }
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
    SetWindowLongPtr(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return 0;
  }
  if (message == WM_USER + 100) return static_cast<LRESULT>(wParam * 2);  // answers sends
  return DefWindowProc(hwnd, message, wParam, lParam);
}

const WCHAR* TestClass() {
  // The static makes the registration happen once per process, however many tests ask for the
  // class.
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = CALLBACK_Recording;
    // Room for one 64-bit pointer; the user data test writes one there and then reads past the
    // end.
    wc.cbWndExtra = 8;
    wc.lpszClassName = u"TestWindow";
    return RegisterClass(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return u"TestWindow";
}

std::vector<Rec> TakeLog() {
  std::lock_guard<std::mutex> guard(g_logMutex);
  std::vector<Rec> out;
  // Swapping under the lock hands over the records and empties the log in one step.
  out.swap(g_log);
  return out;
}

std::vector<UINT> Messages(const std::vector<Rec>& log) {
  std::vector<UINT> out;
  for (const Rec& r : log) out.push_back(r.message);
  return out;
}

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestClass();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    TakeLog();
  }
  void TearDown() override {
    // The windows go before the queue is drained. The loop below dispatches nothing, and WM_PAINT
    // keeps coming until its window is validated, so a window still owing a paint could keep it
    // busy forever.
    for (HWND w : windows_) {
      if (IsWindow(w)) DestroyWindow(w);
    }
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    TakeLog();
  }
  HWND Make(DWORD style = 0, HWND parent = nullptr, int x = 0, int y = 0, int w = 100, int h = 50,
            void* param = nullptr) {
    HWND hwnd = CreateWindowEx(0, u"TestWindow", u"test", style, x, y, w, h, parent, nullptr, nullptr, param);
    EXPECT_NE(hwnd, nullptr);
    windows_.push_back(hwnd);
    // This clears the entire log, so a test that makes a second window also loses what the first
    // one logged.
    TakeLog();  // creation messages are not what the tests look at
    return hwnd;
  }
  std::vector<HWND> windows_;
};

// Takes every ready message and dispatches it; returns the message numbers in order.
std::vector<UINT> Pump() {
  // Dispatching matters even where only the numbers are wanted: handling WM_PAINT validates the
  // window, and without that the same paint would come back. A quit is listed but ends the pump.
  std::vector<UINT> seen;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    seen.push_back(msg.message);
    if (msg.message == WM_QUIT) break;
    DispatchMessage(&msg);
  }
  return seen;
}

}  // namespace

TEST_F(WindowsTest, QuitEndsTheLoopWithItsExitCodeAfterEarlierPostedMessages) {
  HWND w = Make();
  PostMessage(w, WM_USER + 1, 0, 0);
  PostQuitMessage(99);
  // Posted after the quit request and still delivered before it, because the quit is held back
  // until the posted messages have run out.
  PostMessage(w, WM_USER + 2, 0, 0);
  MSG msg;
  std::vector<UINT> seen;
  BOOL got;
  // GetMessage gives 0 for the quit and -1 for an error, so a plain truth test would take an error
  // for a message.
  while ((got = GetMessage(&msg, nullptr, 0, 0)) != FALSE) {
    ASSERT_NE(got, -1);
    seen.push_back(msg.message);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(static_cast<int>(msg.wParam), 99);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2})) << "posted messages come before the quit";
  int code = 0;
  PostQuitMessage(-7);
  // A quit makes RunUntilIdle return false and hand out the exit code. The negative value shows
  // that the sign survives the trip through wParam.
  EXPECT_FALSE(RunUntilIdle(&code));
  EXPECT_EQ(code, -7);
  EXPECT_TRUE(RunUntilIdle()) << "the quit request is consumed";
}

TEST_F(WindowsTest, PaintAndTimerComeOnlyAfterPostedMessagesPaintFirst) {
  TestClock clock;
  HWND w = Make(WS_VISIBLE);  // visible: its whole client area is invalid
  SetTimer(w, 7, 100, nullptr);
  // Makes the timer due before anything is pumped, so posted messages, paint and timer are all
  // ready at once and only their rank decides the order.
  clock.Advance(100);
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 2, 0, 0);
  EXPECT_EQ(Pump(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT, WM_TIMER}));
  EXPECT_EQ(Pump(), std::vector<UINT>{}) << "painted (validated) and the timer re-armed";
  RECT update;
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));

  // A message posted while a paint is pending still overtakes it.
  InvalidateRect(w, nullptr, FALSE);
  MSG msg;
  // Looking without removing shows that the paint is next in line, until the message posted below
  // goes ahead of it.
  ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  PostMessage(w, WM_USER + 3, 0, 0);
  EXPECT_EQ(Pump(), (std::vector<UINT>{WM_USER + 3, WM_PAINT}));
  KillTimer(w, 7);
}

TEST_F(WindowsTest, TimerMessagesAreCoalescedAndCountFromDelivery) {
  TestClock clock;
  HWND w = Make();
  EXPECT_EQ(SetTimer(w, 1, 100, nullptr), 1u);
  clock.Advance(1000);  // ten periods pass without a loop
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_TIMER});
  // The last delivery was at 1000, so the next is due at 1100: nothing at 1099, one message at
  // 1100.
  clock.Advance(99);
  EXPECT_EQ(Pump(), std::vector<UINT>{});
  clock.Advance(1);
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_TIMER});
  TakeLog();
  // The test clock moves only when the loop moves it: a RunFor that waited for time to pass
  // instead would never return.
  const std::uint64_t start = clock.Now();
  EXPECT_TRUE(RunFor(10000));
  EXPECT_EQ(clock.Now(), start + 10000);
  const auto log = TakeLog();
  // 10000 ms at one message per 100 ms gives 100, the one due at the very end included.
  EXPECT_EQ(log.size(), 100u);
  for (const Rec& r : log) EXPECT_EQ(r, (Rec{w, WM_TIMER, 1, 0}));
  EXPECT_TRUE(KillTimer(w, 1));
  // The timer is already gone, so a second kill reports failure.
  EXPECT_FALSE(KillTimer(w, 1));
  clock.Advance(1000);
  EXPECT_EQ(Pump(), std::vector<UINT>{});
}

TEST_F(WindowsTest, ResettingATimerRestartsItsPeriod) {
  TestClock clock;
  HWND w = Make();
  SetTimer(w, 3, 500, nullptr);
  clock.Advance(400);
  // Set again at 400, the timer is now due at 900. Nothing comes at 800, although the first
  // setting would have been due at 500.
  SetTimer(w, 3, 500, nullptr);
  clock.Advance(400);
  EXPECT_EQ(Pump(), std::vector<UINT>{});
  clock.Advance(100);
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_TIMER});
  KillTimer(w, 3);
}

namespace {
std::vector<UINT_PTR> g_timerProcIds;
// Called while the loop dispatches on the test's own thread, so the list of ids needs no lock.
void RecordTimerProc(HWND, UINT message, UINT_PTR id, DWORD) {
  if (message == WM_TIMER) g_timerProcIds.push_back(id);
}
}  // namespace

TEST_F(WindowsTest, TimerProcReceivesTheTimerInsteadOfTheWindowProcedure) {
  TestClock clock;
  HWND w = Make();
  g_timerProcIds.clear();
  SetTimer(w, 10001, 50, RecordTimerProc);
  // Without a window the id passed in is ignored, and the id to kill the timer by is the one
  // returned.
  const UINT_PTR threadTimer = SetTimer(nullptr, 0, 50, RecordTimerProc);
  EXPECT_NE(threadTimer, 0u);
  EXPECT_NE(SetTimer(nullptr, 0, 50, RecordTimerProc), threadTimer) << "each call without a window makes a new id";
  // Stops the extra timer made by the check above. Its id was not kept, so this relies on new ids
  // counting up by one; left running, it would add two calls to the count below.
  KillTimer(nullptr, threadTimer + 1);
  EXPECT_TRUE(RunFor(100));
  // Two timers with a period of 50 over 100 ms: two calls each.
  EXPECT_EQ(g_timerProcIds.size(), 4u);
  EXPECT_EQ(Messages(TakeLog()), std::vector<UINT>{}) << "the window procedure saw no WM_TIMER";
  KillTimer(w, 10001);
  KillTimer(nullptr, threadTimer);
  KillTimer(nullptr, threadTimer + 1);
}

TEST_F(WindowsTest, GetMessageSleepsUntilTheNextTimerOnTheTestClock) {
  TestClock clock;
  HWND w = Make();
  SetTimer(w, 5, 300, nullptr);
  auto advancer = std::async(std::launch::async, [&clock] {
    // Waits until the main thread really sleeps in GetMessage with a time limit. Advancing earlier
    // would make the timer due beforehand, and the sleep would not be tested.
    if (!clock.WaitForTimedWaiters(1)) return false;
    clock.Advance(300);
    return true;
  });
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_TRUE(advancer.get());
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(GetTickCount64(), TestClock::kDefaultStart + 300);
  KillTimer(w, 5);
}

TEST_F(WindowsTest, UpdateRegionUnitesInvalidationsAndBeginPaintValidates) {
  HWND w = Make(WS_VISIBLE, nullptr, 0, 0, 200, 100);
  // A visible window starts out wholly invalid; cleared here so that only the two rectangles below
  // count.
  ValidateRect(w, nullptr);
  RECT r1{10, 10, 20, 20}, r2{50, 5, 60, 15};
  InvalidateRect(w, &r1, FALSE);
  InvalidateRect(w, &r2, TRUE);
  RECT update;
  // The box around 10,10..20,20 and 50,5..60,15 is 10,5..60,20.
  ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 5);
  EXPECT_EQ(update.right, 60);
  EXPECT_EQ(update.bottom, 20);
  RECT outside{500, 500, 600, 600};
  InvalidateRect(w, &outside, FALSE);
  GetUpdateRect(w, &update, FALSE);
  EXPECT_EQ(update.right, 60) << "clipped to the client area";
  PAINTSTRUCT paint;
  BeginPaint(w, &paint);
  EXPECT_EQ(paint.rcPaint.left, 10);
  EXPECT_EQ(paint.rcPaint.bottom, 20);
  // Only the second rectangle asked for an erase, and that is enough for the whole paint.
  EXPECT_TRUE(paint.fErase) << "no background brush: the erase is still owed";
  EndPaint(w, &paint);
  EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
  EXPECT_EQ(Pump(), std::vector<UINT>{});
}

TEST_F(WindowsTest, HiddenWindowsGetNoPaintUntilShown) {
  HWND w = Make(0);
  // The invalid area is remembered while the window is hidden, but it produces no message.
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_EQ(Pump(), std::vector<UINT>{});
  // ShowWindow returns whether the window was visible before, hence false here and true for the
  // hide below.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
  HWND child = Make(WS_CHILD | WS_VISIBLE, w, 5, 5, 10, 10);
  Pump();
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(child)) << "a child of a hidden window is not visible";
  InvalidateRect(child, nullptr, FALSE);
  EXPECT_EQ(Pump(), std::vector<UINT>{});
}

TEST_F(WindowsTest, SendFromAnotherThreadWaitsForTheOwnerAndRunsOnIt) {
  HWND w = Make();
  const DWORD ui = GetCurrentThreadId();
  auto sender = std::async(std::launch::async, [w] { return SendMessage(w, WM_USER + 100, 21, 0); });
  // The send cannot finish before the owner takes messages.
  EXPECT_EQ(sender.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  MSG msg;
  while (sender.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    // The sent message is run inside PeekMessage and is not handed out through msg, which is why
    // there is no dispatch here.
    PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);  // handles the sent message
    std::this_thread::yield();
  }
  EXPECT_EQ(sender.get(), 42);
  const auto log = TakeLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].thread, ui);
}

TEST_F(WindowsTest, ThreadsSendingToEachOtherDoNotDeadlock) {
  HWND mine = Make();
  HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND theirs = nullptr;
  // Polled by this thread while the worker may be writing it.
  std::atomic<LRESULT> theirAnswer{0};
  std::thread worker([&] {
    theirs = CreateWindowEx(0, u"TestWindow", u"worker", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetEvent(ready);
    theirAnswer = SendMessage(mine, WM_USER + 100, 5, 0);  // the UI thread is itself sending to us
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    DestroyWindow(theirs);
  });
  // theirs is written before the event is set and read only after this wait, so both threads agree
  // on its value.
  WaitForSingleObject(ready, INFINITE);
  // The worker may be blocked in its own send at this moment, so it has to serve incoming sends
  // while it waits for its answer.
  EXPECT_EQ(SendMessage(theirs, WM_USER + 100, 7, 0), 14);
  // Our send returned; the worker's send to us is answered by our loop.
  for (int i = 0; i < 5000 && theirAnswer == 0; ++i) {
    RunUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(theirAnswer, 10);
  // Ends the worker's GetMessage loop; the worker then destroys its window itself, as only the
  // owning thread may.
  PostThreadMessage(GetWindowThreadProcessId(theirs, nullptr), WM_QUIT, 0, 0);
  worker.join();
  CloseHandle(ready);
}

namespace {
std::string g_copiedText;
// Copies exactly cbData bytes, since the block need not end in a zero, and answers with dwData so
// that the sender can recognise its own block in the reply.
LRESULT CopyDataProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COPYDATA) return DefWindowProc(window, message, wParam, lParam);
  const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  g_copiedText.assign(static_cast<const char*>(block->lpData), block->cbData);
  return static_cast<LRESULT>(block->dwData);
}
}  // namespace

// A sender that stops waiting leaves the receiver a block of its own to read.
TEST_F(WindowsTest, ASendWithATimeOutGivesUpAndTheReceiverStillReadsTheBlock) {
  WNDCLASS wc{};
  wc.lpfnWndProc = CopyDataProc;
  wc.lpszClassName = u"CopyDataWindow";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, u"CopyDataWindow", u"copy", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  g_copiedText.clear();
  auto sender = std::async(std::launch::async, [w] {
    std::string text = "farewell";
    COPYDATASTRUCT cds{1044, static_cast<DWORD>(text.size()), text.data()};
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeout(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 50, &answer);
    // Read on the sender's own thread, because the last error is kept per thread.
    const DWORD error = GetLastError();
    text.assign(text.size(), 'x');  // the sender's block is gone for the receiver
    return std::make_pair(sent, error);
  });
  // This thread waits here without taking messages, so the 50 ms must run out.
  const auto [sent, error] = sender.get();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(error, ERROR_TIMEOUT);
  // Only now is the message handled. The sender has already overwritten its text with x, so
  // reading farewell proves the block was copied when it was sent.
  RunUntilIdle();
  EXPECT_EQ(g_copiedText, "farewell");

  // Answered in time, the result comes back.
  auto answered = std::async(std::launch::async, [w] {
    char text[] = "hi";
    COPYDATASTRUCT cds{1043, 2, text};
    DWORD_PTR answer = 0;
    // Gives the receiver's answer, or -1 if the send failed, so that a failure cannot pass for the
    // expected 1043.
    return SendMessageTimeout(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &answer) != 0
               ? static_cast<long>(answer)
               : -1L;
  });
  while (answered.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) RunUntilIdle();
  EXPECT_EQ(answered.get(), 1043);
  EXPECT_EQ(g_copiedText, "hi");
  DestroyWindow(w);
}

TEST_F(WindowsTest, WindowsOfAnEndedThreadAreGoneAndSendsToThemReturnZero) {
  HWND theirs = nullptr;
  std::thread([&] {
    theirs = CreateWindowEx(0, u"TestWindow", u"gone", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }).join();
  EXPECT_FALSE(IsWindow(theirs));
  // A living window would answer 2; with the owner gone the send comes back at once with 0 and
  // waits for nobody.
  EXPECT_EQ(SendMessage(theirs, WM_USER + 100, 1, 0), 0);
  EXPECT_FALSE(PostMessage(theirs, WM_USER, 0, 0));
}

TEST_F(WindowsTest, PostFailsOnceTheWindowIsGoneAndPendingMessagesAreDropped) {
  HWND parent = Make();
  HWND child = Make(WS_CHILD, parent);
  EXPECT_TRUE(PostMessage(parent, WM_USER + 1, 0, 0));
  EXPECT_TRUE(PostMessage(child, WM_USER + 2, 0, 0));
  TakeLog();
  // Waits for the attempt to finish, and brings back the error code from the thread that made it.
  auto other = std::async(std::launch::async, [parent] {
    const BOOL ok = DestroyWindow(parent);
    return std::make_pair(ok, GetLastError());
  }).get();
  EXPECT_FALSE(other.first) << "only the owner destroys a window";
  EXPECT_EQ(other.second, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DestroyWindow(parent));
  const auto log = TakeLog();
  // The parent hears of its destruction before the child. The two posted messages are not in the
  // log, and the pump at the end finds them gone from the queue too.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], (Rec{parent, WM_DESTROY, 0, 0}));
  EXPECT_EQ(log[1], (Rec{child, WM_DESTROY, 0, 0}));
  EXPECT_FALSE(IsWindow(child));
  SetLastError(0);
  EXPECT_FALSE(PostMessage(parent, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(Pump(), std::vector<UINT>{});
}

TEST_F(WindowsTest, CreationParameterReachesUserDataAndPointersStayWhole) {
  int object = 0;
  HWND w = Make(0, nullptr, 0, 0, 10, 10, &object);
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtr(w, GWL_USERDATA)), &object);
  // Uses more than 32 bits, so storing it in a 32-bit slot on the way would lose the upper half,
  // 0x7FFF.
  void* high = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7FFF12345678ull));
  SetWindowLongPtr(w, 0, reinterpret_cast<LONG_PTR>(high));
  EXPECT_EQ(reinterpret_cast<void*>(GetWindowLongPtr(w, 0)), high);
  // Eight bytes from offset 4 would end at 12, past the 8 bytes the class asked for, so the read
  // gives 0.
  EXPECT_EQ(GetWindowLongPtr(w, 4), 0);
  EXPECT_EQ(GetWindowLongPtr(w, 8), 0) << "beyond the class's window bytes";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  WCHAR title[16];
  // The count leaves out the ending zero: 4 for test, and likewise 10 for the class name
  // TestWindow further down.
  EXPECT_EQ(GetWindowText(w, title, 16), 4);
  EXPECT_EQ(std::u16string(title), u"test");
  EXPECT_TRUE(SetWindowText(w, u"OSTimer"));
  EXPECT_EQ(GetWindowTextLength(w), 7);
  EXPECT_EQ(FindWindow(u"testwindow", u"OSTimer"), w) << "class names regardless of case";
  EXPECT_EQ(FindWindow(u"NoSuchClass", nullptr), nullptr);
  WCHAR cls[32];
  EXPECT_EQ(GetClassName(w, cls, 32), 10);
}

TEST_F(WindowsTest, TreeAndZOrder) {
  HWND a = Make();
  HWND b = Make();
  HWND c1 = Make(WS_CHILD, a);
  HWND c2 = Make(WS_CHILD, a);
  EXPECT_EQ(GetWindow(a, GW_CHILD), c2) << "the newest child is in front";
  EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDPREV), c2);
  EXPECT_EQ(GetParent(c1), a);
  EXPECT_TRUE(IsChild(a, c1));
  EXPECT_FALSE(IsChild(b, c1));
  // b was made later and so starts in front of a.
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  EXPECT_TRUE(BringWindowToTop(a));
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  // The two flags make the zero position and size count for nothing; only the order among the
  // siblings changes.
  SetWindowPos(c2, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(a, GW_CHILD), c1);
  std::vector<HWND> order;
  // A lambda without captures can serve as the callback, so the list travels through the LPARAM.
  // Returning TRUE keeps the enumeration going, front to back.
  EnumWindows([](HWND w, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&order));
  // Looks up the two windows and compares their places, so other top-level windows in the list do
  // not matter.
  auto pa = std::find(order.begin(), order.end(), a), pb = std::find(order.begin(), order.end(), b);
  ASSERT_NE(pa, order.end());
  ASSERT_NE(pb, order.end());
  EXPECT_LT(pa, pb);
  EXPECT_EQ(std::find(order.begin(), order.end(), c1), order.end()) << "only top-level windows";
}

TEST_F(WindowsTest, RectanglesFramesAndMoves) {
  HWND top = Make(WS_CAPTION, nullptr, 10, 20, 200, 150);
  RECT r;
  GetWindowRect(top, &r);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 210, 170}));
  GetClientRect(top, &r);
  // The frame takes one pixel on each side, 200 - 2 = 198, and the caption another 24 from the
  // height, 150 - 26 = 124. AdjustWindowRectEx goes the other way, from 198 x 124 back to 200 x
  // 150.
  EXPECT_EQ(r.right, 198);
  EXPECT_EQ(r.bottom, 150 - 2 - 24);
  RECT adjusted{0, 0, 198, 124};
  AdjustWindowRectEx(&adjusted, WS_CAPTION, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, 200);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 150);
  AdjustWindowRectEx(&adjusted, WS_POPUP, FALSE, 0);
  EXPECT_EQ(adjusted.right - adjusted.left, 200) << "no frame for a plain pop-up";

  HWND child = Make(WS_CHILD, top, 5, 7, 20, 20);
  POINT p{1, 2};
  ClientToScreen(child, &p);
  // Adds up the top window's position, its frame, the child's position and the point: 10 + 1 + 5 +
  // 1 = 17. Downwards the frame is border plus caption, 25, so 20 + 25 + 7 + 2 = 54.
  EXPECT_EQ(p.x, 10 + 1 + 5 + 1);
  EXPECT_EQ(p.y, 20 + 25 + 7 + 2);
  ScreenToClient(child, &p);
  EXPECT_EQ(p.x, 1);
  TakeLog();
  // Changes both size and position, so both messages come, the size first.
  MoveWindow(child, 30, 40, 50, 60, TRUE);
  const auto log = TakeLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].message, WM_SIZE);
  EXPECT_EQ(log[1].message, WM_MOVE);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 10 + 1 + 30);
  EXPECT_EQ(r.bottom - r.top, 60);
  MoveWindow(child, 30, 40, 50, 60, TRUE);
  EXPECT_TRUE(TakeLog().empty()) << "no change, no messages";
}

TEST_F(WindowsTest, FocusActivationAndEnabledState) {
  HWND a = Make();
  HWND edit = Make(WS_CHILD | WS_VISIBLE, a);
  TakeLog();
  SetFocus(edit);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetActiveWindow(), a) << "focus makes its top-level window active";
  // Exactly one message: making a the active window through its child sends no WM_ACTIVATE here.
  EXPECT_EQ(Messages(TakeLog()), std::vector<UINT>{WM_SETFOCUS});
  // EnableWindow returns whether the window was disabled before, so false here and true when it is
  // enabled again.
  EXPECT_FALSE(EnableWindow(edit, FALSE));
  EXPECT_FALSE(IsWindowEnabled(edit));
  EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus";
  EXPECT_EQ(Messages(TakeLog()), std::vector<UINT>{WM_KILLFOCUS});
  EXPECT_EQ(SetFocus(edit), nullptr) << "a disabled window cannot take the focus";
  EXPECT_TRUE(EnableWindow(edit, TRUE));

  HWND b = Make();
  TakeLog();
  SetActiveWindow(b);
  const auto log = TakeLog();
  // Only the first two records are fixed, the old window losing activation before the new one
  // gains it; focus messages may follow.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], (Rec{a, WM_ACTIVATE, WA_INACTIVE, 0}));
  EXPECT_EQ(log[1], (Rec{b, WM_ACTIVATE, WA_ACTIVE, 0}));
  EXPECT_EQ(GetFocus(), b) << "activation gives the focus to the window";
  // A handle with its lowest bit set still stands for a.
  EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(a) | 1)));
  EXPECT_EQ(GetForegroundWindow(), a);

  // Returns the window that held the capture before, which was none.
  EXPECT_EQ(SetCapture(edit), nullptr);
  EXPECT_EQ(GetCapture(), edit);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowsTest, RegisteredMessagesAndBroadcast) {
  const UINT id = RegisterWindowMessage(u"VM_ReadExternDestination");
  // Registered numbers start at 0xC000. The same name gives the same number regardless of case,
  // and an empty name gives 0.
  EXPECT_GE(id, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage(u"vm_readexterndestination"), id);
  EXPECT_NE(RegisterWindowMessage(u"SomethingElse"), id);
  EXPECT_EQ(RegisterWindowMessage(u""), 0u);
  HWND a = Make();
  HWND b = Make();
  HWND child = Make(WS_CHILD, a);
  TakeLog();
  EXPECT_TRUE(PostMessage(HWND_BROADCAST, id, 0, 0));
  Pump();
  const auto log = TakeLog();
  int toA = 0, toB = 0, toChild = 0;
  for (const Rec& r : log) {
    // Pumping may log other messages as well, so only the broadcast one is counted.
    if (r.message != id) continue;
    toA += r.hwnd == a;
    toB += r.hwnd == b;
    toChild += r.hwnd == child;
  }
  EXPECT_EQ(toA, 1);
  EXPECT_EQ(toB, 1);
  EXPECT_EQ(toChild, 0) << "broadcasts reach top-level windows only";
}

TEST_F(WindowsTest, WorkerPostsAreDeliveredInOrderToABlockedLoop) {
  HWND w = Make();
  std::thread worker([w] {
    // Gives the main thread time to fall asleep in GetMessage, so that the posts have to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 3; ++i) PostMessage(w, WM_USER + 10 + i, 0, 0);
  });
  std::vector<UINT> seen;
  MSG msg;
  // The count is tested first, so that no fourth GetMessage is called, which would block with
  // nothing left to come.
  while (seen.size() < 3 && GetMessage(&msg, nullptr, 0, 0)) {
    seen.push_back(msg.message);
    DispatchMessage(&msg);
  }
  worker.join();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 10, WM_USER + 11, WM_USER + 12}));
}

TEST_F(WindowsTest, ABlockedLoopNoticesTimersAndInvalidationsMadeByOtherThreads) {
  TestClock clock;
  HWND w = Make(WS_VISIBLE);
  Pump();  // the first paint
  auto other = std::async(std::launch::async, [&clock, w] {
    // The loop sleeps without a deadline: no timer exists yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The timer belongs to this window's loop but is set from another thread, so the sleeping loop
    // must wake and take up the new deadline before the clock moves.
    SetTimer(w, 9, 100, nullptr);
    if (!clock.WaitForTimedWaiters(1)) return false;  // now it sleeps until the timer is due
    clock.Advance(100);
    return true;
  });
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_TRUE(other.get());
  KillTimer(w, 9);
  std::thread invalidator([w] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    RECT r{0, 0, 5, 5};
    InvalidateRect(w, &r, FALSE);
  });
  const BOOL got = GetMessage(&msg, nullptr, 0, 0);
  // Joined before the check, because a failed ASSERT leaves the function, and destroying a thread
  // that is still joinable ends the program.
  invalidator.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(msg.message, WM_PAINT);
  EXPECT_EQ(msg.hwnd, w);
  // Handling the paint validates the window, so no paint is left over.
  DispatchMessage(&msg);
}
