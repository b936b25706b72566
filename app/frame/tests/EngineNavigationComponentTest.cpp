// The program's navigation component running the real engine through its host.
#include <gtest/gtest.h>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/StandInComponents.h"
#include "navengine/NavEngine.h"
#include "foundation/TimerManager.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"

namespace {

TEST(EngineNavigationComponentTest, CreatesStartsAndEndsTheEngine) {
  ce::TestDeviceRoot root;
  ce::AddStorageCard(u"SD");  // no wait for a card
  NavAppObject application;
  StandInComponentFactory factory;
  AppCore core(factory);
  EngineNavigationComponent navigation;
  EXPECT_FALSE(navigation.Start(core)) << "started before Create";
  navigation.Destroy(core);  // before Create: nothing to end

  ASSERT_TRUE(navigation.Create(core));
  NavEngineHost* host = navigation.GetEngineHost();
  ASSERT_NE(host, nullptr);
  NavEngine* engine = host->GetEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(host->GetPositionFeed().GetTarget(), engine->GetPositionDispatcher());
  EXPECT_TRUE(navigation.Start(core));
  EXPECT_NE(navigation.GetStatusTable(), nullptr);

  navigation.Destroy(core);
  EXPECT_EQ(host->GetEngine(), nullptr);
  EXPECT_EQ(host->GetPositionFeed().GetTarget(), nullptr);
  EXPECT_EQ(host->GetTmcInputAdapter().GetTarget(), nullptr);
  navigation.Destroy(core);  // twice is harmless
  TimerManager::DestroyInstance();
}

}  // namespace
