// The program's element factory on the skin host: the toolkit's extended classes (the edit field
// among them) come first and keep their names, the program's element and container classes come
// from the makers registered by name (without regard to case), and a hard key named as the edit
// field's focus key moves the focus to the program's element, which shows the focus frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screen/AppElementFactory.h"
#include "platform/Screen.h"
#include "platform/Windows.h"
#include "skin/FocusRenderer.h"
#include "skin/SkinButton.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEditField.h"
#include "skin/SkinForm.h"
#include "support/FakeEngine.h"
#include "support/SkinHostFixture.h"

namespace {

constexpr char kEntryForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  Entry
  {
    coordinates : 0,40,320,160;
    Name { class : skineditfield; id : 1; coordinates : 10,10,150,24; kfocusnext : hk1; }
    Gauge { class : PROGRAMGAUGE; id : 2; coordinates : 10,50,60,24; text : "Gauge"; }
    Plain { class : skinbutton; id : 3; coordinates : 10,90,60,24; text : "Plain"; }
    Panel { class : programpanel; id : 4; coordinates : 200,10,100,60; }
    Quiet { class : programgauge; id : 5; coordinates : 200,90,60,24; nofocusrenderer : yes; }
  }
  Broken { Unknown { class : nosuchclass; id : 6; coordinates : 200,130,60,24; } }
  Panelled { class : ProgramPanel; coordinates : 0,40,320,160; Label { class : skintext; id : 7; text : inside; } }
}
)";

// An element class and a container class of the program.
class ProgramGauge : public SkinButton {
 public:
  explicit ProgramGauge(SkinNode* node) : SkinButton(node, true) {}
};

class ProgramPanel : public SkinContainer {
 public:
  explicit ProgramPanel(SkinNode* node) : SkinContainer(node) {}
};

class AppElementFactoryTest : public SkinHostFixture {
 protected:
  SkinHost& MakeEntryHost() {
    WriteSkin(kAreaTexts, kEntryForms);
    host_ = std::make_unique<SkinHost>(&settings_);
    AppElementFactory& elements = host_->GetAppElementFactory();
    EXPECT_TRUE(elements.AddElementMaker("ProgramGauge", [this](SkinNode* node, AppElementFactory& factory) {
      asked_.push_back("gauge");
      factory_ = &factory;
      return new ProgramGauge(node);
    }));
    EXPECT_TRUE(elements.AddContainerMaker("ProgramPanel", [this](SkinNode* node, AppElementFactory&) {
      asked_.push_back("panel");
      return new ProgramPanel(node);
    }));
    // A toolkit class cannot be replaced: this maker is never asked.
    EXPECT_TRUE(elements.AddElementMaker("SkinButton", [this](SkinNode*, AppElementFactory&) -> SkinElement* {
      asked_.push_back("skin button");
      return nullptr;
    }));
    EXPECT_TRUE(elements.AddContainerMaker("SkinEditField", [this](SkinNode*, AppElementFactory&) -> SkinContainer* {
      asked_.push_back("edit field container");
      return nullptr;
    }));
    EXPECT_FALSE(elements.AddElementMaker("", [](SkinNode*, AppElementFactory&) -> SkinElement* { return nullptr; }));
    EXPECT_FALSE(elements.AddElementMaker("Empty", AppElementFactory::ElementMaker()));
    EXPECT_TRUE(host_->Init());
    return *host_;
  }

  std::vector<std::string> asked_;
  AppElementFactory* factory_ = nullptr;
};

TEST_F(AppElementFactoryTest, TheToolkitsClassesComeFirstThenTheProgramsByName) {
  SkinHost& host = MakeEntryHost();
  ASSERT_TRUE(host.OpenForm("Entry", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_NE(dynamic_cast<SkinEditField*>(host.FindElement("Entry", 1)), nullptr) << "the extended factory's class";
  EXPECT_NE(dynamic_cast<ProgramGauge*>(host.FindElement("Entry", 2)), nullptr);
  SkinElement* plain = host.FindElement("Entry", 3);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<ProgramGauge*>(plain), nullptr);
  EXPECT_NE(dynamic_cast<ProgramPanel*>(host.FindElement("Entry", 4)), nullptr);
  EXPECT_EQ(asked_, (std::vector<std::string>{"gauge", "panel", "gauge"}));
  EXPECT_EQ(factory_, &host.GetAppElementFactory());

  // Every element gets the focus frame unless its node refuses it, the program's as well.
  for (int id : {1, 2, 3, 4}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(host.FindElement("Entry", id)->GetFocusRenderer(), &PlatformFocusFrameRenderer::Instance());
  }
  EXPECT_EQ(host.FindElement("Entry", 5)->GetFocusRenderer(), nullptr);

  // A class no one makes fails its form.
  EXPECT_FALSE(host.OpenForm("Broken", nullptr, nullptr, nullptr, nullptr, nullptr, 0));

  // A form's own class is a container class of the program.
  asked_.clear();
  ASSERT_TRUE(host.OpenForm("Panelled", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(asked_, std::vector<std::string>{"panel"});
  SkinElement* inside = host.FindElement("Panelled", 7);
  ASSERT_NE(inside, nullptr);
  EXPECT_NE(dynamic_cast<ProgramPanel*>(inside->GetParent()), nullptr);
}

TEST_F(AppElementFactoryTest, AHardKeyMovesTheFocusFromTheEditFieldToTheProgramsElementWithItsFrame) {
  SkinHost& host = MakeEntryHost();
  ASSERT_TRUE(host.OpenForm("Entry", nullptr, nullptr, nullptr, nullptr, nullptr, 0));
  auto* field = dynamic_cast<SkinEditField*>(host.FindElement("Entry", 1));
  SkinElement* gauge = host.FindElement("Entry", 2);
  ASSERT_NE(field, nullptr);
  ASSERT_NE(gauge, nullptr);
  field->SetFocus();
  ce::RunUntilIdle();
  ASSERT_TRUE(field->HasFocus());
  const std::vector<ce::COLORREF> before = ce::screen::Compose();

  // The field's control has the keyboard; the hard key "hk1" is its focus-next key.
  const ce::HWND control = field->GetForm() ? field->GetForm()->GetWindow() : nullptr;
  ASSERT_NE(control, nullptr);
  ce::SendMessage(control, ce::WM_KEYDOWN, 0xC1, 0);
  ce::RunUntilIdle();
  ce::SendMessage(control, ce::WM_KEYUP, 0xC1, 0);
  ce::RunUntilIdle();
  EXPECT_TRUE(gauge->HasFocus());
  const std::vector<ce::COLORREF> after = ce::screen::Compose();
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i] ? 1 : 0;
  EXPECT_GT(changed, 0) << "no focus frame was drawn";
}

TEST(AppElementFactoryNavigationTest, EveryNavigationSourceReachesTheListenersInOrder) {
  AppElementFactory elements;
  std::vector<std::string> told;
  FakeEngine engine;
  auto name = [&](NavEngineApi* source) { return source == &engine ? std::string("engine") : std::string("null"); };
  EXPECT_TRUE(elements.AddNavigationSourceListener([&](NavEngineApi* source) { told.push_back("a " + name(source)); }));
  EXPECT_TRUE(elements.AddNavigationSourceListener([&](NavEngineApi* source) { told.push_back("b " + name(source)); }));
  EXPECT_FALSE(elements.AddNavigationSourceListener(AppElementFactory::NavigationSourceListener()));
  elements.SetNavigationSource(&engine);
  EXPECT_EQ(elements.GetNavigationSource(), &engine);
  elements.SetNavigationSource(nullptr);
  EXPECT_EQ(elements.GetNavigationSource(), nullptr);
  EXPECT_EQ(told, (std::vector<std::string>{"a engine", "b engine", "a null", "b null"}));
}

}  // namespace
