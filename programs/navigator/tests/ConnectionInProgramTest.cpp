// The connection settings in the whole program on the default skin: the program's factory makes
// them, the skin's text 20081 starts their worker, and the status icons' slots follow the modem
// statuses and the dialer window's connection states, as the HMI component wires the status
// monitor.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "app/frame/AppComponents.h"
#include "app/frame/HmiComponentImpl.h"
#include "app/screen/IScreenManager.h"
#include "devices/connection/BearerDialer.h"
#include "devices/connection/DeviceCommSettings.h"
#include "devices/connection/RasDialer.h"
#include "foundation/AppServices.h"
#include "foundation/SkinManager.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "programs/navigator/ProgramComponentFactory.h"
#include "skin/PriorityStateTable.h"
#include "support/InProcessProgram.h"

namespace {

// Runs the whole program in process and checks how connection events reach the status table. The
// factory keeps pointers to the components it makes and hands the position component a step
// callback, which forwards through a global pointer to the steps object. Its first step with a
// current screen feeds in the events, stores what the slots hold and invokes the menu action that
// ends the run. The test judges the stored values only after the program has returned.
class ConnectionSteps;
ConnectionSteps* g_connectionSteps = nullptr;
void ConnectionInProgramStep(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD);

class ConnectionProgramFactory : public ProgramComponentFactory {
 public:
  // Assigning to the atomic yields the plain pointer, so one expression both records the component
  // and returns it to the program.
  NavigationComponent* CreateNavigation() override { return navigation = ProgramComponentFactory::CreateNavigation(); }
  PositionComponent* CreatePosition() override { return new SteppingPositionComponent(ConnectionInProgramStep); }
  HmiComponent* CreateHmi() override { return hmi = ProgramComponentFactory::CreateHmi(); }
  std::atomic<NavigationComponent*> navigation{nullptr};
  std::atomic<HmiComponent*> hmi{nullptr};
};

// Once the main menu is up: the statuses and states go in, the slots are read, then quit.
class ConnectionSteps {
 public:
  explicit ConnectionSteps(ConnectionProgramFactory& factory) : factory_(factory) {}
  void Next() {
    auto* hmi = static_cast<HmiComponentImpl*>(factory_.hmi.load());
    NavigationComponent* navigation = factory_.navigation;
    IScreenManager* screens = hmi != nullptr ? hmi->GetSkinHost().GetScreenManager() : nullptr;
    // Steps may come before the components or the first screen exist; those return without effect
    // and a later one tries again.
    if (screens == nullptr || navigation == nullptr || done || screens->GetCurrentScreen() == nullptr) return;
    // Set before the work below, so a further step, even one arriving during these calls, does
    // nothing.
    done = true;
    AppServices* services = AppServices::Get();
    auto* settings = dynamic_cast<DeviceCommSettings*>(services ? services->GetConnectionSettings() : nullptr);
    PriorityStateTable* table = navigation->GetStatusTable();
    made = settings != nullptr;
    if (settings != nullptr && table != nullptr) {
      workerRunning = settings->IsWorkerRunning();
      settings->NotifyModemStatus(2);  // not registered
      notRegistered = table->GetSlot(4);
      const ce::HWND dialer = settings->GetRasDialer() ? settings->GetRasDialer()->GetWindow() : nullptr;
      ce::SendMessage(dialer, BearerDialer::kRasDialEvent, 1, 0);  // port opened
      // Slot 5 is read between the two events because the second overwrites it: 51 after the port
      // opens, 0 once connected.
      portOpened = table->GetSlot(5);
      ce::SendMessage(dialer, BearerDialer::kRasDialEvent, 8192, 0);  // connected
      connected = table->GetSlot(5);
    }
    // Outside the condition above, so the run is told to end even when the settings or the table
    // are absent.
    SkinManager::Instance()->InvokeAction("MainMenu", "1", nullptr);
  }
  std::atomic<bool> done{false};
  bool made = false;
  bool workerRunning = false;
  // Starting at -1 keeps a slot that was never read apart from a real 0, the value expected once
  // connected.
  int notRegistered = -1;
  int portOpened = -1;
  int connected = -1;

 private:
  ConnectionProgramFactory& factory_;
};

void ConnectionInProgramStep(ce::HWND, ce::UINT, ce::UINT_PTR, ce::DWORD) {
  if (g_connectionSteps != nullptr) g_connectionSteps->Next();
}

TEST(ConnectionInProgramTest, FactoryMadeSettingsDriveTheStatusIcons) {
  ce::TestDeviceRoot root;
  const std::string program = MakeDefaultProgramFolder();
  ASSERT_FALSE(program.empty());
  AppServices::SetCommSettingsFactory(&DeviceCommSettings::Create);
  ConnectionProgramFactory factory;
  ConnectionSteps steps(factory);
  // The callback is a plain function without a context argument for the object, so the local one
  // is published here for the run and withdrawn afterwards.
  g_connectionSteps = &steps;
  const int code = RunProgramInProcess(factory);
  g_connectionSteps = nullptr;
  AppServices::SetCommSettingsFactory(nullptr);

  EXPECT_EQ(code, 0);
  ASSERT_TRUE(steps.done) << "the program's main menu never came up";
  ASSERT_TRUE(steps.made) << "the program's connection settings are the device services' ones";
  EXPECT_TRUE(steps.workerRunning) << "the default skin's text 20081 starts the worker";
  EXPECT_EQ(steps.notRegistered, 73);
  EXPECT_EQ(steps.portOpened, 51);
  EXPECT_EQ(steps.connected, 0);
}

}  // namespace
