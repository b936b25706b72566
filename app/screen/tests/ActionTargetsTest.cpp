// The skin host's "KeyEvent", "TapElement" and "ListBox" targets driven as a skin drives them:
// hot keys sent to the frame's window and taps on buttons through the window stand-in; and the exit
// key listener on the quit button.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/screen/ExitKeyListener.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IFormFactory.h"
#include "app/screen/IScreenManager.h"
#include "app/screen/ScreenForm.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "skin/DropDown.h"
#include "skin/ListBox.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinMessage.h"
#include "skin/TextDropDownBox.h"
#include "skin/TextListBox.h"
#include "support/SkinHostFixture.h"

namespace {

// The skin's hard keys: key replays and taps by number and by name.
const char kHotKeys[] = "hk1@KeyEvent.right,hk2@TapElement.2,hk3@TapElement.Second,hk4@KeyEvent.nokey,hk5@TapElement.0";

// The main area holds "Targets": a focusable button that records the keys it gets, buttons that
// call the targets, a text list, a text drop-down with its popup list, an element drop-down with
// its popup list, an icon and the quit
// button. The menu form "TapMenu" names the element its second tap key taps.
const char kTargetForms[] = R"(Skins
{
  MainMenu { coordinates : 0,0,320,40; Label { class : skintext; id : 1; text : Menu; coordinates : 0,0,320,40; } }
  TapMenu { coordinates : 0,200,320,40; futapelement2 : First; Label { class : skintext; id : 2; text : tap; coordinates : 0,0,320,40; } }
  Targets
  {
    coordinates : 0,40,320,160;
    Focused { class : skinbutton; id : 50; coordinates : 0,0,40,20; action : "Rec.focused"; }
    First { class : skinbutton; id : 51; coordinates : 40,0,40,20; action : "Rec.first"; }
    Second { class : skinbutton; id : 52; coordinates : 80,0,40,20; action : "Rec.second"; }
    TapTwo { class : skinbutton; id : 53; coordinates : 120,0,40,20; action : "TapElement.2"; }
    Confirm { class : skinbutton; id : 54; coordinates : 160,0,40,20; action : "ListBox.Choices,1"; }
    Quit { class : skinbutton; id : 121; coordinates : 200,0,40,20; }
    Logo { class : skinicon; id : 55; coordinates : 240,0,20,20; }
    Choices { class : textlistbox; id : 56; coordinates : 0,30,150,62; entryheight : 20; action : "Rec.chosen"; }
    Box { class : textdropdownbox; id : 57; coordinates : 160,30,150,20; listbox : PopupChoices; listboxform : Popup; }
    Pick { class : dropdown; id : 58; coordinates : 160,60,150,20; listbox : PickList; listboxform : PickPopup; }
    CancelPick { class : skinbutton; id : 59; coordinates : 260,0,30,20; action : "ListBox.Pick,0"; }
    ConfirmPick { class : skinbutton; id : 60; coordinates : 290,0,30,20; action : "ListBox.Pick,1"; }
  }
  PickPopup
  {
    coordinates : 0,0,150,60;
    PickList { class : listbox; coordinates : 0,0,150,60; elemminheight : 20; border : 0; }
  }
  Popup
  {
    coordinates : 0,0,150,62;
    PopupChoices { class : textlistbox; coordinates : 0,0,150,62; entryheight : 20; coordinatecalculation : listboxowner; }
  }
}
)";

// Records the key messages that elements send, as "<element> key <code> down|up".
class KeyRecorder : public SkinManagerListener {
 public:
  int OnElementNotify(SkinElement* element, SkinMessage* message, std::intptr_t phase) override {
    if (phase != 0 || !message || message->type != SkinMessage::kKey) return 0;
    const auto* key = static_cast<KeyMessage*>(message);
    lines.push_back(std::string(element && element->GetName() ? element->GetName() : "?") + " key " +
                    std::to_string(key->key) + (key->down ? " down" : " up"));
    return 0;
  }
  std::vector<std::string> lines;
};

// A unit whose only form is the menu "TapMenu".
class TapMenuUnit : public FunctionUnit, public IFormFactory {
 public:
  void Bind(ISkinHost* host) {
    host_ = host;
    screenManager_ = host->GetScreenManager();
    formFactory_ = this;
    menuType_ = 0;
  }
  SkinForm* CreateMenu(int, const AreaRect&) override {
    auto* form = new ScreenForm();
    host_->OpenForm("TapMenu", form, nullptr, nullptr, nullptr, nullptr, 1);
    return form;
  }
  void DestroyMenu(int, SkinForm* form) override {
    host_->CloseForm("TapMenu", 0);
    delete form;
  }
  SkinForm* CreateArea(int, const AreaRect&) override { return nullptr; }
  void DestroyArea(int, SkinForm*) override {}
  SkinForm* CreateKeyboardForm(const KeyboardRequest&, const AreaRect&) override { return nullptr; }
  void DestroyKeyboardForm(const KeyboardRequest&, SkinForm*) override {}

 private:
  ISkinHost* host_ = nullptr;
};

class RecordingExit : public ExitHandler {
 public:
  void Exit(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

class ActionTargetsTest : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    const std::string folder = device_.HostFolder() + "/Skins";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/VMSkin.skn") << "System { framename : Velomar; globalhk : \"" << kHotKeys << "\"; }\nStrings { "
                                          << kAreaTexts << " }\n"
                                          << kTargetForms;
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    skin_->RegisterActionTarget("Rec", &recorder_);
    ASSERT_TRUE(host_->OpenForm("Targets", &targets_, nullptr, &exitListener_, nullptr, nullptr, 1));
    frame_ = static_cast<SkinFrameImpl*>(skin_->GetMainFrame());
    skin_->SetListener(&keys_);
    ce::input::Reset();
    ce::RunUntilIdle();
  }

  void TearDown() override {
    if (skin_) {
      skin_->SetListener(nullptr);
      skin_->UnregisterActionTarget("Rec");
    }
    ce::input::Reset();
    SkinHostFixture::TearDown();
  }

  SkinElement* Find(const char* name) { return skin_->FindElement(name); }

  // A hard key as the device's hot-key registration delivers it: hkN is virtual key 0xC0 + N.
  void HotKey(int n) {
    const unsigned virtualKey = 0xC0 + static_cast<unsigned>(n);
    ce::SendMessage(frame_->GetOwnForm()->GetWindow(), ce::WM_HOTKEY, virtualKey, ce::MAKELPARAM(0, virtualKey));
    ce::RunUntilIdle();
  }

  void TapOn(SkinElement* element, int dx = -1, int dy = -1) {
    const int x = element->GetScreenX() + (dx < 0 ? element->GetWidth() / 2 : dx);
    const int y = element->GetScreenY() + (dy < 0 ? element->GetHeight() / 2 : dy);
    ce::input::PointerDown(x, y);
    ce::RunUntilIdle();
    ce::input::PointerUp(x, y);
    ce::RunUntilIdle();
  }

  std::vector<std::string> TakeLog() {
    std::vector<std::string> taken;
    taken.swap(log_);
    return taken;
  }

  RecordingTarget recorder_{log_, "rec"};
  KeyRecorder keys_;
  ExitKeyListener exitListener_;
  ScreenForm targets_;
  TapMenuUnit unit_;
  SkinFrameImpl* frame_ = nullptr;
};

TEST_F(ActionTargetsTest, TheHostRegistersTheThreeTargets) {
  EXPECT_EQ(skin_->FindActionTarget("KeyEvent"), &host_->GetKeyEventTarget());
  EXPECT_EQ(skin_->FindActionTarget("TapElement"), &host_->GetTapElementAction());
  EXPECT_EQ(skin_->FindActionTarget("ListBox"), &host_->GetListBoxTarget());
  EXPECT_EQ(host_->GetTapElementAction().GetScreenManager(), host_->GetScreenManager());
}

TEST_F(ActionTargetsTest, AKeyEventReachesTheFocusedElementAsAPressAndARelease) {
  skin_->SetFocus(Find("Focused"));
  ce::RunUntilIdle();
  ASSERT_EQ(frame_->GetFocusedElement(), Find("Focused"));
  keys_.lines.clear();
  HotKey(1);
  ASSERT_GE(keys_.lines.size(), 2u);
  EXPECT_EQ(keys_.lines[0], "Focused key 19 down");
  EXPECT_EQ(keys_.lines[1], "Focused key 19 up");
  // A name the key table does not know is replayed as key 0.
  skin_->SetFocus(Find("Focused"));
  ce::RunUntilIdle();
  keys_.lines.clear();
  HotKey(4);
  EXPECT_EQ(keys_.lines, (std::vector<std::string>{"Focused key 0 down", "Focused key 0 up"}));
  EXPECT_FALSE(skin_->InvokeAction("KeyEvent", nullptr, nullptr));
}

TEST_F(ActionTargetsTest, TapElementTapsByNameOrByTheMenusNumberedProperty) {
  skin_->SetFocus(Find("Focused"));
  ce::RunUntilIdle();
  // Without a menu form a number taps nothing; a name taps at once; 0 names no element.
  TapOn(Find("TapTwo"));
  skin_->SetFocus(Find("Focused"));
  ce::RunUntilIdle();
  HotKey(2);
  HotKey(5);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  HotKey(3);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"rec second"});

  unit_.Bind(host_.get());
  ASSERT_TRUE(host_->GetScreenManager()->Activate(&unit_, false, true));
  ce::RunUntilIdle();
  ASSERT_NE(host_->GetScreenManager()->GetMenuFormElement(), nullptr);
  TapOn(Find("TapTwo"));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"rec first"});
  skin_->SetFocus(Find("Focused"));
  ce::RunUntilIdle();
  HotKey(2);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"rec first"});
  // A number whose property the menu lacks taps nothing.
  EXPECT_TRUE(skin_->InvokeAction("TapElement", "3", nullptr));
  ce::RunUntilIdle();
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(ActionTargetsTest, ListBoxExecutesATextListAndCancelsAPopupList) {
  auto* list = dynamic_cast<TextListBox*>(Find("Choices"));
  ASSERT_NE(list, nullptr);
  list->SetEntries({"Red", "Green", "Blue"}, true);
  ce::RunUntilIdle();
  TakeLog();
  TapOn(Find("Confirm"));
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"rec chosen"});

  // The answers: a list in no popup cannot cancel, an icon and unknown names are no lists.
  ASSERT_NE(Find("Logo"), nullptr);
  struct Case {
    const char* text;
    bool answer;
  };
  const Case cases[] = {{"Logo,1", false},    {"Logo,0", false},      {"Nothing,1", false}, {"Choices", false},
                        {"Choices,0", false}, {"Choices,2", false},   {"Choices,1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(skin_->InvokeAction("ListBox", c.text, nullptr), c.answer);
    ce::RunUntilIdle();
  }
  EXPECT_FALSE(skin_->InvokeAction("ListBox", nullptr, nullptr));

  // The drop-down: "Green" is chosen, the popup is opened again and its list moves to "Blue";
  // the cancel closes the popup, the list is back on "Green" and the box still shows it.
  auto* box = dynamic_cast<TextDropDownBox*>(Find("Box"));
  ASSERT_NE(box, nullptr);
  auto* popupList = dynamic_cast<TextListBox*>(box->GetList());
  ASSERT_NE(popupList, nullptr);
  popupList->SetEntries({"Red", "Green", "Blue"}, true);
  TapOn(box);
  ASSERT_TRUE(box->IsOpen());
  TapOn(popupList, 20, 20 + 5);
  ASSERT_FALSE(box->IsOpen());
  ASSERT_EQ(box->GetShownText(), "Green");
  TapOn(box);
  ASSERT_TRUE(box->IsOpen());
  ASSERT_EQ(frame_->GetFocusedElement(), popupList);
  ASSERT_TRUE(popupList->SelectNext());
  EXPECT_EQ(popupList->GetSelectedIndex(), 2);
  EXPECT_TRUE(skin_->InvokeAction("ListBox", "PopupChoices,0", nullptr));
  ce::RunUntilIdle();
  EXPECT_FALSE(box->IsOpen());
  EXPECT_EQ(popupList->GetSelectedIndex(), 1);
  EXPECT_EQ(box->GetShownText(), "Green");
  EXPECT_EQ(box->GetValue(), 1);
  EXPECT_EQ(frame_->GetFocusedElement(), box);
}

TEST_F(ActionTargetsTest, ListBoxCancelsOrConfirmsTheElementDropDown) {
  auto* pick = dynamic_cast<DropDown*>(Find("Pick"));
  ASSERT_NE(pick, nullptr);
  ListBox* list = pick->GetList();
  ASSERT_NE(list, nullptr);
  for (const char* text : {"North", "East", "South"}) pick->AddText(text, false);
  pick->Refresh(true);
  ce::RunUntilIdle();
  // Cancel: the popup closes and the entry of the opening is back.
  TapOn(pick);
  ASSERT_TRUE(pick->IsOpen());
  ASSERT_TRUE(list->Select(2, true));
  TapOn(Find("CancelPick"));
  EXPECT_FALSE(pick->IsOpen());
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_STREQ(pick->GetDisplayElement()->GetText(), "North");
  // Confirm: the popup closes with the row chosen in it.
  TapOn(pick);
  ASSERT_TRUE(pick->IsOpen());
  ASSERT_TRUE(list->Select(1, true));
  TapOn(Find("ConfirmPick"));
  EXPECT_FALSE(pick->IsOpen());
  EXPECT_EQ(pick->GetSelectedText(true), "East");
  EXPECT_STREQ(pick->GetDisplayElement()->GetText(), "East");
  EXPECT_FALSE(skin_->InvokeAction("ListBox", "Pick,2", nullptr));
}

TEST_F(ActionTargetsTest, TheQuitButtonEndsTheProgramWithCodeZero) {
  RecordingExit exit;
  skin_->SetExitHandler(&exit);
  TapOn(Find("First"));
  EXPECT_FALSE(skin_->IsExitRequested());
  TapOn(Find("Quit"));
  EXPECT_TRUE(skin_->IsExitRequested());
  EXPECT_EQ(exit.codes, std::vector<int>{0});
  skin_->SetExitHandler(nullptr);
}

TEST(ExitKeyListenerTest, OnlyTheActionOfElement121Counts) {
  ExitKeyListener listener;
  SkinMessage tap(SkinMessage::kTapAction, nullptr, nullptr);
  EXPECT_FALSE(listener.HandleMessage(nullptr, &tap));
  EXPECT_FALSE(listener.HandleMessage(nullptr, nullptr));
}

}  // namespace
