// Decides which screen the user sees. A screen is a function unit; the manager keeps the current
// unit, a back history of at most 11 units, a home unit for Back on an empty history, the
// overlay units ordered by priority, the modal lock of the main menu and the unit to show when
// the last overlay goes. Every switch runs a transition that closes and opens only the forms that
// change, through the units' form factories, places them into the skin host's areas and selects
// the unit's main-menu button.
//
// Transitions create and destroy windows and touch elements, which belong to the user-interface
// thread. A switch requested on another thread is therefore queued to the user-interface thread
// through the main-thread invoker and answered true at once, as a deferred switch would be; the
// queued requests run in the order they were made. GetCurrentScreen and the other unlocked reads
// give user-interface-thread values: another thread sees the old screen until its queued switch
// has run.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "app/screen/IScreenManager.h"
#include "app/screen/KeyboardRequest.h"
#include "foundation/CriticalSection.h"
#include "foundation/ElementCallback.h"

class MainMenuButtons;
class ScreenIdMap;
class SkinForm;

class ScreenManager : public IScreenManager, private ElementCallback {
 public:
  static constexpr int kMaxHistory = 11;

  ScreenManager(ISkinHost* host, MainMenuButtons* mainMenu, ScreenIdMap* handler);
  ScreenManager(const ScreenManager&) = delete;
  ScreenManager& operator=(const ScreenManager&) = delete;
  // Queued requests that have not run yet are dropped.
  ~ScreenManager() override;

  void Init() override {}
  void Reset() override;
  void RegisterObject(int id, void* object) override;
  void RegisterScreen(int id, IFunctionUnit* unit) override;
  bool EnableScreenButton(IFunctionUnit* unit) override;
  bool DisableScreenButton(IFunctionUnit* unit) override;
  bool Activate(IFunctionUnit* unit, bool defer, bool push) override;
  bool RefreshScreen(IFunctionUnit* unit) override;
  void UpdateOverlay(IFunctionUnit* unit) override;
  bool SelectScreenButton(int id) override;
  IFunctionUnit* GetCurrentScreen() override { return current_.load(std::memory_order_acquire); }
  void* GetObjectById(int id) override;
  ISkinHost* GetSkinHost() override { return host_; }
  SkinElement* GetMenuFormElement() override;
  SkinElement* GetAreaFormElement() override;
  bool Back(bool defer) override;
  bool ClearHistory() override;
  void SetHomeScreen(IFunctionUnit* unit) override;

  // For tests and traces: the back history (oldest first), the overlays in insertion order, the
  // pending unit and the modal lock.
  std::vector<IFunctionUnit*> GetHistory() const { return history_; }
  std::vector<IFunctionUnit*> GetOverlays() const { return overlays_; }
  IFunctionUnit* GetPending() const { return pending_; }
  bool IsLocked() const { return locked_; }
  int GetMenuType() const { return menuType_; }
  int GetAreaType() const { return areaType_; }
  const KeyboardRequest& GetKeyboardRequest() const { return keyboardRequest_; }

 private:
  // What a transition needs of one side.
  struct Side {
    int menuType = -1;
    int areaType = -1;
    KeyboardRequest request;
  };
  enum Queued : std::int32_t {
    kQueuedActivate = 1,
    kQueuedBack,
    kQueuedRefresh,
    kQueuedOverlay,
    kQueuedEnable,
    kQueuedDisable,
    kQueuedSelect,
    kQueuedClearHistory,
  };

  void OnCallback(std::int32_t code, std::int32_t first, std::int32_t second, void* data) override;
  // True when the caller is the user-interface thread (or none is known yet).
  static bool OnUiThread();
  bool Queue(Queued code, IFunctionUnit* unit, std::int32_t argument);

  bool ShowNow(IFunctionUnit* unit);
  void MakePending(IFunctionUnit* unit);
  void MakePendingFromCurrent();
  void PushHistory(IFunctionUnit* unit);
  int FindHistoryCycle(IFunctionUnit* unit) const;
  IFunctionUnit* TopOverlay() const;
  bool ShowOverlay(IFunctionUnit* unit);
  bool HideOverlay(IFunctionUnit* unit);
  void Lock();
  void Unlock();
  void SelectButtonOf(IFunctionUnit* unit);
  bool SwitchTo(IFunctionUnit* next, IFunctionUnit* old);
  bool Transition(IFunctionUnit* next, IFunctionUnit* old, const Side& to, const Side& from);

  bool OpenMenu(IFunctionUnit* unit, int type);
  bool OpenArea(IFunctionUnit* unit, int type);
  void OpenKeyboard(IFunctionUnit* unit, const KeyboardRequest& request);
  void OpenMenuAndArea(IFunctionUnit* unit, int menuType, int areaType);
  void CloseMenu(IFunctionUnit* unit, int type);
  void CloseArea(IFunctionUnit* unit, int type);
  void CloseKeyboard(IFunctionUnit* unit, const KeyboardRequest& request);

  std::vector<IFunctionUnit*> overlays_;
  bool locked_ = false;
  int menuType_ = -1;
  int areaType_ = -1;
  int pendingMenuType_ = -1;
  int pendingAreaType_ = -1;
  SkinForm* menuForm_ = nullptr;
  SkinForm* areaForm_ = nullptr;
  SkinForm* keyboardForm_ = nullptr;
  std::map<int, void*> objects_;
  std::map<IFunctionUnit*, int> screenIds_;
  bool menuOpened_ = false;
  bool areaOpened_ = false;
  bool keyboardOpened_ = false;
  std::vector<IFunctionUnit*> history_;
  std::atomic<IFunctionUnit*> current_{nullptr};
  mutable CriticalSection lock_;
  ISkinHost* host_;
  ScreenIdMap* handler_;
  MainMenuButtons* mainMenu_;
  IFunctionUnit* pending_ = nullptr;
  KeyboardRequest keyboardRequest_;
  KeyboardRequest pendingKeyboardRequest_;
  IFunctionUnit* home_ = nullptr;
};
