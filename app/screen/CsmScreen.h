// The CSM screen: an overlay that shows a pending message of the navigation engine's jobs with an
// OK/cancel menu, at start and on request (action target "CSM": 100 confirms, 101 closes, 111
// looks for a message again). Without a job that has a message it stays hidden.
#pragma once

#include "app/screen/FunctionUnit.h"
#include "app/screen/ScreenForm.h"
#include "foundation/ActionTarget.h"

class ISkinHost;
class NavEngineApi;
class RouteJobBase;

class CsmScreen;

// The message area: its element "CSMMessage" shows the current job's message.
class CsmMessageForm : public ScreenForm {
 public:
  explicit CsmMessageForm(CsmScreen& screen) : screen_(screen) {}
  int OnShow() override;

 private:
  CsmScreen& screen_;
};

class CsmScreen : public FunctionUnit, public IFormFactory, public ActionTarget {
 public:
  static constexpr const char* kTargetName = "CSM";
  static constexpr int kOverlayPriority = 10;

  CsmScreen() = default;

  // Menu 0, area 1, the skin host's screen manager, itself as form factory.
  void* Activate(void* context) override;
  void Deactivate() override;
  // Shows a pending message.
  void Start() override { ShowPending(); }

  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest&, const AreaRect&) override { return nullptr; }
  void DestroyKeyboardForm(const KeyboardRequest&, SkinForm*) override {}

  bool OnAction(const char* action, SkinElement* element) override;

  // Takes the first job with a message as the current one and shows it; false without one.
  bool ShowPending();

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetNavEngine(NavEngineApi* engine) { engine_ = engine; }
  RouteJobBase* GetCurrentJob() const { return currentJob_; }

 private:
  ISkinHost* host_ = nullptr;
  NavEngineApi* engine_ = nullptr;
  RouteJobBase* currentJob_ = nullptr;
};
