// A screen controller that the screen manager switches: it names the menu and area form types it
// wants, its keyboard request and its overlay state, and builds its forms through its form
// factory. User-interface thread.
#pragma once

#include "app/screen/IFormFactory.h"
#include "app/screen/KeyboardRequest.h"
#include "app/screen/OverlayInfo.h"

class IInputArea;
class IScreenManager;
class NotifierList;

class IFunctionUnit {
 public:
  virtual ~IFunctionUnit() = default;
  // Binds the unit to the screen layer; the context is the unit's own record of services.
  virtual void* Activate(void* context) = 0;
  virtual void Deactivate() = 0;
  // The unit became current / stops being current.
  virtual void OnEnter() = 0;
  virtual void OnLeave() = 0;
  // Form types, -1 for none.
  virtual int GetMenuType() = 0;
  virtual int GetAreaType() = 0;
  virtual KeyboardRequest& GetKeyboardRequest() = 0;
  virtual OverlayInfo GetOverlayInfo() = 0;
  virtual IFormFactory* GetFormFactory() = 0;
  // The unit's text input, when it has one (null otherwise).
  virtual IInputArea* GetUserData() = 0;
  virtual void SetUserData(IInputArea* input) = 0;
  virtual IScreenManager* GetScreenManager() = 0;
  // Once, at program start.
  virtual void Start() = 0;
  virtual NotifierList* GetNotifier() = 0;
  virtual void* GetSubController(int id) = 0;
};
