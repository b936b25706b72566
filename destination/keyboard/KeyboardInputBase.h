// The base of every text-entry controller: owns the entered text, reads the keyboard and block
// specs, attaches a keyboard of its pool, opens and closes the keyboard area form, and replaces
// it by the driving-hint form while the vehicle moves. User-interface thread; the position and
// status handlers only post calls to it through the main-thread invoker.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/PositionRecord.h"
#include "app/screen/AreaRect.h"
#include "app/screen/IInputArea.h"
#include "app/screen/KeyboardRequest.h"
#include "destination/keyboard/KeyboardFormOpener.h"
#include "destination/keyboard/KeyboardInterfaces.h"
#include "destination/keyboard/KeyboardLayoutPool.h"
#include "destination/keyboard/OpenKeyboardListener.h"
#include "foundation/ElementCallback.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinMessageHandler.h"

class CountryAliasTable;
class IFunctionUnit;
class ISkinHost;
class KeyboardBase;
class PositionManager;
class SettingsAccess;
class SkinForm;
class String;

class KeyboardInputBase : public IKeyboardInput,
                          public IKeyboardTextSink,
                          public PositionListener,
                          public PriorityStateObserver,
                          public ElementCallback,
                          public SkinMessageHandler,
                          public IInputArea {
 public:
  static constexpr int kDrivingHintButton = 950;
  static constexpr int kMaxSpecTokens = 510;

  // Adds or removes a position listener (the position manager's lists).
  using PositionRegistration = std::function<void(PositionListener* listener, bool add)>;

  KeyboardInputBase();
  KeyboardInputBase(const KeyboardInputBase&) = delete;
  KeyboardInputBase& operator=(const KeyboardInputBase&) = delete;
  // Leaves the position source and the status table first, then drops every call still queued
  // for it: one that ran after the owner went would run on a freed object.
  ~KeyboardInputBase() override;

  // Set by the owner before Init.
  void SetSkinHost(ISkinHost* host) { skinHost_ = host; }
  void SetUnit(IFunctionUnit* unit) { unit_ = unit; }
  IFunctionUnit* GetUnit() const { return unit_; }
  void SetSettings(SettingsAccess* settings) { settings_ = settings; }
  void SetCountryList(CountryAliasTable* table, const int* numbers) {
    countryAliasTable_ = table;
    countryNumbers_ = numbers;
  }
  // Takes the country name shown selected in the country drop-down.
  void SetCountryName(std::unique_ptr<String> name);

  // Follows the moving state (fixes of the registration's source) and the fix state of the
  // status table, for the driving hint; Stop leaves both.
  void StartDrivingWatch(PositionRegistration positions, PriorityStateTable* states);
  // The same with the fixes of the position manager (none: only the status table) and the
  // program's status table.
  void WatchDriving(PositionManager* positions);
  void StopDrivingWatch();

  virtual void Init();
  virtual void DetachKeyboard() { keyboard_ = nullptr; }
  virtual void SetBlockMode(const char* blockSpec);
  virtual SkinForm* OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect);
  virtual void CloseKeyboardArea(const KeyboardRequest& request, SkinForm* form);

  void SetText(const char* text);
  const char* GetText() const { return text_.get(); }
  void TakeKeyboardText();
  void SetKeyboardShown(bool show);
  void SetDrivingHint(bool on);
  void SetAcceptEmptyText(bool accept);

  // IKeyboardTextSink
  void AcceptText(const char* text) override { SetText(text); }
  void FinishInput() override { CloseKeyboard(0); }
  // IInputArea
  bool OpenKeyboard(const char* keyboardSpec, const char* blockSpec, int mode, SkinElement* element) override;
  bool RetargetKeyboard(const char* blockSpec, SkinElement* element) override;
  bool CloseKeyboard(int mode) override;
  bool AlwaysTrue() override { return true; }
  // PositionListener, PriorityStateObserver: any thread; they only post.
  void OnPosition(const PositionRecord& record) override;
  void OnSlotChanged(int slot) override;
  // ElementCallback: 0 hide, 1 show, 2 driving hint off, 3 on.
  void OnCallback(std::int32_t code, std::int32_t argument, std::int32_t second, void* data) override;
  // Element 950 of the driving-hint form closes the keyboard.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  KeyboardBase* GetKeyboard() const { return keyboard_; }
  const char* GetKeyboardAreaName() const { return keyboardAreaName_; }
  bool IsKeyboardOpen() const { return keyboardOpen_; }
  bool IsDrivingHintEnabled() const { return drivingHintEnabled_; }
  OpenKeyboardListener& GetOpenKeyboardListener() { return openKeyboardListener_; }
  KeyboardLayoutPool& GetKeyboardPool() { return keyboardPool_; }

 protected:
  void Post(int argument);

  std::unique_ptr<char[]> text_;
  bool drivingHintEnabled_ = false;
  char keyboardAreaName_[256] = {};
  bool keyboardOpen_ = false;
  ISkinHost* skinHost_ = nullptr;
  KeyboardBase* keyboard_ = nullptr;
  OpenKeyboardListener openKeyboardListener_;
  std::unique_ptr<String> countryName_;
  KeyboardFormOpener formOpener_;
  IFunctionUnit* unit_ = nullptr;
  KeyboardLayoutPool keyboardPool_;
  CountryAliasTable* countryAliasTable_ = nullptr;
  const int* countryNumbers_ = nullptr;
  SettingsAccess* settings_ = nullptr;
  PositionRegistration positions_;
  PriorityStateTable* states_ = nullptr;
};
