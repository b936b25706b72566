// A skin host on this thread with the guidance elements' data sources registered with its
// element factory, a navigation engine whose guidance snapshot the test writer fills on a thread
// of its own, and a fixed unit manager for the distance texts.
#pragma once

#include <functional>
#include <memory>

#include "app/frame/NavAppObject.h"
#include "app/frame/UnitManager.h"
#include "app/screen/AppElementFactory.h"
#include "app/screen/tests/support/FakeEngine.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/ElementDataSources.h"
#include "support/SnapshotWriter.h"

// The fixture's forms: a distance box with the signpost colours, one with its own colours and
// square corners, and a form with nothing of the data sources.
inline const char kGuidanceForms[] = R"(Fonts { 0 : "Tahoma,16,700"; }
Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  Guidance
  {
    coordinates : 0,40,320,160;
    bgcolor : 40,40,40; bgmode : opaque;
    Distance
    {
      class : ManouevreDistanceElement; id : 1; coordinates : 20,20,120,48;
      border : 3; borderrounds : 8; bordercolor : 255,0,255; bgcolor : 0,255,255; textcolor : 255,0,0;
      halign : center; valign : center;
    }
  }
  Plain { coordinates : 0,40,320,160; Label { class : skintext; id : 2; text : plain; } }
}
)";

class GuidanceFormFixture : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    // The program's application object in place of the plain one: it carries the unit manager.
    app_.reset();
    auto* application = new NavAppObject;
    app_.reset(application);
    skin_ = GetSkinManager();
    ASSERT_NE(skin_, nullptr);
    application->SetUnitManager(&units_);
    engine_.guidance = &info_;
  }

  // The host over the fixture forms, its element factory bound to the engine first, as the
  // screen component binds it before the skin host builds forms.
  // Other forms, and the makers of other element classes, can be given.
  SkinHost& MakeGuidanceHost(const char* forms = kGuidanceForms,
                             const std::function<void(AppElementFactory&)>& moreMakers = {}) {
    WriteSkin(kAreaTexts, forms);
    host_ = std::make_unique<SkinHost>(&settings_);
    sources_.Register(host_->GetAppElementFactory());
    if (moreMakers) moreMakers(host_->GetAppElementFactory());
    host_->GetAppElementFactory().SetNavigationSource(&engine_);
    EXPECT_TRUE(host_->Init());
    return *host_;
  }

  UnitManager units_{settings_, [](int) -> const char* { return nullptr; }};
  GuidanceInfo info_;
  SnapshotWriter writer_{info_};
  FakeEngine engine_;
  ElementDataSources sources_;
};
