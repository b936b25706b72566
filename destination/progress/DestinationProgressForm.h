// The form that shows a destination being resolved and its route calculated ("AgentProgressArea"):
// a title and a status label whose texts the controller's progress state chooses, a bar that
// follows the current route request's percentage, and four status icons (device, GPS,
// communication, connection) that follow the status table. While the request is in its connection
// phase the skin may hide the calculation elements ("hideondialing" on the bar) or show the
// connection elements only then ("hideonconnect" on the connection icon).
//
// The status table and the guidance snapshot report from other threads: the form only posts itself
// user events (value in `first`, kind in `second`: 0 a percentage, 1 a slot number), and all
// element work happens on the user-interface thread under the snapshot's lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/screen/ScreenForm.h"
#include "engine/Observer.h"
#include "skin/PriorityStateTable.h"

class DestinationProgressState;
class GuidanceInfo;
class NStateIcon;
class ProgressBar;
class RouteRequestStatus;
class SkinElement;

class DestinationProgressForm : public ScreenForm, public PriorityStateObserver, public Observer {
 public:
  static constexpr std::int32_t kPercentEvent = 0;
  static constexpr std::int32_t kSlotEvent = 1;

  DestinationProgressForm() = default;
  ~DestinationProgressForm() override;

  // Set by the area factory before the form is loaded; none is owned. The state learns the form.
  void SetStatusTable(PriorityStateTable* table) { table_ = table; }
  void SetProgressState(DestinationProgressState* state);
  void SetGuidanceInfo(GuidanceInfo* guidance) { guidance_ = guidance; }
  GuidanceInfo* GetGuidanceInfo() const { return guidance_; }

  void OnLoad() override;
  void OnUnload() override;
  void OnUserEvent(SEV_USER* event) override;
  // From any thread: slots 0, 2, 4 and 5 post a slot event.
  void OnSlotChanged(int slot) override;
  // From the engine's thread: a running request's percentage is posted; two nulls say the
  // snapshot goes.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;

  void UpdateTexts();
  void UpdateStatusMasks();

  // The icon state for a slot's value: slots 0, 2 and 4, and slot 5.
  static int DeviceIconState(int value);
  static int ConnectionIconState(int value);

 private:
  void Post(std::int32_t value, std::int32_t kind);
  // The status of the snapshot's running request, else of its guided one; null when there is
  // none. Callers hold the lock.
  RouteRequestStatus* CurrentStatus(bool* hasRequest = nullptr);
  void ShowSlot(int slot);
  void ShowFlagIcon(NStateIcon* icon, int slot, bool flag);
  void Lock();
  void Unlock();

  SkinElement* connectLabel_ = nullptr;   // "LableConnect"
  PriorityStateTable* table_ = nullptr;
  NStateIcon* gpsIcon_ = nullptr;
  NStateIcon* cradleIcon_ = nullptr;
  NStateIcon* commIcon_ = nullptr;
  DestinationProgressState* state_ = nullptr;
  NStateIcon* rasIcon_ = nullptr;
  ProgressBar* progressBar_ = nullptr;     // "RouteProgressIcon"
  // Forgotten on the engine's thread when the snapshot goes, read on the user-interface thread.
  std::atomic<GuidanceInfo*> guidance_{nullptr};
  SkinElement* calculatingLabel_ = nullptr;  // "LableCalculating"
  SkinElement* progressLabel_ = nullptr;     // "LableProgress"
  SkinElement* title_ = nullptr;
  bool observing_ = false;
  bool listening_ = false;
};
