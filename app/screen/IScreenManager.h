// Which screen the user sees: the current function unit, the back history, the home unit, the
// overlays and the main menu's button state. Switch requests may come from any thread; they run
// on the user-interface thread (see ScreenManager).
#pragma once

class IFunctionUnit;
class ISkinHost;
class SkinElement;

class IScreenManager {
 public:
  virtual ~IScreenManager() = default;
  virtual void Init() = 0;
  virtual void Reset() = 0;
  virtual void RegisterObject(int id, void* object) = 0;
  virtual void RegisterScreen(int id, IFunctionUnit* unit) = 0;
  virtual bool EnableScreenButton(IFunctionUnit* unit) = 0;
  virtual bool DisableScreenButton(IFunctionUnit* unit) = 0;
  // Shows the unit (null: no unit); defer makes it pending while overlays are shown; push records
  // the current unit in the back history.
  virtual bool Activate(IFunctionUnit* unit, bool defer, bool push) = 0;
  // The unit changed its form types or keyboard request.
  virtual bool RefreshScreen(IFunctionUnit* unit) = 0;
  // The unit changed its overlay state.
  virtual void UpdateOverlay(IFunctionUnit* unit) = 0;
  virtual bool SelectScreenButton(int id) = 0;
  virtual IFunctionUnit* GetCurrentScreen() = 0;
  virtual void* GetObjectById(int id) = 0;
  virtual ISkinHost* GetSkinHost() = 0;
  virtual SkinElement* GetMenuFormElement() = 0;
  virtual SkinElement* GetAreaFormElement() = 0;
  virtual bool Back(bool defer) = 0;
  virtual bool ClearHistory() = 0;
  virtual void SetHomeScreen(IFunctionUnit* unit) = 0;
};
