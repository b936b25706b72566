// The program's start and end in this process, with recording stand-ins for the components: the
// orders of the application core, failures during the start, the message loop's external
// destination message, and the starts that end before the loop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/AppCore.h"
#include "app/frame/NavApp.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/StandInComponents.h"
#include "foundation/AppServices.h"
#include "foundation/CommSettings.h"
#include "foundation/NullSkinToolkit.h"
#include "foundation/SkinManager.h"
#include "foundation/SettingsStore.h"
#include "foundation/tests/support/FakeSoundManager.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/DevicePrograms.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/NamedObject.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "platform/Windows.h"
#include "platform/Winsock.h"

namespace {

using Calls = std::vector<std::string>;

// The start sound and what it was played with.
std::vector<std::string> g_played;

class RecordingSoundManager : public FakeSoundManager {
 protected:
  void Note(const std::string& call) override {
    if (call.rfind("play ", 0) == 0) g_played.push_back(call.substr(5));
  }
};

SoundService* MakeRecordingSoundManager() { return new RecordingSoundManager; }

// What the connection settings were told.
std::vector<std::string> g_connection;

class RecordingCommSettings : public CommSettings {
 public:
  void SetModem(Modem* modem) override { g_connection.push_back(modem ? "modem" : "no modem"); }
  void SetStatusTable(PriorityStateTable* table) override { g_connection.push_back(table ? "table" : "no table"); }
  bool Initialise() override {
    g_connection.push_back("initialise");
    return true;
  }
  void Release() override { g_connection.push_back("release"); }
  void SetConnectionText1(const String& text) override { Text(1, text); }
  void SetConnectionText2(const String& text) override { Text(2, text); }
  void SetConnectionText3(const String& text) override { Text(3, text); }

 private:
  static void Text(int which, const String& text) {
    g_connection.push_back("text" + std::to_string(which) + " " + String(kEncodingNarrow, text).GetNarrow());
  }
};

CommSettings* MakeRecordingCommSettings() { return new RecordingCommSettings; }

// A toolkit whose main frame has only skin texts.
class TextOnlyToolkit : public NullSkinToolkit {
 public:
  explicit TextOnlyToolkit(std::map<int, std::string> texts) : texts_(std::move(texts)) { SkinToolkit::Install(this); }
  ~TextOnlyToolkit() override { SkinToolkit::Install(nullptr); }
  SkinFrame* CreateFrame(DisplayEnvironment&, void*, bool) override { return reinterpret_cast<SkinFrame*>(&texts_); }
  const char* GetText(SkinFrame*, int number) override {
    auto it = texts_.find(number);
    return it == texts_.end() ? nullptr : it->second.c_str();
  }

 private:
  std::map<int, std::string> texts_;
};

// The stand-ins, with a navigation component that notes the version in the settings when it is
// created.
class VersionNotingFactory : public StandInComponentFactory {
 public:
  using StandInComponentFactory::StandInComponentFactory;

  NavigationComponent* CreateNavigation() override {
    struct Navigation : NavigationComponent {
      explicit Navigation(VersionNotingFactory& f) : factory(f), inner(f.StandInComponentFactory::CreateNavigation()) {}
      ~Navigation() override { delete inner; }
      bool Create(AppCore& core) override {
        String version, build;
        SettingsStore* store = AppServices::Get()->GetSettingsStore();
        store->ReadString(String("CommonSettings"), String("Version"), version, String("none"));
        store->ReadString(String("CommonSettings"), String("Build"), build, String("none"));
        factory.Record("settings", std::string(String(kEncodingNarrow, version).GetNarrow()) + " " +
                                       String(kEncodingNarrow, build).GetNarrow());
        return inner->Create(core);
      }
      void Destroy(AppCore& core) override { inner->Destroy(core); }
      bool Start(AppCore& core) override { return inner->Start(core); }
      SoundService* GetSoundManager() override { return inner->GetSoundManager(); }
      PriorityStateTable* GetStatusTable() override { return inner->GetStatusTable(); }
      void ClearIconRegistry() override { inner->ClearIconRegistry(); }
      VersionNotingFactory& factory;
      NavigationComponent* inner;
    };
    return new Navigation(*this);
  }
};

// What a full start and end of the program does with the components (without the modems).
const Calls kCreates = {"navigation create", "gps create",       "position create",
                        "hmi create",        "equipment create", "tmc create",
                        "dialer create",     "voice input create"};
const Calls kStarts = {"navigation start", "gps start", "position start",    "dialer start",
                       "tmc start",        "hmi start", "voice input start", "equipment start"};
const Calls kShutdown = {"equipment destroy", "navigation clear icons", "hmi destroy",    "position destroy",
                         "gps destroy",       "navigation destroy",     "dialer destroy", "tmc destroy",
                         "voice input destroy"};
const Calls kDeletes = {"position delete", "gps delete",      "navigation delete", "hmi delete",
                        "equipment delete", "dialer delete", "tmc delete",        "voice input delete"};

Calls Without(const Calls& calls, const std::string& prefix) {
  Calls kept;
  for (const std::string& call : calls) {
    if (call.rfind(prefix, 0) != 0) kept.push_back(call);
  }
  return kept;
}

Calls Only(const Calls& calls, const std::string& suffix) {
  Calls kept;
  for (const std::string& call : calls) {
    if (call.size() >= suffix.size() && call.compare(call.size() - suffix.size(), suffix.size(), suffix) == 0) {
      kept.push_back(call);
    }
  }
  return kept;
}

bool Has(const Calls& calls, const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

class AppStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::CreateDirectory(u"\\Storage", nullptr);
    ce::CreateDirectory(u"\\Storage\\Velomar", nullptr);
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    g_played.clear();
    AppServices::SetSoundManagerFactory(MakeRecordingSoundManager);
  }
  void TearDown() override {
    AppServices::SetSoundManagerFactory(nullptr);
    ce::SetModulePath(u"");
    ce::ResetDeviceConfig();
  }

  // Runs the program on this thread until it ends: by itself, or by its window closing once the
  // HMI has started (as the user would close it).
  int Run(StandInComponentFactory& factory, NavApp& app) {
    std::atomic<bool> done{false};
    std::thread closer([&] {
      while (!done.load()) {
        const Calls calls = factory.Calls();
        if (Has(calls, "hmi start")) {
          if (ce::HWND window = ce::FindWindow(u"VelomarFrame", nullptr)) {
            ce::PostMessage(window, ce::WM_CLOSE, 0, 0);
            return;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    int code = -1;
    const int result = WinMain(app, nullptr, &code);
    EXPECT_EQ(result, code);
    done = true;
    closer.join();
    return code;
  }

  ce::TestDeviceRoot root_;
};

}  // namespace

TEST_F(AppStartTest, ComponentsComeUpAndGoDownInTheirOrders) {
  VersionNotingFactory factory;
  NavApp app(factory);
  EXPECT_EQ(Run(factory, app), 0);

  Calls expected = {"hmi pre-create", "ril modem initialise", "settings 2.0 4332"};
  expected.insert(expected.end(), kCreates.begin(), kCreates.end());
  expected.insert(expected.end(), kStarts.begin(), kStarts.end());
  expected.insert(expected.end(), kShutdown.begin(), kShutdown.end());
  expected.push_back("ril modem close");
  Calls deletes = kDeletes;
  deletes.insert(deletes.begin() + 4, "ril modem delete");
  expected.insert(expected.end(), deletes.begin(), deletes.end());
  EXPECT_EQ(factory.Calls(), expected);
  EXPECT_EQ(g_played, std::vector<std::string>{"Audio\\StartUp.wav 9000 1"});
  EXPECT_EQ(app.GetCore(), nullptr);
  EXPECT_EQ(app.GetAppObject(), nullptr);
  EXPECT_EQ(ce::WinsockStartCount(), 0);
}

// A component whose Create or Start fails stops the later steps; the program ends with exit code
// 0 (no restart) and Shutdown still destroys every component in its order.
TEST_F(AppStartTest, AFailingStepEndsTheProgramAndEverythingIsStillDestroyed) {
  struct Case {
    const char* failure;
    std::size_t creates;  // of kCreates that ran
    std::size_t starts;   // of kStarts that ran
  } cases[] = {{"navigation.create", 1, 0}, {"hmi.create", 4, 0},   {"voice input.create", 8, 0},
               {"gps.start", 8, 2},         {"hmi.start", 8, 6},     {"equipment.start", 8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    StandInBehaviour behaviour;
    ASSERT_TRUE(StandInBehaviour::Parse((std::string("fail=") + c.failure).c_str(), behaviour));
    StandInComponentFactory factory(behaviour);
    NavApp app(factory);
    EXPECT_EQ(Run(factory, app), 0);
    const Calls calls = Without(factory.Calls(), "ril modem");
    EXPECT_EQ(Only(calls, " create"), Calls(kCreates.begin(), kCreates.begin() + c.creates));
    EXPECT_EQ(Only(calls, " start"), Calls(kStarts.begin(), kStarts.begin() + c.starts));
    EXPECT_EQ(Only(calls, " destroy"), Only(kShutdown, " destroy"));
    EXPECT_EQ(Only(calls, " delete"), kDeletes);
    EXPECT_TRUE(g_played.empty()) << "no start sound";
  }
}

// The RIL modem when the device has one, else the AT modem, used even when it fails.
TEST_F(AppStartTest, TheModemFallsBackFromRilToAt) {
  struct Case {
    const char* behaviour;
    Calls modemCalls;
  } cases[] = {
      {"", {"ril modem initialise", "ril modem close", "ril modem delete"}},
      {"ril=off", {"ril modem initialise", "ril modem delete", "at modem initialise", "at modem close", "at modem delete"}},
      {"ril=off,fail=at modem.initialise",
       {"ril modem initialise", "ril modem delete", "at modem initialise", "at modem close", "at modem delete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    StandInBehaviour behaviour;
    ASSERT_TRUE(StandInBehaviour::Parse(c.behaviour, behaviour));
    StandInComponentFactory factory(behaviour);
    NavApp app(factory);
    EXPECT_EQ(Run(factory, app), 0);
    Calls modem;
    for (const std::string& call : factory.Calls()) {
      if (call.find("modem") != std::string::npos) modem.push_back(call);
    }
    EXPECT_EQ(modem, c.modemCalls);
  }
}

// "VM_ReadExternDestination" with both parameters 0 makes the destination controller read the
// external destination file; with any other parameter it is dispatched like every message.
TEST_F(AppStartTest, TheExternalDestinationMessageIsTakenOnlyWithZeroParameters) {
  StandInBehaviour behaviour;
  behaviour.window = false;
  StandInComponentFactory factory(behaviour);
  NavApp app(factory);
  const ce::UINT id = app.GetRegisteredMessage();
  ASSERT_GE(id, 0xC000u);
  ce::PostMessage(nullptr, id, 0, 0);
  ce::PostMessage(nullptr, id, 1, 0);
  ce::PostMessage(nullptr, id, 0, 1);
  ce::PostMessage(nullptr, id, 0, 0);
  ce::PostQuitMessage(7);
  int code = -1;
  EXPECT_EQ(WinMain(app, nullptr, &code), 7) << "the program's result is the quit message's code";
  EXPECT_EQ(code, 7);
  const Calls calls = factory.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "hmi read destination"), 2);
}

// When the message could not be registered its id is 0, the id of WM_NULL: a WM_NULL with zero
// parameters is then an ordinary message.
TEST_F(AppStartTest, AnUnregisteredMessageDoesNotTakeWmNull) {
  ce::SetNamedObjectNamespace("appstart-" + std::to_string(::getpid()));
  ASSERT_TRUE(ce::JoinDevicePrograms());
  for (int i = 0; ce::RegisterWindowMessage((u"Filler" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                              std::u16string(1, static_cast<char16_t>(u'A' + i / 26)))
                                                 .c_str()) != 0;
       ++i) {
  }
  StandInBehaviour behaviour;
  behaviour.window = false;
  StandInComponentFactory factory(behaviour);
  NavApp app(factory);
  EXPECT_EQ(app.GetRegisteredMessage(), 0u) << "the device's table is full";
  ce::PostMessage(nullptr, ce::WM_NULL, 0, 0);
  ce::PostQuitMessage(0);
  EXPECT_EQ(WinMain(app, nullptr), 0);
  EXPECT_FALSE(Has(factory.Calls(), "hmi read destination"));
  ce::RemoveNamedObjects();
}

// Starts that end before the loop: no object is made and the exit code is 0.
TEST_F(AppStartTest, WithoutUsableWinsockTheProgramEndsBeforeMakingAnything) {
  for (const char* winsock : {"winsock = none", "winsock = 1.0"}) {
    SCOPED_TRACE(winsock);
    ce::DeviceConfig config;
    ce::ParseDeviceConfig(winsock, config);
    ce::SetDeviceConfig(config);
    StandInComponentFactory factory;
    NavApp app(factory);
    int code = -1;
    EXPECT_EQ(WinMain(app, nullptr, &code), 0);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(factory.Calls().empty());
    EXPECT_EQ(ce::WinsockStartCount(), 0);
  }
}

// Another instance holds the mutex and shows no window of its program: three searches with a
// second's sleep at idle priority after each, then the start ends.
TEST_F(AppStartTest, AnotherInstanceWithoutWindowIsWaitedForThreeSeconds) {
  const ce::HANDLE other = ce::CreateMutex(nullptr, ce::TRUE, u"/Storage/Velomar/VelomarApp.exe");
  ce::TestClock clock;
  std::atomic<int> idleSleeps{0};
  const ce::HANDLE self = ce::GetCurrentThread();
  ce::SetThreadPriority(self, ce::THREAD_PRIORITY_ABOVE_NORMAL);
  std::thread advancer([&] {
    for (int i = 0; i < 3; ++i) {
      if (!clock.WaitForTimedWaiters(1)) return;
      clock.Advance(1000);
      ++idleSleeps;
      // Until the sleeper woke: no wait left, or the next sleep's deadline lies ahead.
      std::uint64_t deadline = 0;
      while (clock.TimedWaiters() > 0 && (!clock.NextDeadline(deadline) || deadline <= clock.Now())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  });
  StandInComponentFactory factory;
  NavApp app(factory);
  const std::uint64_t before = clock.Now();
  EXPECT_EQ(app.InitInstance(), -2);
  advancer.join();
  EXPECT_EQ(idleSleeps.load(), 3);
  EXPECT_EQ(clock.Now() - before, 3000u);
  EXPECT_EQ(ce::GetThreadPriority(self), ce::THREAD_PRIORITY_ABOVE_NORMAL) << "restored after each sleep";
  EXPECT_TRUE(factory.Calls().empty());
  EXPECT_EQ(app.GetCore(), nullptr);
  ce::SetThreadPriority(self, ce::THREAD_PRIORITY_NORMAL);
  ce::CloseHandle(other);
}

namespace {

// A dialer module whose phone can always call.
class CallingDialerFactory : public StandInComponentFactory {
 public:
  using StandInComponentFactory::StandInComponentFactory;
  DialerModule* CreateDialer() override {
    struct Phone : PhoneDialer {
      int Dial(const char*) override { return 0; }
    };
    struct Module : DialerModule {
      bool Create(AppCore&) override { return true; }
      void Destroy(AppCore&) override {}
      bool Start(AppCore&) override { return true; }
      PhoneDialer* GetActiveDialer() override { return &phone; }
      Phone phone;
    };
    return new Module();
  }
};

// Brings a core of the factory's components up without a window, runs the check on it while it
// runs and the second after its shutdown, and takes the application down again.
void WithStartedCore(AppComponentFactory& factory, const std::function<void(AppCore&)>& running,
                     const std::function<void(AppCore&)>& stopped = nullptr) {
  NavAppObject application;
  ASSERT_TRUE(application.InitInstance());
  SkinManager::Instance()->CreateMainFrame();
  {
    AppCore core(factory);
    EXPECT_TRUE(core.Create());
    EXPECT_TRUE(core.DoStart());
    running(core);
    core.Shutdown();
    if (stopped) stopped(core);
  }
  SkinManager::Instance()->DestroyMainFrame();
  application.ExitInstance();
}

}  // namespace

// The dialer's call interface is offered only while the setting "Dialer" is 1.
TEST_F(AppStartTest, TheDialerIsOfferedOnlyWhenTheSettingAllowsIt) {
  StandInBehaviour behaviour;
  behaviour.window = false;
  CallingDialerFactory factory(behaviour);
  WithStartedCore(factory, [](AppCore& core) {
    SettingsStore* store = AppServices::Get()->GetSettingsStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(core.IsDialerAvailable(), nullptr) << "no setting";
    struct Case {
      std::uint32_t value;
      bool offered;
    } cases[] = {{1, true}, {0, false}, {2, false}, {1, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.value);
      store->WriteDword(String("CommonSettings"), String("Dialer"), c.value);
      PhoneDialer* dialer = core.IsDialerAvailable();
      EXPECT_EQ(dialer != nullptr, c.offered);
      if (dialer != nullptr) {
        EXPECT_EQ(dialer->Dial("0395 123"), 0);
      }
    }
  });
}

// The connection component hands the connection settings the modem and the navigation
// component's status table, and the skin's connection texts that are not empty.
TEST_F(AppStartTest, TheConnectionSettingsAreWiredAndGetTheSkinTexts) {
  g_connection.clear();
  AppServices::SetCommSettingsFactory(MakeRecordingCommSettings);
  TextOnlyToolkit toolkit({{20080, "first"}, {20081, ""}, {20082, "third"}});
  StandInBehaviour behaviour;
  behaviour.window = false;
  StandInComponentFactory factory(behaviour);
  WithStartedCore(
      factory,
      [](AppCore& core) {
        EXPECT_TRUE(core.IsStarted());
        EXPECT_EQ(g_connection,
                  (std::vector<std::string>{"modem", "table", "initialise", "text1 first", "text3 third"}));
        EXPECT_EQ(core.IsDialerAvailable(), nullptr);
      },
      [](AppCore& core) {
        EXPECT_FALSE(core.IsStarted());
        EXPECT_EQ(g_connection.back(), "release");
      });
  AppServices::SetCommSettingsFactory(nullptr);
}
