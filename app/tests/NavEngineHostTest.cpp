/*
 * Sets up a NavEngineHost over a temporary device root and in-memory settings, then uses the
 * services in the parameter block it fills, mostly by calling them and not just by checking for
 * null. The catalogues are null in a first block and present in a second one filled after the
 * setters ran. The language record and the free memory probe are reached through pointers, so
 * changes made after filling show through the first block.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "render/RoadIconSet.h"
#include "engine/EngineStorage.h"
#include "engine/LockFactory.h"
#include "engine/MapFileList.h"
#include "engine/NavEngineParams.h"
#include "engine/StorageProvider.h"
#include "engine/WorkerFactory.h"
#include "engine/XmlParser.h"
#include "engine/FreeMemoryProbe.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "support/MemorySettings.h"

namespace {

TEST(NavEngineHostTest, FillsAValidParameterBlockOfWorkingServices) {
  // Declared before the host, so it is destroyed after it and the host's directories exist for the
  // host's whole life.
  ce::TestDeviceRoot root;
  ce::CreateDirectory(u"\\Nav", nullptr);
  ce::CreateDirectory(u"\\Nav\\Routing", nullptr);
  ce::AddStorageCard(u"SD");  // no retry wait
  MemorySettings settings;
  NavEngineHost host(&settings, u"\\Nav\\Velomar.reg", u"\\Nav\\");
  ASSERT_TRUE(host.Configure());
  NavEngineParams params;
  host.FillParams(params);
  ASSERT_TRUE(params.Validate());
  // The language record: version 2.0, build 4332, "gb" until the program sets the language.
  EXPECT_STREQ(params.language->GetCode(), "gb");
  EXPECT_EQ(params.language->major, 2);
  EXPECT_EQ(params.language->minor, 0);
  EXPECT_EQ(params.language->build, 4332);
  host.SetLanguageCode("fr");
  EXPECT_STREQ(params.language->GetCode(), "fr");
  EXPECT_EQ(params.onlineService, &host.GetOnlineService());
  // The online source reads its replies through the host's XML parser.
  ASSERT_NE(params.xmlParser, nullptr);
  struct Text : XmlByteSource {
    explicit Text(const char* t) : at(t) {}
    // Stays on the terminator once it is reached, so reading past the end keeps giving 0 and never
    // leaves the string.
    char NextChar() override { return *at != 0 ? *at++ : 0; }
    const char* at;
  };
  Text good("<reply><part/></reply>");
  Text bad("<reply><part></reply>");
  // Parse answers true for an error: the well-formed reply gives false, the one with an unclosed
  // part gives true.
  EXPECT_FALSE(params.xmlParser->Parse(&good, nullptr, nullptr));
  EXPECT_TRUE(params.xmlParser->Parse(&bad, nullptr, nullptr));
  // No catalogues until the program hands them over; then the block carries them.
  EXPECT_EQ(params.roadIcons, nullptr);
  EXPECT_EQ(host.GetRoadIconSet(), nullptr);
  EXPECT_EQ(params.icons, nullptr);
  EXPECT_EQ(params.poiLayers, nullptr);
  EXPECT_EQ(params.ttiLayers, nullptr);
  // Only the addresses count: the host hands the pointers on and the test compares them without
  // looking behind them. Three separate objects make a mix-up of two catalogues visible.
  alignas(16) static char iconsObject, poiObject, ttiObject;
  host.SetIconRegistry(reinterpret_cast<IconRegistry*>(&iconsObject));
  host.SetPoiTypeCatalog(reinterpret_cast<PoiTypeCatalog*>(&poiObject));
  host.SetTtiEventCatalog(reinterpret_cast<TtiEventCatalog*>(&ttiObject));
  struct NoShields : RoadIconSet {
    const RoadIconDef* FindDefinition(int) override { return nullptr; }
  };
  struct Files : MapCatalogues {
    void Load() override {}
    void Clear() override {}
    void ClearIcons() override {}
    RoadIconSet* GetRoadIconSet() override { return &shields; }
    NoShields shields;
  } files;
  host.SetMapCatalogues(&files);
  NavEngineParams withCatalogues;
  host.FillParams(withCatalogues);
  EXPECT_EQ(withCatalogues.icons, reinterpret_cast<IconRegistry*>(&iconsObject));
  EXPECT_EQ(withCatalogues.poiLayers, reinterpret_cast<PoiTypeCatalog*>(&poiObject));
  EXPECT_EQ(withCatalogues.ttiLayers, reinterpret_cast<TtiEventCatalog*>(&ttiObject));
  EXPECT_EQ(withCatalogues.roadIcons, &files.shields);
  EXPECT_EQ(host.GetRoadIconSet(), &files.shields);
  EXPECT_EQ(host.GetIconRegistry(), reinterpret_cast<IconRegistry*>(&iconsObject));
  ce::DeviceConfig device = ce::GetDeviceConfig();
  // Changed after FillParams, so the probe must ask the device at the time of the call to answer
  // 12345678.
  device.availablePhysical = 12345678;
  ce::SetDeviceConfig(device);
  ASSERT_NE(params.freeMemory, nullptr);
  EXPECT_EQ(params.freeMemory->GetFreeMemory(), 12345678u);
  // The device settings are global and would otherwise carry over into later tests.
  ce::ResetDeviceConfig();

  EngineStorage* routing = params.storage->GetStorage(kStorageRouting);
  ASSERT_NE(routing, nullptr);
  EXPECT_TRUE(routing->WriteFile("route.dmp", "x", 1));
  EXPECT_TRUE(routing->WriteValue("RONaviMode", 3));
  // The narrow key arrives as a UTF-16 name, in a section of the routing storage's own, in the
  // settings given to the constructor.
  EXPECT_EQ((settings.numbers[{u"Wendra_Routing", u"RONaviMode"}]), 3u);
  // A storage number the host does not know gives null, not some default storage.
  EXPECT_EQ(params.storage->GetStorage(9), nullptr);
  // With no map files present the list still exists and is merely empty, so a caller gets a count
  // of 0 and not a null list.
  ASSERT_NE(params.storage->GetMapFileList(0, nullptr), nullptr);
  EXPECT_EQ(params.storage->GetMapFileList(0, nullptr)->GetCount(), 0u);

  // The factory hands over ownership; the unique_ptr deletes the lock.
  std::unique_ptr<Lockable> lock(params.lockFactory->CreateLock());
  ASSERT_NE(lock, nullptr);
  lock->Lock();
  lock->Unlock();

  class OneShot : public WorkerTask {
   public:
    // Returning false says there is no more work, so the worker must not call again at once; the
    // exact count of 1 below checks that.
    bool Step() override {
      ++steps;
      return false;
    }
    std::atomic<int> steps{0};
  } task;
  std::unique_ptr<WorkerHandle> worker(params.workerFactory->CreateWorker(&task));
  ASSERT_TRUE(worker->Start());
  // Waits in steps of a millisecond with a limit, so a worker that never runs fails the test and
  // does not hang it.
  for (int i = 0; i < 60000 && task.steps == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(task.steps, 1);
  worker->Stop();
}

}  // namespace
