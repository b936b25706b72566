// The whole program in this process for destination input runs: a component factory that keeps
// the HMI and position components, the destination controller once the program's screens are up,
// and a device of one screen size with the default program folder and a compiled map.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/HmiComponentImpl.h"
#include "app/screen/IScreenManager.h"
#include "destination/controller/DestinationSC.h"
#include "foundation/DeviceEnvironment.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "skin/SkinResourcePath.h"
#include "support/CompiledExtract.h"
#include "support/InProcessProgram.h"
#include "support/SteppingProgram.h"

class DestinationRunFactory : public ProgramComponentFactory {
 public:
  NavigationComponent* CreateNavigation() override { return navigation = ProgramComponentFactory::CreateNavigation(); }
  PositionComponent* CreatePosition() override { return position = new SteppingPositionComponent(RunProgramStep); }
  HmiComponent* CreateHmi() override { return hmi = static_cast<HmiComponentImpl*>(ProgramComponentFactory::CreateHmi()); }

  // The destination controller (object 1) once a screen is shown; null before.
  DestinationSC* Controller() const {
    HmiComponentImpl* made = hmi;
    IScreenManager* screens = made != nullptr ? made->GetSkinHost().GetScreenManager() : nullptr;
    if (screens == nullptr || screens->GetCurrentScreen() == nullptr) return nullptr;
    return dynamic_cast<DestinationSC*>(static_cast<IFunctionUnit*>(screens->GetObjectById(1)));
  }

  std::atomic<NavigationComponent*> navigation{nullptr};
  std::atomic<DevicePositionComponent*> position{nullptr};
  std::atomic<HmiComponentImpl*> hmi{nullptr};
};

// The test's device at the size, with the default program folder and the map in its MapRegions
// folder; the caller holds the device root. Fatal failures when the skin generator fails.
inline void PrepareDestinationDevice(int width, int height, const std::vector<std::uint8_t>& map) {
  ce::DeviceConfig device;
  device.screenWidth = width;
  device.screenHeight = height;
  device.workArea = {0, 0, width, height};
  ce::SetDeviceConfig(device);
  ResetPlatformCaches();
  ResetSkinFileSearch();
  ASSERT_FALSE(MakeDefaultProgramFolder().empty()) << "the skin generator failed";
  std::ofstream(ce::MapDevicePath(u"\\Storage\\Velomar\\MapRegions\\neubrandenburg.psf"), std::ios::binary)
      .write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
}

// Back to the default device after the run.
inline void ResetDestinationDevice() {
  ce::ResetDeviceConfig();
  ResetPlatformCaches();
  ResetSkinFileSearch();
}

// One screen size of a run made at every size; test names "480_272" for "480x272".
struct DestinationScreenSize {
  const char* name;
  int width, height;
};
inline std::string DestinationSizeName(const ::testing::TestParamInfo<DestinationScreenSize>& info) {
  return std::string(info.param.name).replace(3, 1, "_");
}

// Runs at several screen sizes on the Neubrandenburg map, compiled once for the suite.
class DestinationSizesTest : public ::testing::TestWithParam<DestinationScreenSize> {
 protected:
  static void SetUpTestSuite() { map_ = new CompiledExtract(CompileExtract("neubrandenburg-2016.osm.bz2")); }
  static void TearDownTestSuite() {
    delete map_;
    map_ = nullptr;
  }
  static inline CompiledExtract* map_ = nullptr;
};
