// Screens for the screen layer's own tests, in place of the map view and the destination input:
// function units that open the skin's placeholder forms "<Prefix>PlaceholderMenu" and
// "<Prefix>PlaceholderArea", which label themselves, and action targets that record what they are
// asked. The program never registers them.
#pragma once

#include <string>
#include <vector>

#include "app/screen/DestinationController.h"
#include "app/screen/FunctionUnit.h"
#include "foundation/ActionTarget.h"

class ISkinHost;

class PlaceholderScreen : public FunctionUnit, public IFormFactory, public ActionTarget {
 public:
  PlaceholderScreen(const char* name, const char* formPrefix);

  // Menu 0 and area 0, the skin host's screen manager, itself as form factory.
  void* Activate(void* context) override;
  // Leaves the screen first when it is shown.
  void Deactivate() override;

  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest&, const AreaRect&) override { return nullptr; }
  void DestroyKeyboardForm(const KeyboardRequest&, SkinForm*) override {}

  // Records the action; true.
  bool OnAction(const char* action, SkinElement* element) override;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  const std::string& GetName() const { return name_; }
  const std::vector<std::string>& GetCalls() const { return calls_; }

 protected:
  void Record(const std::string& call) { calls_.push_back(call); }

 private:
  SkinForm* Open(const std::string& form);
  void Close(const std::string& form, SkinForm* controller);

  std::string name_;
  std::string menuForm_;
  std::string areaForm_;
  ISkinHost* host_ = nullptr;
  std::vector<std::string> calls_;
};

// Screens 2, 7 and 217 in the screen component's own tests (the program registers the destination
// input's controller).
class DestinationStandIn : public PlaceholderScreen, public DestinationController {
 public:
  DestinationStandIn() : PlaceholderScreen("DestinationSC", "Destination") {}
  void SetTourMode(int mode, bool) override { Record("tour mode " + std::to_string(mode)); }
  void RestartWorkflowIfIdle() override { Record("restart workflow"); }
  void StopSimulationIfActive() override {}
  bool IsPositionSimulated() override { return false; }
  void MarkTourStart() override { Record("tour start"); }
  void SwitchSimulationOff() override { Record("simulation off"); }
  void RestorePendingMapView() override {}
  ActionTarget* GetActionTarget() override { return this; }
  // The external destination file is read here once the destination input exists.
  void ReadExternalDestination() override { Record("read destination"); }
};

// Screen 4, the home screen, in the screen component's own tests (the program registers the map view).
class MapViewStandIn : public PlaceholderScreen {
 public:
  MapViewStandIn() : PlaceholderScreen("MapViewArea", "Map") {}
};

// An action target of a later screen that records its actions.
class RecordingActionTarget : public ActionTarget {
 public:
  explicit RecordingActionTarget(const char* name) : name_(name) {}
  bool OnAction(const char* action, SkinElement*) override {
    actions_.push_back(action ? action : "");
    return true;
  }
  const char* GetName() const { return name_; }
  const std::vector<std::string>& GetActions() const { return actions_; }

 private:
  const char* name_;
  std::vector<std::string> actions_;
};
