// The program's navigation component running the real engine through its host.
#include <gtest/gtest.h>

#include "app/NavEngineHost.h"
#include "app/frame/AppCore.h"
#include "app/frame/EngineNavigationComponent.h"
#include "app/frame/NavAppObject.h"
#include "app/frame/StandInComponents.h"
#include "navengine/NavEngine.h"
#include "foundation/TimerManager.h"
#include "platform/Device.h"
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
  // This pointer is used again after Destroy, so the host has to outlive the engine it holds: the
  // component ends the engine and leaves the host in place, answering null for it.
  NavEngineHost* host = navigation.GetEngineHost();
  ASSERT_NE(host, nullptr);
  NavEngine* engine = host->GetEngine();
  ASSERT_NE(engine, nullptr);
  // The feed must already point at the dispatcher of the engine just created, before Start is
  // called.
  EXPECT_EQ(host->GetPositionFeed().GetTarget(), engine->GetPositionDispatcher());
  EXPECT_TRUE(navigation.Start(core));
  EXPECT_NE(navigation.GetStatusTable(), nullptr);

  // Ending the engine also has to clear the targets of the position feed and the TMC adapter,
  // because a pointer left there would refer to an object that is gone.
  navigation.Destroy(core);
  EXPECT_EQ(host->GetEngine(), nullptr);
  EXPECT_EQ(host->GetPositionFeed().GetTarget(), nullptr);
  EXPECT_EQ(host->GetTmcInputAdapter().GetTarget(), nullptr);
  navigation.Destroy(core);  // twice is harmless
  TimerManager::DestroyInstance();
}

// The engine's language record: version 2.0, build 4332, and the device's user-interface language
// (its folder code), "gb" for a language without one.
TEST(EngineNavigationComponentTest, TheEngineSpeaksTheDeviceLanguage) {
  struct Case {
    std::uint16_t languageId;
    const char* code;
  };
  // French, German and US English each have a folder code of their own. 0x0809, British English,
  // expects "gb" directly, while 0x0411, Japanese, reaches the same code as the fallback.
  const Case cases[] = {{0x040C, "fr"}, {0x0407, "de"}, {0x0409, "us"}, {0x0809, "gb"}, {0x0411, "gb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ce::TestDeviceRoot root;
    ce::AddStorageCard(u"SD");
    // Copying the current configuration changes the language alone, and it is in place before the
    // component is created.
    ce::DeviceConfig config = ce::GetDeviceConfig();
    config.uiLanguage = c.languageId;
    ce::SetDeviceConfig(config);
    NavAppObject application;
    StandInComponentFactory factory;
    AppCore core(factory);
    EngineNavigationComponent navigation;
    ASSERT_TRUE(navigation.Create(core));
    const LanguageInfo& language = navigation.GetEngineHost()->GetLanguage();
    EXPECT_STREQ(language.GetCode(), c.code);
    EXPECT_EQ(language.major, 2);
    EXPECT_EQ(language.minor, 0);
    EXPECT_EQ(language.build, 4332);
    navigation.Destroy(core);
    // The next round then copies the default configuration instead of the one this round changed.
    ce::ResetDeviceConfig();
  }
  TimerManager::DestroyInstance();
}

}  // namespace
