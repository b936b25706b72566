// The application core with the program's real phone modems: the RIL modem where the device
// carries the radio interface layer library, else the AT modem.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/AppCore.h"
#include "app/frame/NavApp.h"
#include "app/frame/StandInComponents.h"
#include "devices/phone/AtModem.h"
#include "devices/phone/RilModem.h"
#include "devices/phone/rildll/RilDll.h"
#include "foundation/AppServices.h"
#include "foundation/tests/support/FakeSoundManager.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "programs/navigator/ProgramComponentFactory.h"

namespace {

SoundService* MakeSilentSoundManager() { return new FakeSoundManager; }

// Stand-ins for the components, the program's own modems.
class ModemFactory : public StandInComponentFactory {
 public:
  Modem* CreateRilModem() override { return program_.CreateRilModem(); }
  Modem* CreateAtModem() override { return program_.CreateAtModem(); }

 private:
  ProgramComponentFactory program_;
};

enum class Kept { kNone, kRil, kAt };

// Runs the program until the screen component has started, notes which modem the core keeps,
// and closes the window.
Kept RunAndNoteTheModem() {
  ModemFactory factory;
  NavApp app(factory);
  // Stays kNone when the core has no modem or one of another class, a value no case expects, so
  // the comparison fails.
  std::atomic<Kept> kept{Kept::kNone};
  std::atomic<bool> done{false};
  // WinMain holds the calling thread until the program ends, so the watching needs a thread of its
  // own.
  std::thread closer([&] {
    while (!done.load()) {
      const auto calls = factory.Calls();
      if (std::find(calls.begin(), calls.end(), "hmi start") != calls.end()) {
        if (ce::HWND window = ce::FindWindow(u"VelomarFrame", nullptr)) {
          // The modem is read before WM_CLOSE is posted, because the core may be torn down once
          // the message is handled.
          Modem* modem = app.GetCore() ? app.GetCore()->GetModem() : nullptr;
          if (dynamic_cast<RilModem*>(modem)) kept = Kept::kRil;
          if (dynamic_cast<AtModem*>(modem)) kept = Kept::kAt;
          ce::PostMessage(window, ce::WM_CLOSE, 0, 0);
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  int code = -1;
  WinMain(app, nullptr, &code);
  // Ends the polling if the program returned before the start was seen; otherwise the join would
  // wait forever.
  done = true;
  closer.join();
  EXPECT_EQ(code, 0);
  return kept;
}

class ProgramModemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ce::CreateDirectory(u"\\Storage", nullptr);
    ce::CreateDirectory(u"\\Storage\\Velomar", nullptr);
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    AppServices::SetSoundManagerFactory(MakeSilentSoundManager);
    RegisterRilDll();
    SetRilScript(RilScript{});
  }
  void TearDown() override {
    AppServices::SetSoundManagerFactory(nullptr);
    ce::SetModulePath(u"");
    ce::ResetDeviceConfig();
  }
  // As a member it is built before SetUp creates folders and destroyed after TearDown.
  ce::TestDeviceRoot root_;
};

TEST_F(ProgramModemTest, TheCoreKeepsTheRilModemOnlyWhereTheDeviceCarriesTheLibrary) {
  struct Case {
    const char* name;
    std::vector<std::u16string> libraries;
    // Export names the device conceals: with RIL_DeleteGPRSContext hidden, ril.dll is present but
    // the AT modem is expected.
    std::vector<std::u16string> hidden;
    Kept kept;
  };
  const Case cases[] = {
      {"no library", {}, {}, Kept::kAt},
      {"library", {u"ril.dll"}, {}, Kept::kRil},
      {"library without one name", {u"ril.dll"}, {u"RIL_DeleteGPRSContext"}, Kept::kAt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh configuration each pass keeps one case's libraries from reaching the next.
    ce::DeviceConfig config;
    config.libraries = c.libraries;
    config.hiddenExports = c.hidden;
    ce::SetDeviceConfig(config);
    EXPECT_EQ(RunAndNoteTheModem(), c.kept);
  }
}

}  // namespace
