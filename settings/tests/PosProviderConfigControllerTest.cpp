/*
 * Checks how the controller pauses, switches, configures and resumes position equipment while
 * settings screens attach and leave. AddEntry builds equipment around scripted discovery and
 * provider doubles and registers it with the owner; Running stores an id and starts its device;
 * Make hands the controller the owner's positions and equipment and a state listener. A test then
 * attaches recording forms, lets a double report a find or an answer, and reads the counters and
 * codes left behind. Entries must be added and the device started before the first attach, because
 * attaching loads the descriptor and stops the device.
 */
#include "settings/PosProviderConfigController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "app/tests/support/MemorySettings.h"
#include "devices/position/PosEquipment.h"
#include "devices/tests/support/EquipmentOwner.h"
#include "settings/PosProviderControl.h"
#include "settings/tests/support/PosEquipmentDoubles.h"

namespace {

class RecordingForm : public PosProviderRefresh {
 public:
  void Refresh(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

class RecordingStateListener : public ProviderStateListener {
 public:
  void OnProviderStateChanged(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

class CountingPositions : public PositionListener {
 public:
  void OnPosition(const PositionRecord&) override { ++records; }
  int records = 0;
};

// The equipment owns the discovery and the provider; these raw pointers stay valid while owned_
// holds the equipment. The device is a value, so the entry itself owns it.
struct PosProviderConfigControllerEntry {
  PosEquipment* equipment;
  ScriptedDiscovery* discovery;
  ScriptedProvider* provider;
  CountingDevice device;
};

class PosProviderConfigControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_.settings = &settings_;
    owner_.positions.AddListener(&records_);
  }
  void TearDown() override { owner_.positions.RemoveListener(&records_); }

  // PosProviderConfigControllerEntry n uses device 100 + n; named entries get text 7370 + n.
  PosProviderConfigControllerEntry& AddEntry(std::int32_t id, const char* name) {
    auto discovery = std::make_unique<ScriptedDiscovery>();
    auto provider = std::make_unique<ScriptedProvider>();
    // A std::map keeps its elements in place, so this reference, the device address given to the
    // owner and references a test already holds survive further AddEntry calls.
    PosProviderConfigControllerEntry& entry = entries_[id];
    entry.discovery = discovery.get();
    entry.provider = provider.get();
    owned_.push_back(std::make_unique<PosEquipment>(id, -1, 100 + id, std::move(discovery), std::move(provider)));
    entry.equipment = owned_.back().get();
    entry.equipment->SetOwner(&owner_);
    owner_.equipment.Add(id, static_cast<EquipmentEntry*>(entry.equipment));
    owner_.devices.Add(100 + id, static_cast<PositionDevice*>(&entry.device));
    // A null name leaves the text missing, while "" stores an empty one; the first test uses both.
    if (name != nullptr) owner_.texts[PosProviderConfigController::kFirstNameText + id] = name;
    return entry;
  }

  // PosProviderConfigControllerEntry `id` is the persisted choice and its device runs.
  void Running(std::int32_t id) {
    // The id must come from an earlier AddEntry: entries_[id] would otherwise create a blank entry
    // whose device the owner doesn't know. This start makes the device's counter 1, so a later 2
    // means that the controller resumed it.
    settings_.numbers[{u"PosEquipmentConfig", u"PosEquipment"}] = static_cast<std::uint32_t>(id);
    owner_.positions.SetDevice(&entries_[id].device, nullptr);
    owner_.positions.StartDevice();
  }

  void Make() { controller_.Configure(&owner_.positions, &owner_.equipment, &state_); }

  // The hardware screen opens while entry `id` runs.
  void OpenHardwareScreen(std::int32_t running) {
    Running(running);
    Make();
    controller_.AttachForm(&hardware_);
  }

  std::vector<std::int32_t> ListedIds() {
    std::vector<std::int32_t> ids;
    for (PosEquipment* entry : controller_.GetListedEntries()) ids.push_back(entry->GetEquipmentId());
    return ids;
  }

  MemorySettings settings_;
  CountingPositions records_;
  // The devices outlive the owner's position manager, which stops its device when it goes.
  std::map<std::int32_t, PosProviderConfigControllerEntry> entries_;
  TestEquipmentOwner owner_;
  std::vector<std::unique_ptr<PosEquipment>> owned_;
  RecordingStateListener state_;
  RecordingForm hardware_;
  RecordingForm discover_;
  // Declared last and therefore destroyed first, while the forms, the listener and the equipment
  // it was given still exist.
  PosProviderConfigController controller_;
};

TEST_F(PosProviderConfigControllerTest, EntriesWithoutNameTextAreNeitherListedNorSelectable) {
  AddEntry(0, "Bluetooth");
  AddEntry(1, "");
  AddEntry(2, nullptr);
  AddEntry(3, "COM port");
  Make();
  controller_.AttachForm(&hardware_);
  // SelectProvider takes a position in this list, not an equipment id: position 0 is id 3 and
  // position 1 is id 0.
  EXPECT_EQ(ListedIds(), (std::vector<std::int32_t>{3, 0}));

  // With two entries listed, 2 is one past the end and -1 lies before the start; both leave the
  // selection at -1.
  controller_.SelectProvider(2);
  controller_.SelectProvider(-1);
  EXPECT_EQ(controller_.GetSelectedId(), -1);
  for (std::int32_t id : {1, 2}) EXPECT_EQ(entries_[id].provider->selects, 0) << id;

  controller_.SelectProvider(1);
  EXPECT_EQ(controller_.GetSelectedId(), 0);
  const std::pair<std::u16string, std::u16string> selection{u"PosEquipmentConfig", u"PosEquipment"};
  EXPECT_EQ(settings_.numbers[selection], 0u);
  EXPECT_EQ(entries_[0].provider->selects, 1);
  EXPECT_EQ(entries_[0].provider->configures, 1);
  EXPECT_EQ(controller_.GetState(), PosProviderConfigController::kIdle);
}

TEST_F(PosProviderConfigControllerTest, SelectingTheSelectedEntryDoesNothing) {
  AddEntry(0, "Bluetooth");
  AddEntry(3, "COM port");
  OpenHardwareScreen(3);
  hardware_.codes.clear();
  controller_.SelectProvider(0);
  EXPECT_EQ(entries_[3].provider->selects, 0);
  EXPECT_EQ(entries_[3].provider->configures, 0);
  EXPECT_TRUE(hardware_.codes.empty());
}

TEST_F(PosProviderConfigControllerTest, MovingBetweenTheScreensKeepsTheDevicePaused) {
  PosProviderConfigControllerEntry& com = AddEntry(3, "COM port");
  OpenHardwareScreen(3);
  EXPECT_EQ(com.device.stops, 1);
  EXPECT_TRUE(controller_.IsPaused());
  // 14 -> 26 -> 14: the settings unit marks each switch before it destroys and creates the areas.
  for (RecordingForm* next : {&discover_, &hardware_}) {
    // The mark has to be set again for each switch. It makes the following detach keep the pause;
    // the detach after the loop has no mark and restarts the device.
    controller_.SetSwitchPending();
    controller_.AttachForm(nullptr);
    controller_.AttachForm(next);
    EXPECT_EQ(com.device.starts, 1);
    EXPECT_EQ(com.device.stops, 1);
  }
  controller_.AttachForm(nullptr);
  EXPECT_EQ(com.device.starts, 2);
  EXPECT_FALSE(controller_.IsPaused());
}

TEST_F(PosProviderConfigControllerTest, LeavingDuringADiscoveryResumesWhenItEnds) {
  PosProviderConfigControllerEntry& com = AddEntry(3, "COM port");
  OpenHardwareScreen(3);
  controller_.SetSwitchPending();
  controller_.AttachForm(nullptr);
  controller_.AttachForm(&discover_);
  controller_.StartDiscovery();
  EXPECT_EQ(com.discovery->discovers, 1);

  // With false the search goes on after this find. By now the attached form has received 0 and 2,
  // the state listener nothing.
  com.discovery->Find({7461, String("COM4:"), String("38400")}, false);
  EXPECT_EQ(discover_.codes, (std::vector<int>{0, 2}));
  EXPECT_TRUE(state_.codes.empty());

  // A detach without a mark would resume the device at once, but the running search holds the
  // resume back until the find flagged true ends it.
  controller_.AttachForm(nullptr);
  EXPECT_EQ(com.device.starts, 1) << "still discovering";
  com.discovery->Find({7462, String("COM5:"), String("38400")}, true);
  EXPECT_EQ(state_.codes, (std::vector<int>{PosProviderConfigController::kDiscoveryDone}));
  EXPECT_EQ(com.discovery->stops, 1);
  EXPECT_EQ(com.device.starts, 2);
  EXPECT_EQ(controller_.GetState(), PosProviderConfigController::kIdle);
}

TEST_F(PosProviderConfigControllerTest, LeavingDuringAConfigurationResumesWhenItIsDone) {
  PosProviderConfigControllerEntry& com = AddEntry(3, "COM port");
  OpenHardwareScreen(3);
  controller_.StartDiscovery();
  com.discovery->Find({7461, String("COM4:"), String("38400")}, true);
  // The provider keeps the listener in pending instead of answering at once, which holds the
  // controller in kConfiguring while the form leaves. The resume then waits for kConfiguredCode.
  com.provider->answerLater = true;
  ASSERT_TRUE(controller_.SelectDiscovered(0));
  EXPECT_EQ(controller_.GetState(), PosProviderConfigController::kConfiguring);
  controller_.AttachForm(nullptr);
  EXPECT_EQ(com.device.starts, 1);
  ASSERT_NE(com.provider->pending, nullptr);
  com.provider->pending->OnListChanged(PosProvider::kConfiguredCode);
  EXPECT_EQ(com.device.starts, 2);
  EXPECT_EQ(controller_.GetDescriptor().id, 7461);
}

TEST_F(PosProviderConfigControllerTest, RefusedConfigurationRestoresThePersistedDescriptor) {
  PosProviderConfigControllerEntry& com = AddEntry(3, "COM port");
  // Set before the screen opens because the first attach loads it; 7460 is then what a refused
  // choice has to fall back to.
  com.equipment->GetPersisted() = PosEquipmentDescriptor(7460, String("COM3:"), String("4800"));
  OpenHardwareScreen(3);
  EXPECT_EQ(controller_.GetDescriptor().id, 7460) << "loaded on the first attach";
  controller_.StartDiscovery();
  com.discovery->Find({7461, String("COM4:"), String("38400")}, true);
  com.provider->refuse = true;
  // True tells that the index was valid, not that the provider agreed: the refusal shows in the
  // descriptor, which is 7460 again and not 7461.
  EXPECT_TRUE(controller_.SelectDiscovered(0));
  EXPECT_EQ(controller_.GetDescriptor().id, 7460);
  EXPECT_EQ(controller_.GetState(), PosProviderConfigController::kIdle);

  EXPECT_FALSE(controller_.SelectDiscovered(1));
  EXPECT_FALSE(controller_.SelectDiscovered(-1));
  EXPECT_EQ(controller_.GetDescriptor().id, 7460);
}

TEST_F(PosProviderConfigControllerTest, ChoosingAnotherEntryStopsTheDiscoveryThatRuns) {
  PosProviderConfigControllerEntry& bluetooth = AddEntry(0, "Bluetooth");
  PosProviderConfigControllerEntry& com = AddEntry(3, "COM port");
  OpenHardwareScreen(0);
  controller_.StartDiscovery();
  controller_.SelectProvider(0);  // the COM port, listed first
  EXPECT_EQ(bluetooth.discovery->stops, 1);
  EXPECT_EQ(com.discovery->stops, 0);
  // The abandoned discovery reports no more.
  hardware_.codes.clear();
  bluetooth.discovery->Find({1, String("GPS\\00:11"), String()}, true);
  EXPECT_TRUE(hardware_.codes.empty());
  EXPECT_TRUE(state_.codes.empty());
}

TEST_F(PosProviderConfigControllerTest, OnlyTheNewDeviceDeliversAfterTheResume) {
  PosProviderConfigControllerEntry& bluetooth = AddEntry(0, "Bluetooth");
  PosProviderConfigControllerEntry& com = AddEntry(3, "COM port");
  OpenHardwareScreen(0);
  controller_.SelectProvider(0);
  controller_.AttachForm(nullptr);

  // Both counters are 1 for different reasons: Running started the Bluetooth device before the
  // screen opened, and the resume on leaving started the COM device.
  EXPECT_EQ(bluetooth.device.starts, 1);
  EXPECT_EQ(com.device.starts, 1);
  bluetooth.device.Emit();
  EXPECT_EQ(records_.records, 0);
  com.device.Emit();
  EXPECT_EQ(records_.records, 1);
}

}  // namespace
