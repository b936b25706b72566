// The wrapper of the Bluetooth dialer program: it finds the dialer's window (class "IVTDIALOR"),
// introduces itself by WM_COPYDATA (greeting 1043), passes numbers to dial (1034) and the
// "Dialer" action's key press (0xC4), and says farewell when it stops (1044). The dialer reports
// back to the wrapper's hidden window: ready or not ready (1037 with lParam 1 or 0, 1039) and the
// sound output off and on (1037 with lParam 5 and 6). While the dialer is ready the settings hold
// CommonSettings DialerActive = 1.
//
// Threads: the worker finds the window and sends (a send waits for the dialer's answer, at most
// kSendTimeoutMs); Dial, OnAction and the hidden window's messages run on the user-interface
// thread. One lock guards the state, the dialer's window, the pending flags and the number; no
// send is made while it is held.
#pragma once

#include <cstdint>
#include <memory>

#include "app/frame/AppComponents.h"
#include "app/frame/DialerWrapper.h"
#include "foundation/ActionTarget.h"
#include "foundation/CriticalSection.h"
#include "foundation/Runnable.h"
#include "platform/Types.h"

class SettingsStore;
class SoundService;
class Thread;

class IvtDialerWrapper : public ActionTarget, public Runnable, public PhoneDialer, public DialerWrapper {
 public:
  // States.
  static constexpr int kNoDialer = 0;
  static constexpr int kGreeted = 1;
  static constexpr int kReady = 2;
  static constexpr ce::DWORD kStepMs = 3000;
  // A dialer that does not answer a sent message within this time is not waited for any longer.
  static constexpr ce::UINT kSendTimeoutMs = 2000;
  static constexpr ce::UINT kStateMessage = 0x0400 + 13;  // 1037
  static constexpr ce::UINT kGoneMessage = 0x0400 + 15;   // 1039
  static constexpr ce::ULONG_PTR kGreeting = 1043;
  static constexpr ce::ULONG_PTR kNumberCode = 1034;
  static constexpr ce::ULONG_PTR kFarewell = 1044;
  static constexpr ce::WPARAM kDialKey = 0xC4;
  static constexpr int kNumberChars = 256;
  static constexpr int kDialedChars = 30;
  static constexpr int kNumberMessageChars = 90;
  static constexpr int kGreetingFieldChars = 100;
  static constexpr const char16_t* kOwnClass = u"IVTDialerWrapper";
  static constexpr const char16_t* kDialerClass = u"IVTDIALOR";
  static constexpr const char16_t* kDefaultProgram = u"\\Windows\\IVTDialor.exe";

  // The settings store (null: the program's) and the sound output to switch (null: the program's
  // sound manager, through the application object, its core and the navigation component).
  explicit IvtDialerWrapper(SettingsStore* settings = nullptr, SoundService* sound = nullptr);
  ~IvtDialerWrapper() override;
  IvtDialerWrapper(const IvtDialerWrapper&) = delete;
  IvtDialerWrapper& operator=(const IvtDialerWrapper&) = delete;

  // DialerWrapper.
  bool Start() override;
  void Stop() override;
  ActionTarget* GetActionTarget() override { return this; }
  PhoneDialer* GetDialInterface() override { return this; }

  // The "Dialer" action (any text): a key press for the dialer, sent by the worker.
  bool OnAction(const char* action, SkinElement* element) override;
  // 1 without a known dialer window (nothing happens) or a null number; else 0, and the worker
  // sends the number at its next step.
  int Dial(const char* number) override;
  // The worker's step.
  void Step(Thread* thread) override;

  void SetActiveState(int state);
  int GetState();
  ce::HWND GetWindow() const { return window_; }
  bool HasWorker() const { return thread_ != nullptr; }

 private:
  static ce::LRESULT WindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam);
  // The program behind the dialer: the registry's DialerName when that file exists, else the
  // default program when it exists; false without either.
  static bool FindDialerProgram();
  void OnDialerMessage(ce::UINT message, ce::LPARAM lParam);
  // Under lock_.
  void SetActiveStateLocked(int state);
  void SwitchSound(bool on);
  void SendGreeting(ce::HWND dialer, ce::ULONG_PTR code);
  SettingsStore* Settings() const;

  SettingsStore* settings_;
  SoundService* sound_;
  CriticalSection lock_;
  int state_ = kNoDialer;              // under lock_
  ce::HWND window_ = nullptr;          // the hidden window (user-interface thread)
  ce::HWND dialerWindow_ = nullptr;    // under lock_; kept once found
  bool keyPending_ = false;            // under lock_
  bool dialPending_ = false;           // under lock_
  char16_t number_[kNumberChars] = {};  // under lock_
  std::unique_ptr<Thread> thread_;
  bool classRegistered_ = false;
};
