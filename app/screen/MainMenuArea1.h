// The function unit of the main-menu screen (screen 211): no menu form, and an area form that the
// main menu's actions choose by area type. Types 0, 1 and 2 build the same sub-form,
// "MainMenuArea1", or "MainMenuArea2" while the position is simulated; type 3 the form
// "MainMenuNoFunctionArea".
#pragma once

#include <string>

#include "app/screen/FunctionUnit.h"
#include "app/screen/ScreenForm.h"

class DestinationController;
class ISkinHost;
class NavEngineApi;

// The main-menu screen's sub-form: while guidance runs, element 26 takes the focus when shown.
class MainMenuSubform : public ScreenForm {
 public:
  explicit MainMenuSubform(NavEngineApi* engine) : engine_(engine) {}
  int OnShow() override;
  void OnHide() override {}

 private:
  NavEngineApi* engine_;
};

class MainMenuArea1 : public FunctionUnit, public IFormFactory {
 public:
  static constexpr int kScreenId = 211;
  static constexpr int kGuidanceFocusElement = 26;

  MainMenuArea1() = default;

  // Area type 1, no menu, the screen manager of the skin host, and itself as form factory.
  void* Activate(void* context) override;
  // Leaves the screen first when it is shown.
  void Deactivate() override;
  // Restores the map view's pending view through the destination controller.
  void OnEnter() override;

  SkinForm* CreateMenu(int, const AreaRect&) override { return nullptr; }
  void DestroyMenu(int, SkinForm*) override {}
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest&, const AreaRect&) override { return nullptr; }
  void DestroyKeyboardForm(const KeyboardRequest&, SkinForm*) override {}

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetNavEngine(NavEngineApi* engine) { engine_ = engine; }
  void SetDestinationController(DestinationController* destination) { destination_ = destination; }
  const std::string& GetAreaFormName() const { return areaFormName_; }

 private:
  std::string areaFormName_ = "MainMenuArea1";
  ISkinHost* host_ = nullptr;
  NavEngineApi* engine_ = nullptr;
  ScreenForm* subform_ = nullptr;
  DestinationController* destination_ = nullptr;
};
