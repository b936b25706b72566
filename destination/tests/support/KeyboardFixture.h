// The fixture of the keyboard tests: the screen layer on a skin (the screen manager, the skin
// host, the main-thread invoker) and a function unit whose text input records what it accepts.
// The unit's form factory opens and closes the keyboard area through the input, as the
// text-entry screens do.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/screen/FunctionUnit.h"
#include "app/screen/IFormFactory.h"
#include "app/screen/ScreenManager.h"
#include "app/screen/tests/support/ScreenFakes.h"
#include "app/screen/tests/support/SkinHostFixture.h"
#include "destination/keyboard/KeyboardBase.h"
#include "destination/keyboard/KeyboardInputBase.h"
#include "destination/keyboard/StandardKeyboard.h"
#include "foundation/MainThreadInvoker.h"
#include "platform/Paths.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"

// Records accepted texts and answers the result list from a list of names.
class RecordingInput : public KeyboardInputBase, public IKeyboardResultSource {
 public:
  void AcceptText(const char* text) override {
    accepted.push_back(text ? text : "(null)");
    KeyboardInputBase::AcceptText(text);
  }
  int GetMatches(const char* prefix, int first, int count, std::vector<std::string>& out) override {
    int given = 0;
    for (const std::string& name : Matching(prefix)) {
      if (given - first >= count) break;
      if (given++ >= first) out.push_back(name);
    }
    return static_cast<int>(out.size());
  }
  int CountMatches(const char* prefix) override { return static_cast<int>(Matching(prefix).size()); }

  std::vector<std::string> accepted;
  std::vector<std::string> names;

 private:
  std::vector<std::string> Matching(const char* prefix) const {
    std::vector<std::string> found;
    const std::string p = prefix ? prefix : "";
    for (const std::string& name : names) {
      if (name.compare(0, p.size(), p) == 0) found.push_back(name);
    }
    return found;
  }
};

// A text-entry unit: no menu, no area, the keyboard area through its input.
class KeyboardUnit : public FunctionUnit, public IFormFactory {
 public:
  explicit KeyboardUnit(IScreenManager* manager) {
    screenManager_ = manager;
    formFactory_ = this;
    SetUserData(&input);
  }
  SkinForm* CreateMenu(int, const AreaRect&) override { return nullptr; }
  void DestroyMenu(int, SkinForm*) override {}
  SkinForm* CreateArea(int, const AreaRect&) override { return nullptr; }
  void DestroyArea(int, SkinForm*) override {}
  SkinForm* CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) override {
    ++keyboardForms;
    return input.OpenKeyboardArea(request, rect);
  }
  void DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) override {
    input.CloseKeyboardArea(request, form);
  }

  RecordingInput input;
  int keyboardForms = 0;
};

class KeyboardFixture : public SkinHostFixture {
 protected:
  void SetUp() override {
    SkinHostFixture::SetUp();
    ASSERT_TRUE(MainThreadInvoker::Instance()->CreateHiddenWindow());
  }
  void TearDown() override {
    // The unit's forms go first: their elements hold the keyboard and the input as handlers.
    if (manager_) manager_->Activate(nullptr, false, false);
    if (host_ && host_->IsInitialised()) host_->Exit();
    unit_.reset();
    manager_.reset();
    if (MainThreadInvoker* invoker = MainThreadInvoker::Instance()) invoker->Destroy();
    SkinHostFixture::TearDown();
  }

  // The host over the given forms (a "Skins" block) and strings, the manager and the unit, shown.
  void Start(const std::string& strings, const std::string& forms) {
    WriteSkin(std::string(kAreaTexts) + strings, forms);
    StartHost();
  }
  // The host alone over the given forms and strings, for tests that bring their own unit or none.
  void StartHostAlone(const std::string& strings, const std::string& forms) {
    WriteSkin(std::string(kAreaTexts) + strings, forms);
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
  }
  // The default skin as the skin generator makes it, in the program's folder where the program
  // finds it, with the English texts as the language settings choose them. The test resets the
  // module path when it ends.
  void UseDefaultSkin() {
    const std::filesystem::path folder = std::filesystem::path(device_.HostFolder()) / "Storage" / "Velomar";
    ce::SetModulePath(u"\\Storage\\Velomar\\VelomarApp.exe");
    ASSERT_TRUE(CopyDefaultSkin(folder));
    settings_.texts.erase({u"SkinResources", u"Path"});
    ResetSkinFileSearch();
    skin_->SetSkinTexts("\\Storage\\Velomar\\", "res\\gb\\");
  }
  // The host over the skin in the device's "Skins" folder.
  void StartHost() {
    host_ = std::make_unique<SkinHost>(&settings_);
    ASSERT_TRUE(host_->Init());
    manager_ = std::make_unique<ScreenManager>(host_.get(), &menu_, &menu_);
    unit_ = std::make_unique<KeyboardUnit>(manager_.get());
    input().SetSkinHost(host_.get());
    input().SetUnit(unit_.get());
    input().SetSettings(&settings_);
    input().Init();
    manager_->Activate(unit_.get(), false, false);
  }

  RecordingInput& input() { return unit_->input; }
  StandardKeyboard* Standard() {
    bool found = false;
    return static_cast<StandardKeyboard*>(input().GetKeyboardPool().GetKeyboard("standardkeyboard", found));
  }
  SkinElement* Find(const char* name) { return skin_->FindElement(name); }
  static void Send(SkinElement* element, int type) {
    ASSERT_NE(element, nullptr);
    SkinMessage message(type);
    element->SendMessage(&message);
  }
  void Tap(const char* name) {
    SkinElement* element = Find(name);
    ASSERT_NE(element, nullptr) << name;
    Send(element, SkinMessage::kTapAction);
    RunQueued();
  }
  static void RunQueued() {
    ce::RunUntilIdle();
    MainThreadInvoker::Instance()->RunQueued();
    ce::RunUntilIdle();
  }
  const char* Typed() { return Standard()->GetText(); }

  Log menuLog_;
  RecordingMainMenu menu_{menuLog_};
  std::unique_ptr<ScreenManager> manager_;
  std::unique_ptr<KeyboardUnit> unit_;
};
