// The Bluetooth dialer wrapper against a test-side dialer: a window of class "IVTDIALOR" on a
// thread of its own that logs the greeting, numbers, farewell and key presses it gets. The
// worker's 3000 ms steps run on the test clock; each threaded test runs under a watchdog that
// reports a deadlock instead of hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/AppCore.h"
#include "app/frame/DialerComponent.h"
#include "app/frame/StandInComponents.h"
#include "devices/dialer/IvtDialerWrapper.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "foundation/tests/support/FakeSoundManager.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Registry.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Utf8.h"
#include "platform/Windows.h"

namespace {

// Aborts with a message when the guarded scope outlives its time.
class DialerWatchdog {
 public:
  // The worker sleeps on real time, not on the test clock, so a test whose clock stands still is
  // still caught. The predicate covers a scope that ends before the wait begins and wake-ups
  // without cause. With 30 s given, wait_for returns false only if finished_ is still false after
  // 30 s.
  explicit DialerWatchdog(int seconds) : worker_([this, seconds] {
    std::unique_lock<std::mutex> lock(lock_);
    if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
      std::fprintf(stderr, "deadlock: %s did not finish within %d s\n",
                   ::testing::UnitTest::GetInstance()->current_test_info()->name(), seconds);
      // Aborting is the only way on: a failed expectation would still leave the test's threads
      // stuck in their joins.
      std::abort();
    }
  }) {}
  // The tests declare the watchdog first, so it is destroyed last and its time also covers the
  // destructors of the dialer and the wrapper.
  ~DialerWatchdog() {
    {
      std::lock_guard<std::mutex> lock(lock_);
      finished_ = true;
    }
    done_.notify_all();
    worker_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable done_;
  bool finished_ = false;
  // Declared last, because the thread starts in the initializer list and at once uses the lock,
  // the condition and the flag above.
  std::thread worker_;
};

// The dialer program's window on a thread of its own.
class FakeDialer {
 public:
  // Returns only when the window exists, so a wrapper started afterwards can find it. The window
  // is created on the new thread because its messages go to the thread that made it.
  FakeDialer() {
    ce::WNDCLASS wc{};
    wc.lpfnWndProc = &FakeDialer::Proc;
    wc.lpszClassName = u"IVTDIALOR";
    ce::RegisterClass(&wc);
    std::mutex ready;
    std::condition_variable made;
    thread_ = std::thread([this, &ready, &made] {
      // The last argument comes back in WM_CREATE, where Proc stores it as the window's user data.
      ce::HWND window = ce::CreateWindowEx(0, u"IVTDIALOR", u"dialer", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, this);
      {
        // Told under the lock: the constructor's condition ends with it once it sees the window.
        std::lock_guard<std::mutex> hold(ready);
        window_ = window;
        made.notify_all();
      }
      ce::MSG msg{};
      while (ce::GetMessage(&msg, nullptr, 0, 0) > 0) ce::DispatchMessage(&msg);
      // Done here and not in the destructor, since only the thread that created a window may
      // destroy it.
      ce::DestroyWindow(window);
    });
    std::unique_lock<std::mutex> hold(ready);
    made.wait(hold, [this] { return window_ != nullptr; });
  }
  // The release has to come first: a window procedure still waiting in OnData would never return
  // to the message loop to see WM_QUIT, and the join would hang.
  ~FakeDialer() {
    Release();
    ce::PostThreadMessage(ce::GetWindowThreadProcessId(window_, nullptr), ce::WM_QUIT, 0, 0);
    thread_.join();
  }
  // Data blocks wait in the window procedure until released.
  void Hold() {
    std::lock_guard<std::mutex> hold(lock_);
    // Holds only data blocks that are not logged yet; key presses go through Note and are never
    // held.
    held_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Gives a copy made under the lock, as the dialer's thread may append at any moment.
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> hold(lock_);
    return log_;
  }
  // Until the window procedure has taken this many data blocks (logged or held).
  bool WaitForBlocks(int count, int realMs) {
    std::unique_lock<std::mutex> hold(lock_);
    // Counts a block as soon as it arrives, so this comes true while the block is still held and
    // missing from the log.
    return changed_.wait_for(hold, std::chrono::milliseconds(realMs), [&] { return received_ >= count; });
  }
  bool WaitFor(const std::string& line, int realMs = 60000) {  // the minute guards against a hang
    // The whole line must match, byte count included, and a line logged before the call counts
    // too.
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(realMs),
                             [&] { return std::find(log_.begin(), log_.end(), line) != log_.end(); });
  }

 private:
  static ce::LRESULT Proc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
    if (message == ce::WM_CREATE) {
      ce::SetWindowLongPtr(window, ce::GWL_USERDATA,
                           reinterpret_cast<ce::LONG_PTR>(reinterpret_cast<ce::CREATESTRUCT*>(lParam)->lpCreateParams));
      return 0;
    }
    auto* self = reinterpret_cast<FakeDialer*>(ce::GetWindowLongPtr(window, ce::GWL_USERDATA));
    // Some messages reach a new window before WM_CREATE has stored the pointer; they take the
    // default handling.
    if (self == nullptr) return ce::DefWindowProc(window, message, wParam, lParam);
    if (message == ce::WM_COPYDATA) {
      self->OnData(*reinterpret_cast<const ce::COPYDATASTRUCT*>(lParam));
      return 1;
    }
    if (message == ce::WM_KEYDOWN || message == ce::WM_KEYUP) {
      self->Note((message == ce::WM_KEYDOWN ? "keydown " : "keyup ") + std::to_string(wParam));
      return 0;
    }
    return ce::DefWindowProc(window, message, wParam, lParam);
  }
  // The line is built completely before the wait below, because the sender's data is valid only
  // while the message is being handled and a sender that timed out may be gone by then.
  void OnData(const ce::COPYDATASTRUCT& cds) {
    const auto* text = static_cast<const char16_t*>(cds.lpData);
    const std::size_t chars = cds.cbData / 2;
    std::string line;
    if (cds.dwData == 1034) {
      std::u16string number(text, std::char_traits<char16_t>::length(text));
      bool zeros = true;
      // Everything behind the number must be zero. For "112" in 180 bytes, characters 3 to 89 are
      // checked and the line is "number 112 180"; one other character adds " junk", which no
      // expected line has.
      for (std::size_t i = number.size(); i < chars; ++i) zeros = zeros && text[i] == 0;
      line = "number " + ce::ToUtf8(number) + " " + std::to_string(cds.cbData) + (zeros ? "" : " junk");
    } else {
      const std::u16string first(text);
      // The block holds two names in fields of 100 characters each, 200 bytes apart, which makes
      // the 400 bytes at the end of the line.
      const std::u16string second(text + 100);
      line = (cds.dwData == 1043 ? "greeting " : cds.dwData == 1044 ? "farewell " : "data ") + ce::ToUtf8(first) +
             "|" + ce::ToUtf8(second) + " " + std::to_string(cds.cbData);
    }
    std::unique_lock<std::mutex> hold(lock_);
    // Counted and announced before the wait, or WaitForBlocks could not tell that a block is being
    // held.
    ++received_;
    changed_.notify_all();
    // The wait gives up the lock, so Release and Log can get in, but it keeps the window procedure
    // from returning and so leaves the sender without its answer.
    changed_.wait(hold, [this] { return !held_; });
    log_.push_back(line);
    changed_.notify_all();
  }
  void Note(std::string line) {
    std::lock_guard<std::mutex> hold(lock_);
    log_.push_back(std::move(line));
    changed_.notify_all();
  }

  // Started in the constructor's body, when the members below already exist, so it need not be the
  // last member.
  std::thread thread_;
  // Written once before the constructor returns and not changed after that, so the destructor
  // reads it without a lock.
  ce::HWND window_ = nullptr;
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_ = false;
  int received_ = 0;
  std::vector<std::string> log_;
};

const std::string kGreetingLine = "greeting IVTDialerWrapper|IVTDialerWrapper 400";

class IvtDialerWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Storage\\Velomar\\"), nullptr);
    std::filesystem::create_directories(root_.HostFolder() + "/Windows");
  }
  // The stream creates the file but not its folder, which SetUp has made.
  void InstallDefaultProgram() { std::ofstream(root_.HostFolder() + "/Windows/IVTDialor.exe") << "dialer"; }
  static void SetDialerName(const char16_t* name) {
    ce::HKEY key = nullptr;
    ASSERT_EQ(ce::RegCreateKeyEx(ce::HKEY_LOCAL_MACHINE, u"Dialer", 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
              ce::ERROR_SUCCESS);
    const std::u16string value(name);
    // The size is in bytes and includes the closing zero: a name of 24 characters is stored as 50
    // bytes.
    ce::RegSetValueEx(key, u"DialerName", 0, ce::REG_SZ, reinterpret_cast<const ce::BYTE*>(value.c_str()),
                      static_cast<ce::DWORD>((value.size() + 1) * 2));
    ce::RegCloseKey(key);
  }
  // Gives -1 for a missing value; the 64-bit result keeps that apart from every stored number. A
  // stored 0xFFFFFFFF would count as missing too.
  std::int64_t Setting(const char* name) {
    std::uint32_t value = 0;
    if (!store_->ReadDword(String("CommonSettings"), String(name), value, 0xFFFFFFFFu) || value == 0xFFFFFFFFu) {
      return -1;
    }
    return value;
  }
  // Moves the test clock on by whole worker steps whenever the worker sleeps, until the dialer
  // logged the line (false after a minute of real time: a hang, not a slow machine).
  bool StepUntil(FakeDialer& dialer, const std::string& line) {
    for (int i = 0; i < 60000; ++i) {
      if (dialer.WaitFor(line, 1)) return true;
      // The clock moves only while something sleeps on it, one step at a time, so the log is
      // looked at between the steps.
      if (clock_.TimedWaiters() > 0) clock_.Advance(IvtDialerWrapper::kStepMs);
    }
    ADD_FAILURE() << "the dialer did not get \"" << line << "\"";
    return false;
  }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  std::unique_ptr<SettingsStore> store_;
  FakeSoundManager sound_;
  // The core the dialer component is created with (it asks nothing of it).
  StandInComponentFactory factory_;
  // Built from factory_, which therefore has to be declared above it.
  AppCore core_{factory_};
};

TEST_F(IvtDialerWrapperTest, TheDialerProgramIsFoundByTheRegistryOrTheDefaultName) {
  const struct {
    const char* name;
    const char16_t* dialerName;  // null: no key
    bool defaultProgram;
    bool found;
  } cases[] = {
      {"nothing", nullptr, false, false},
      {"the default program", nullptr, true, true},
      {"a named program", u"\\Storage\\Dialer\\Dial.exe", false, true},
      {"a named program that is missing, and the default", u"\\Storage\\Dialer\\Gone.exe", true, true},
      {"a named program that is missing", u"\\Storage\\Dialer\\Gone.exe", false, false},
  };
  std::filesystem::create_directories(root_.HostFolder() + "/Storage/Dialer");
  // This program is there in all the cases, so the first one also shows that it is not found
  // without the registry key.
  std::ofstream(root_.HostFolder() + "/Storage/Dialer/Dial.exe") << "dialer";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Key and default program are both removed first, so no case sees what the one before it left
    // behind.
    ce::RegDeleteKey(ce::HKEY_LOCAL_MACHINE, u"Dialer");
    std::filesystem::remove(root_.HostFolder() + "/Windows/IVTDialor.exe");
    if (c.dialerName != nullptr) SetDialerName(c.dialerName);
    if (c.defaultProgram) InstallDefaultProgram();
    IvtDialerWrapper wrapper(store_.get(), &sound_);
    EXPECT_EQ(wrapper.Start(), c.found);
    EXPECT_EQ(wrapper.HasWorker(), c.found);
    wrapper.Stop();
  }
}

TEST_F(IvtDialerWrapperTest, WithoutADialerProgramThereIsNoDialerAndLeftValuesAreDeleted) {
  store_->WriteDword(String("CommonSettings"), String("Dialer"), 1);
  store_->WriteDword(String("CommonSettings"), String("DialerActive"), 1);
  auto wrapper = std::make_unique<IvtDialerWrapper>(store_.get(), &sound_);
  // The component takes over the wrapper; this pointer stays good for as long as the component
  // lives.
  IvtDialerWrapper* raw = wrapper.get();
  DialerComponent component(std::move(wrapper), store_.get());
  // A missing dialer program is no failure of Create; HasDialer tells the difference.
  EXPECT_TRUE(component.Create(core_));
  EXPECT_FALSE(component.HasDialer());
  EXPECT_FALSE(raw->HasWorker());
  EXPECT_EQ(raw->GetWindow(), nullptr);
  EXPECT_EQ(Setting("Dialer"), -1);
  EXPECT_EQ(Setting("DialerActive"), -1);
  EXPECT_EQ(component.GetActiveDialer(), nullptr);
  component.Destroy(core_);
}

TEST_F(IvtDialerWrapperTest, AKeyPressWaitsUntilTheDialerIsFoundAndGreeted) {
  DialerWatchdog watchdog(30);
  InstallDefaultProgram();
  store_->WriteDword(String("CommonSettings"), String("DialerActive"), 1);
  auto wrapper = std::make_unique<IvtDialerWrapper>(store_.get(), &sound_);
  IvtDialerWrapper& dialerWrapper = *wrapper;
  DialerComponent component(std::move(wrapper), store_.get());
  ASSERT_TRUE(component.Create(core_));
  EXPECT_TRUE(component.HasDialer());
  EXPECT_EQ(Setting("Dialer"), 1);
  EXPECT_EQ(Setting("DialerActive"), -1) << "a value of an earlier run never counts";
  ASSERT_TRUE(clock_.WaitForTimedWaiters(1));
  EXPECT_EQ(dialerWrapper.GetState(), IvtDialerWrapper::kNoDialer);
  // Dial answers 1 for a refused number and 0 for an accepted one. A refused number is not kept,
  // unlike the key press below, so the log at the end has no number line.
  EXPECT_EQ(dialerWrapper.Dial("0395"), 1) << "no dialer window known yet";
  EXPECT_TRUE(dialerWrapper.OnAction("Dialer", nullptr));
  // Woken and stepping on: still no dialer.
  for (int i = 0; i < 3; ++i) {
    // Waiting for the sleeper before each advance makes every round count: three rounds are 9000
    // ms on the test clock.
    ASSERT_TRUE(clock_.WaitForTimedWaiters(1));
    clock_.Advance(IvtDialerWrapper::kStepMs);
  }
  EXPECT_EQ(dialerWrapper.GetState(), IvtDialerWrapper::kNoDialer);

  FakeDialer dialer;
  // The key release is the last line expected, so the log is complete when it is compared below.
  EXPECT_TRUE(StepUntil(dialer, "keyup 196"));
  EXPECT_EQ(dialerWrapper.GetState(), IvtDialerWrapper::kGreeted);
  // The key press comes after the greeting.
  EXPECT_EQ(dialer.Log(), (std::vector<std::string>{kGreetingLine, "keydown 196", "keyup 196"}));

  // Called by hand while the dialer is alive: the dialer was declared after the component and
  // would otherwise be destroyed first, with nobody left to get the farewell.
  component.Destroy(core_);
  EXPECT_TRUE(dialer.WaitFor("farewell IVTDialerWrapper|IVTDialerWrapper 400"));
  EXPECT_FALSE(dialerWrapper.HasWorker());
  EXPECT_EQ(dialerWrapper.GetWindow(), nullptr);
}

TEST_F(IvtDialerWrapperTest, NumbersAreCutToThirtyCharactersAndTheBuffer) {
  DialerWatchdog watchdog(30);
  InstallDefaultProgram();
  FakeDialer dialer;
  IvtDialerWrapper wrapper(store_.get(), &sound_);
  ASSERT_TRUE(wrapper.Start());
  // The dialer's window is there before the start, so the greeting comes without moving the clock.
  ASSERT_TRUE(dialer.WaitFor(kGreetingLine));
  EXPECT_EQ(wrapper.Dial(nullptr), 1);
  EXPECT_EQ(wrapper.Dial("0123456789012345678901234567890123456789"), 0);
  // Forty digits went in and thirty arrive. The block keeps its 180 bytes, 90 characters, whatever
  // the length. Each number is awaited before the next is dialled, so the test does not depend on
  // what happens to two waiting numbers.
  EXPECT_TRUE(StepUntil(dialer, "number 012345678901234567890123456789 180"));
  // Longer than the buffer: cut, never written past it.
  EXPECT_EQ(wrapper.Dial(std::string(1000, '5').c_str()), 0);
  EXPECT_TRUE(StepUntil(dialer, "number " + std::string(30, '5') + " 180"));
  EXPECT_EQ(wrapper.Dial("+49 395"), 0);
  // Seven characters after one of thirty: digits left over from the longer number would show up as
  // " junk".
  EXPECT_TRUE(StepUntil(dialer, "number +49 395 180"));
  wrapper.Stop();
}

TEST_F(IvtDialerWrapperTest, TheDialersReportsSetTheStateAndSwitchTheSound) {
  DialerWatchdog watchdog(30);
  InstallDefaultProgram();
  FakeDialer dialer;
  auto owned = std::make_unique<IvtDialerWrapper>(store_.get(), &sound_);
  IvtDialerWrapper& wrapper = *owned;
  DialerComponent component(std::move(owned), store_.get());
  ASSERT_TRUE(component.Create(core_));
  ASSERT_TRUE(dialer.WaitFor(kGreetingLine));
  const ce::HWND window = wrapper.GetWindow();
  // The rows build on each other. After "disable", a report of 0 takes the state from 2 to 1,
  // removes DialerActive (read as -1) and enables the sound; the next report of 1 brings the state
  // back to 2 without a sound call.
  const struct {
    ce::UINT message;
    ce::LPARAM lParam;
    int state;
    std::int64_t active;
    const char* sound;  // the sound switch the message makes, or ""
  } steps[] = {
      {1037, 1, 2, 1, ""},       {1037, 1, 2, 1, ""},         // ready; a second report changes nothing
      {1037, 5, 2, 1, "disable"}, {1037, 6, 2, 1, "enable"},  // sound off and on
      {1037, 5, 2, 1, "disable"}, {1037, 0, 1, -1, "enable"},  // not ready: on again, no longer active
      {1037, 1, 2, 1, ""},        {1037, 5, 2, 1, "disable"},
      {1039, 0, 1, -1, "enable"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.message) + " " + std::to_string(step.lParam));
    const std::size_t before = sound_.Calls().size();
    ce::PostMessage(window, step.message, 0, step.lParam);
    // Posting only queues the message; it is dispatched here on the test's own thread, so its
    // effects are complete before the checks.
    ce::RunUntilIdle();
    EXPECT_EQ(wrapper.GetState(), step.state);
    EXPECT_EQ(Setting("DialerActive"), step.active);
    EXPECT_EQ(component.GetActiveDialer() != nullptr, step.active == 1);
    if (step.sound[0] != '\0') {
      // Has to be an assertion that ends the test, as back() on an empty list is undefined.
      ASSERT_EQ(sound_.Calls().size(), before + 1);
      EXPECT_EQ(sound_.Calls().back(), step.sound);
    } else {
      EXPECT_EQ(sound_.Calls().size(), before);
    }
  }
  component.Destroy(core_);
}

TEST_F(IvtDialerWrapperTest, StopEndsTheWorkerAlsoWhileTheDialerIsSlowToAnswer) {
  DialerWatchdog watchdog(60);
  InstallDefaultProgram();
  FakeDialer dialer;
  IvtDialerWrapper wrapper(store_.get(), &sound_);
  ASSERT_TRUE(wrapper.Start());
  ASSERT_TRUE(dialer.WaitFor(kGreetingLine));
  // Held only after the greeting was logged, so the greeting is block 1 and the number block 2.
  dialer.Hold();
  EXPECT_EQ(wrapper.Dial("112"), 0);
  // The worker's next step sends the number, which the dialer holds.
  for (int i = 0; i < 60000 && !dialer.WaitForBlocks(2, 1); ++i) {
    if (clock_.TimedWaiters() > 0) clock_.Advance(IvtDialerWrapper::kStepMs);
  }
  ASSERT_TRUE(dialer.WaitForBlocks(2, 1));
  std::atomic<bool> stopped{false};
  std::thread ticker([&] {
    // The sends' time-outs run on the test clock: moved on while Stop waits.
    while (!stopped) {
      clock_.Advance(100);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // Stop blocks this thread, so the ticker has to move the clock, 100 ms for about every 5 ms of
  // real time; it may end only after Stop has returned.
  wrapper.Stop();
  stopped = true;
  ticker.join();
  EXPECT_FALSE(wrapper.HasWorker());
  dialer.Release();
  // Both blocks are still logged after the release, although Stop returned while the dialer was
  // holding the number.
  EXPECT_TRUE(dialer.WaitFor("number 112 180"));
  EXPECT_TRUE(dialer.WaitFor("farewell IVTDialerWrapper|IVTDialerWrapper 400"));
}

TEST_F(IvtDialerWrapperTest, DialsAndActionsRaceTheWorker) {
  DialerWatchdog watchdog(60);
  InstallDefaultProgram();
  FakeDialer dialer;
  IvtDialerWrapper wrapper(store_.get(), &sound_);
  ASSERT_TRUE(wrapper.Start());
  ASSERT_TRUE(dialer.WaitFor(kGreetingLine));
  std::atomic<bool> done{false};
  std::thread ticker([&] {
    while (!done) {
      // Steps the worker all the time, so its sends fall at changing points of the loop below.
      clock_.Advance(IvtDialerWrapper::kStepMs);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(wrapper.Dial(i % 2 == 0 ? "0395 5550100" : "112"), 0);
    wrapper.OnAction(nullptr, nullptr);
    // Alternates between not ready (0) and ready (1), so the state changes while the worker runs.
    ce::PostMessage(wrapper.GetWindow(), IvtDialerWrapper::kStateMessage, 0, i % 2);
    ce::RunUntilIdle();
  }
  done = true;
  // The clock stands still from here on, so Stop has to finish without its help; this dialer holds
  // nothing back.
  ticker.join();
  wrapper.Stop();
  // How many of the 200 numbers and key presses arrive depends on timing, so only the greeting and
  // one more line are asked for.
  EXPECT_GE(dialer.Log().size(), 2u);
}

}  // namespace
