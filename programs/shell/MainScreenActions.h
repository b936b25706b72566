// The shell's main-screen actions, the target "MainFU": the screen switches, "Exit", "Top" and
// "StartNavi" (the start-up screen, then 20 ms later the navigator's start through "PDFU"
// "SaveMapAndStart", so that the screen is painted before the shell starts the navigator and
// ends). Its handler of the main screen hides the MP3 button when no MP3 player is installed.
#pragma once

#include "foundation/ActionTarget.h"
#include "foundation/Timer.h"
#include "skin/SkinMessageHandler.h"

class ShellScreens;

class MainScreenActions : public ActionTarget, public Timer {
 public:
  static constexpr const char* kTargetName = "MainFU";
  static constexpr int kStartDelayMs = 20;

  MainScreenActions();
  ~MainScreenActions() override;

  void SetScreens(ShellScreens* screens) { screens_ = screens; }
  // Exact action texts; false for any other.
  bool OnAction(const char* action, SkinElement* element) override;
  void OnTimer() override;

  SkinMessageHandler* GetMainScreenHandler() { return &mainScreen_; }
  // Hides "MP3SettingsButton" unless one of the known MP3 players exists.
  static void ShowMp3Button();

 private:
  class MainScreenHandler : public SkinMessageHandler {
   public:
    bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  };

  ShellScreens* screens_ = nullptr;
  MainScreenHandler mainScreen_;
  bool timerArmed_ = false;
};

// Brings the active form's window to the front ("Top" of both targets).
void BringShellToFront();
