// The screen manager of the settings unit's tests: it records the activations and back steps the
// unit asks for and answers every other call with success.
#pragma once

#include <string>
#include <vector>

#include "app/screen/IScreenManager.h"

// Records the screen manager's calls the unit makes.
class RecordingScreens : public IScreenManager {
 public:
  void Init() override {}
  void Reset() override {}
  void RegisterObject(int, void*) override {}
  void RegisterScreen(int, IFunctionUnit*) override {}
  bool EnableScreenButton(IFunctionUnit*) override { return true; }
  bool DisableScreenButton(IFunctionUnit*) override { return true; }
  bool Activate(IFunctionUnit* unit, bool, bool push) override {
    log.push_back(std::string(unit ? "activate" : "activate none") + (push ? " push" : ""));
    current = unit;
    return true;
  }
  bool RefreshScreen(IFunctionUnit*) override { return true; }
  void UpdateOverlay(IFunctionUnit*) override {}
  bool SelectScreenButton(int) override { return true; }
  IFunctionUnit* GetCurrentScreen() override { return current; }
  void* GetObjectById(int) override { return nullptr; }
  ISkinHost* GetSkinHost() override { return nullptr; }
  SkinElement* GetMenuFormElement() override { return nullptr; }
  SkinElement* GetAreaFormElement() override { return nullptr; }
  bool Back(bool) override {
    log.push_back("back");
    return true;
  }
  bool ClearHistory() override { return true; }
  void SetHomeScreen(IFunctionUnit*) override {}

  IFunctionUnit* current = nullptr;
  std::vector<std::string> log;
};
