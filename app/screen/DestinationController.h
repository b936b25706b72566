// What the screen layer asks of the destination input's controller (screens 2, 7 and 217): its
// tour mode, its workflow and the simulated position. The destination input implements it on its
// controller (destination/controller/DestinationSC.h).
#pragma once

class ActionTarget;

class DestinationController {
 public:
  virtual ~DestinationController() = default;
  // 0 a single destination, 2 a tour.
  virtual void SetTourMode(int mode, bool flag) = 0;
  virtual void RestartWorkflowIfIdle() = 0;
  virtual void StopSimulationIfActive() = 0;
  virtual bool IsPositionSimulated() = 0;
  // Marks the tour plan's start element (the route starts from the tour's first point).
  virtual void MarkTourStart() = 0;
  // Switches the route simulation of the controller's position manager off.
  virtual void SwitchSimulationOff() = 0;
  // The map view's pending view, when the controller holds a map view with one, is restored.
  virtual void RestorePendingMapView() = 0;
  // The controller's own action target ("DestinationSC").
  virtual ActionTarget* GetActionTarget() = 0;
  // Reads the external destination file that another program wrote (a second start's request).
  virtual void ReadExternalDestination() = 0;
};

// What the main menu asks of the settings controller (screen 5) for the start-up screen.
class SettingsController {
 public:
  virtual ~SettingsController() = default;
  // The menu type that goes with the area type on the start screen.
  virtual int GetStartArea(int area) = 0;
  // The unit the start screen returns to.
  virtual void SetReturnUnit(class IFunctionUnit* unit) = 0;
  // Continues the start-up sequence at the step (7: the position source, from the map screen).
  virtual void StartupStep(int step) = 0;
};
