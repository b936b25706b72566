// The base of every screen controller: the form types, keyboard request and overlay state that
// the screen manager reads, and the operations with which a unit changes what it shows (each
// followed by a refresh through the screen manager). Derived units set their form factory and
// screen manager in Activate.
#pragma once

#include <map>
#include <string>

#include "app/NotifierList.h"
#include "app/screen/IFunctionUnit.h"

class SkinForm;

class FunctionUnit : public IFunctionUnit {
 public:
  FunctionUnit() = default;
  FunctionUnit(const FunctionUnit&) = delete;
  FunctionUnit& operator=(const FunctionUnit&) = delete;
  ~FunctionUnit() override = default;

  // Returns the context unchanged.
  void* Activate(void* context) override { return context; }
  // Form types -1, no form factory and no screen manager.
  void Deactivate() override;
  void OnEnter() override {}
  void OnLeave() override {}
  int GetMenuType() override { return menuType_; }
  int GetAreaType() override { return areaType_; }
  KeyboardRequest& GetKeyboardRequest() override { return keyboardRequest_; }
  OverlayInfo GetOverlayInfo() override { return overlay_; }
  IFormFactory* GetFormFactory() override { return formFactory_; }
  IInputArea* GetUserData() override { return userData_; }
  void SetUserData(IInputArea* input) override { userData_ = input; }
  IScreenManager* GetScreenManager() override { return screenManager_; }
  void Start() override {}
  NotifierList* GetNotifier() override { return &notifier_; }
  void* GetSubController(int) override { return nullptr; }

  // Change both types and refresh. Another area clears the keyboard request's show flag unless
  // the keyboard has the area to itself.
  virtual void SetMenuAndArea(int menuType, int areaType);
  virtual void SetMenu(int menuType);
  virtual void SetArea(int areaType);
  // A negative priority is ignored; priority 0 leaves the overlays.
  virtual void SetOverlay(int priority, bool modal);
  virtual void ClearOverlay();
  virtual void Cancel() {}
  virtual int GetDefaultAreaType() { return -1; }
  virtual int GetDefaultMenuType() { return -1; }
  virtual bool HasDefaultForms() { return false; }

  // Remembers, under the index, the name of the form's first element that is not a container
  // (descending through first children); the stored name or null.
  const char* RememberFormName(int index, SkinForm* form);
  // The element remembered under the index takes the focus back, and the entry is forgotten.
  void ReleaseFormName(int index, SkinForm* form);
  // The name RememberFormName would store, or null.
  static const char* FirstFormElementName(SkinForm* form);

 protected:
  void Refresh();

  int menuType_ = -1;
  int areaType_ = -1;
  IFormFactory* formFactory_ = nullptr;
  IScreenManager* screenManager_ = nullptr;
  OverlayInfo overlay_;
  KeyboardRequest keyboardRequest_;
  std::map<int, std::string> formNames_;
  IInputArea* userData_ = nullptr;
  NotifierList notifier_;
};
