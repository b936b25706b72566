// The program's host creating, starting and ending the real engine.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/MapCatalogues.h"
#include "app/NavEngineHost.h"
#include "navengine/NavEngine.h"
#include "guidance/notices/SpeedWarningRule.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "render/RoadIconSet.h"
#include "support/EngineOnHost.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

TEST(NavEngineHostSpeedWarningTest, StoredIndexGivesTheEnginesWarning) {
  struct Case {
    std::uint32_t speedLimit;
    int unitMode;
    bool enabled;
    std::int32_t tolerance;
    std::int32_t unit;
  };
  const Case cases[] = {
      {0, 0, false, 65535, 1}, {1, 0, false, 65535, 1}, {0, 1, false, 65535, 2}, {1, 1, false, 65535, 2},
      {2, 0, true, 5, 1},      {4, 0, true, 15, 1},     {4, 2, true, 15, 1},     {4, 1, true, 9, 2},
      {2, 1, true, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "SpeedLimit " << c.speedLimit << " unit mode " << c.unitMode);
    const NavEngineHost::SpeedWarning w = NavEngineHost::SpeedWarningFor(c.speedLimit, c.unitMode);
    EXPECT_EQ(w.enabled, c.enabled);
    EXPECT_EQ(w.tolerance, c.tolerance);
    EXPECT_EQ(w.unit, c.unit);
  }
}

class NavEngineHostLifecycleTest : public testing::Test {
 protected:
  NavEngineHostLifecycleTest() {
    ce::CreateDirectory(u"\\Nav", nullptr);
    ce::CreateDirectory(u"\\Nav\\MapRegions", nullptr);
    ce::AddStorageCard(u"SD");  // no wait for a card
  }

  ce::TestDeviceRoot root;
  LockedSettings settings;
};

TEST_F(NavEngineHostLifecycleTest, CreateStartStopWireAndUnwireBothFeeds) {
  settings.WriteDword(u"CommonSettings", u"SpeedLimit", 4);
  NavEngineHost host(&settings, u"\\Nav\\Velomar.reg", u"\\Nav\\");
  host.Stop();  // nothing to end yet
  ASSERT_TRUE(host.Create());
  NavEngine* engine = host.GetEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(host.GetPositionFeed().GetTarget(), engine->GetPositionDispatcher());
  EXPECT_EQ(host.GetTmcInputAdapter().GetTarget(), nullptr);

  host.Start(true, 1);
  EXPECT_EQ(host.GetTmcInputAdapter().GetTarget(), engine->GetTmcInput());
  SpeedWarningRule* rule = engine->GetSpeedWarningRule();
  ASSERT_NE(rule, nullptr);
  EXPECT_TRUE(rule->IsEnabled());

  host.Stop();
  EXPECT_EQ(host.GetEngine(), nullptr);
  EXPECT_EQ(host.GetPositionFeed().GetTarget(), nullptr);
  EXPECT_EQ(host.GetTmcInputAdapter().GetTarget(), nullptr);
  host.Stop();  // a second Stop finds nothing
}

// The map catalogues are read at every start and emptied at every stop, only once the engine has
// ended: its map renderers read the road number shields until then.
TEST_F(NavEngineHostLifecycleTest, MapCataloguesLoadAtStartAndEmptyOnceTheEngineEnded) {
  struct NoShields : RoadIconSet {
    const RoadIconDef* FindDefinition(int) override { return nullptr; }
  };
  // Outlives the host, as the program's catalogues do.
  struct Catalogues : MapCatalogues {
    void Load() override { log.push_back(host->GetEngine() != nullptr ? "load, engine made" : "load, no engine"); }
    void Clear() override { log.push_back(host->GetEngine() != nullptr ? "clear, engine running" : "clear, engine ended"); }
    void ClearIcons() override { log.push_back("clear icons"); }
    RoadIconSet* GetRoadIconSet() override { return &shields; }
    NavEngineHost* host = nullptr;
    NoShields shields;
    std::vector<std::string> log;
  } catalogues;
  NavEngineHost host(&settings, u"\\Nav\\Velomar.reg", u"\\Nav\\");
  catalogues.host = &host;
  host.SetMapCatalogues(&catalogues);
  EXPECT_EQ(host.GetRoadIconSet(), &catalogues.shields);
  ASSERT_TRUE(host.Create());
  EXPECT_TRUE(catalogues.log.empty()) << "nothing is read before the start";
  host.Start(false, 0);
  host.Stop();
  EXPECT_EQ(catalogues.log, (std::vector<std::string>{"load, engine made", "clear, engine ended"}));
}

TEST_F(NavEngineHostLifecycleTest, SpeedLimitOffTurnsTheWarningOff) {
  settings.WriteDword(u"CommonSettings", u"SpeedLimit", 1);
  NavEngineHost host(&settings, u"\\Nav\\Velomar.reg", u"\\Nav\\");
  ASSERT_TRUE(host.Create());
  host.Start(false, 0);
  ASSERT_NE(host.GetEngine()->GetSpeedWarningRule(), nullptr);
  EXPECT_FALSE(host.GetEngine()->GetSpeedWarningRule()->IsEnabled());
}

// Fixes and TMC data keep arriving on their threads while the engine ends: none may reach it once
// it is being destroyed (a use after free under the sanitizers).
TEST_F(NavEngineHostLifecycleTest, FeedsThatKeepArrivingDuringStopNeverReachADestroyedEngine) {
  for (int round = 0; round < 3; ++round) {
    NavEngineHost host(&settings, u"\\Nav\\Velomar.reg", u"\\Nav\\");
    ASSERT_TRUE(host.Create());
    host.Start(true, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> fixes{0};
    std::vector<std::thread> devices;
    for (int i = 0; i < 2; ++i) {
      devices.emplace_back([&] {
        PositionRecord record;
        record.fixStatus = 2;
        record.latitude = 53.557;
        record.latitudeValid = 1;
        record.longitude = 13.261;
        record.longitudeValid = 1;
        record.speed = 30;
        record.speedValid = 1;
        while (!stop) {
          host.GetPositionFeed().OnPosition(record);
          ++fixes;
        }
      });
    }
    devices.emplace_back([&] {
      TmcInputAdapter& tmc = host.GetTmcInputAdapter();
      for (std::uint32_t value = 0; !stop; ++value) {
        // Real records: the engine's source files or drops them, the adapter without an engine
        // deletes them; none may leak or reach a destroyed engine.
        TmcRecordList records;
        for (int i = 0; i < 3; ++i) {
          auto* record = new TmcMessageRecord;
          record->ltc = 13;
          record->ltn = 63;
          record->loc = static_cast<std::uint16_t>(value + i);
          record->serviceLevel = 4;
          record->events.Add(TmcEventEntry{101, 2, 0, -1, 0});
          records.push_back(record);
        }
        records.push_back(nullptr);
        tmc.OnData(&records);
        tmc.OnEvent(value & 7);
        tmc.OnEventWithParam(value & 7, value);
      }
    });
    while (fixes < 50) std::this_thread::yield();
    host.Stop();
    EXPECT_EQ(host.GetEngine(), nullptr);
    stop = true;
    for (std::thread& t : devices) t.join();
  }
}

}  // namespace
