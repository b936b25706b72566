/*
 * Keeps the progress elements of a loaded skin in step with the status table and the guidance
 * snapshot. OnLoad looks the elements up by name, sets their first state and registers with both
 * sources; OnUnload undoes this. Changes arrive through OnSlotChanged and Update, which only post
 * events, and OnUserEvent then draws them under the snapshot's lock. What the icons and the bar
 * show depends on the current request's status, which CurrentStatus looks up afresh each time.
 */
#include "destination/progress/DestinationProgressForm.h"

#include "destination/progress/DestinationProgressState.h"
#include "engine/Lockable.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/NStateIcon.h"
#include "skin/ProgressBar.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"

namespace {

constexpr int kNoSlot = 255;

bool HasText(const char* text) { return text != nullptr && text[0] != 0; }

// A null element is skipped, so callers can pass elements the skin may not have.
void SetVisible(SkinElement* element, bool visible) {
  if (element == nullptr || element->IsVisible() == visible) return;
  if (visible) {
    element->Show(true);
  } else {
    element->Hide(true);
  }
}

}  // namespace

// The state is detached only while it still points here, since another form may have attached
// itself in the meantime. The state has to exist until then or be unset first.
DestinationProgressForm::~DestinationProgressForm() {
  if (state_ != nullptr && state_->GetForm() == this) state_->SetForm(nullptr);
}

void DestinationProgressForm::SetProgressState(DestinationProgressState* state) {
  state_ = state;
  if (state_ != nullptr) state_->SetForm(this);
}

int DestinationProgressForm::DeviceIconState(int value) {
  if (value == 0) return 2;
  if (value == 1) return 0;
  return 1;
}

// Values 51 to 53 become icon states 1 to 3, while value 0 has state 4 and not state 0, which is
// kept for failure.
int DestinationProgressForm::ConnectionIconState(int value) {
  switch (value) {
    case 0: return 4;
    case 51: return 1;
    case 52: return 2;
    case 53: return 3;
    default: return 0;  // 50 (failed) and anything unknown
  }
}

void DestinationProgressForm::Lock() {
  GuidanceInfo* guidance = guidance_;
  if (guidance != nullptr && guidance->lock != nullptr) guidance->lock->Lock();
}

void DestinationProgressForm::Unlock() {
  GuidanceInfo* guidance = guidance_;
  if (guidance != nullptr && guidance->lock != nullptr) guidance->lock->Unlock();
}

RouteRequestStatus* DestinationProgressForm::CurrentStatus(bool* hasRequest) {
  // The pointer is loaded once, so the null tests and the uses below see the same value even if
  // Update clears the member from the other thread.
  GuidanceInfo* guidance = guidance_;
  // The request under way, else the guided one: before the first route is guided only the
  // running request has a status to show.
  RouteRequestManager* request = nullptr;
  if (guidance != nullptr) request = guidance->activeRequest != nullptr ? guidance->activeRequest : guidance->lastSuccessfulRequest;
  // Reported before the early returns, so that ShowSlot can tell a request without a status slot
  // from no request at all.
  if (hasRequest != nullptr) *hasRequest = request != nullptr;
  if (request == nullptr) return nullptr;
  const int slot = request->GetId();
  if (slot < 0 || slot == kNoSlot) return nullptr;
  return guidance->GetRouteRequestStatus(slot);
}

void DestinationProgressForm::OnLoad() {
  ScreenForm::OnLoad();
  auto* root = dynamic_cast<SkinContainer*>(GetElement());
  // Without a container nothing is registered either; the two flags stay false and OnUnload then
  // has nothing to remove.
  if (root == nullptr) return;
  connectLabel_ = root->FindChildByName("LableConnect");
  gpsIcon_ = dynamic_cast<NStateIcon*>(root->FindChildByName("GPSIcon"));
  cradleIcon_ = dynamic_cast<NStateIcon*>(root->FindChildByName("CradleIcon"));
  commIcon_ = dynamic_cast<NStateIcon*>(root->FindChildByName("CommIcon"));
  rasIcon_ = dynamic_cast<NStateIcon*>(root->FindChildByName("RASIcon"));
  progressBar_ = dynamic_cast<ProgressBar*>(root->FindChildByName("RouteProgressIcon"));
  calculatingLabel_ = root->FindChildByName("LableCalculating");
  progressLabel_ = root->FindChildByName("LableProgress");
  title_ = root->FindChildByName("Title");

  SetVisible(calculatingLabel_, true);
  SetVisible(progressBar_, false);
  SetVisible(progressLabel_, false);
  UpdateTexts();
  UpdateStatusMasks();
  // The flag keeps a second load from registering the form twice.
  if (table_ != nullptr && !observing_) {
    table_->AddObserver(this);
    observing_ = true;
  }
  // Handled directly instead of posted, so the icons show the table's present values before OnLoad
  // returns.
  for (int slot : {2, 0, 4, 5}) {
    SEV_USER event;
    event.first = slot;
    event.second = kSlotEvent;
    OnUserEvent(&event);
  }
  if (progressBar_ != nullptr) {
    Lock();
    // The percentage is copied under the lock, as the status may be read only there; without a
    // status the bar starts at 0.
    RouteRequestStatus* status = CurrentStatus();
    const int percent = status != nullptr ? status->progress : 0;
    Unlock();
    progressBar_->SetPercent(percent, true);
  }
  if (GuidanceInfo* guidance = guidance_; guidance != nullptr && !listening_) {
    guidance->AddListener(this);
    listening_ = true;
  }
}

// Both sources are left before the element pointers are cleared. A slot event still waiting then
// finds null icons and a null bar and skips them.
void DestinationProgressForm::OnUnload() {
  if (observing_ && table_ != nullptr) table_->RemoveObserver(this);
  observing_ = false;
  if (GuidanceInfo* guidance = guidance_; listening_ && guidance != nullptr) guidance->RemoveListener(this);
  listening_ = false;
  connectLabel_ = calculatingLabel_ = progressLabel_ = title_ = nullptr;
  gpsIcon_ = cradleIcon_ = commIcon_ = rasIcon_ = nullptr;
  progressBar_ = nullptr;
  ScreenForm::OnUnload();
}

void DestinationProgressForm::UpdateTexts() {
  if (state_ == nullptr) return;
  SkinManager* skin = SkinManager::Instance();
  // Id 0, a missing skin manager and a missing text all give null, and the element then keeps the
  // text it had.
  auto text = [skin](std::int32_t id) { return skin != nullptr && id != 0 ? skin->GetText(id) : nullptr; };
  if (title_ != nullptr) {
    if (const char* title = text(state_->GetTitleTextId()); HasText(title)) title_->SetText(title, true);
  }
  if (calculatingLabel_ != nullptr) {
    if (const char* label = text(state_->GetLabelTextId()); HasText(label)) calculatingLabel_->SetText(label, true);
    // A new text brings the calculating label back in place of the connection label, until a slot
    // 5 event switches them again.
    SetVisible(calculatingLabel_, true);
    SetVisible(connectLabel_, false);
  }
}

// Sets the masks of the "ErrorMessage" observer from the request's two confirm flags. With
// confirmFirst 1 and confirmService 0, slots 0 and 2 get false and slots 4 and 5 get true.
void DestinationProgressForm::UpdateStatusMasks() {
  SkinElement* root = GetElement();
  auto* container = dynamic_cast<SkinContainer*>(root);
  auto* message = container != nullptr ? dynamic_cast<PriorityStateObserver*>(container->FindChildByName("ErrorMessage"))
                                       : nullptr;
  if (message == nullptr || table_ == nullptr) return;
  // OnUserEvent calls this with the lock already held, so the lock must let the same thread take
  // it again.
  Lock();
  RouteRequestStatus* status = CurrentStatus();
  const bool position = status != nullptr && status->confirmFirst != 0;
  const bool connection = status != nullptr && status->confirmService != 0;
  Unlock();
  if (status == nullptr) return;
  table_->SetMask(message, 0, !position);
  table_->SetMask(message, 2, !position);
  table_->SetMask(message, 4, !connection);
  table_->SetMask(message, 5, !connection);
  message->OnTopChanged();
}

void DestinationProgressForm::Post(std::int32_t value, std::int32_t kind) {
  // On the heap because the event is handled after this call has returned.
  auto* event = new SEV_USER;
  event->first = value;
  event->second = kind;
  PostEvent(event);
}

void DestinationProgressForm::OnSlotChanged(int slot) {
  // Only the slot number travels; ShowSlot reads the value when the event is handled, so several
  // quick changes all end in the latest value.
  if (slot == 0 || slot == 2 || slot == 4 || slot == 5) Post(slot, kSlotEvent);
}

void DestinationProgressForm::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  if (source == nullptr && changes == nullptr) {
    // With the pointer cleared, OnUnload no longer calls RemoveListener on a snapshot that has
    // gone.
    guidance_ = nullptr;
    return;
  }
  // A single null is no farewell and is ignored.
  if (source == nullptr || changes == nullptr) return;
  const bool statusChanged = changes->statusChanged != 0 || changes->statusDestinationsChanged != 0;
  if (!statusChanged || changes->selectedStatusSlot == kNoSlot) return;
  RouteRequestStatus* status = source->GetRouteRequestStatus(changes->selectedStatusSlot);
  // The number is copied into the event, so no status pointer crosses to the other thread.
  if (status != nullptr && status->state == RouteRequestManager::kRunning) Post(status->progress, kPercentEvent);
}

void DestinationProgressForm::OnUserEvent(SEV_USER* event) {
  if (event == nullptr) return;
  Lock();
  if (event->second == kPercentEvent) {
    // The masks are refreshed with each percentage because the confirm flags they follow post no
    // event of their own.
    UpdateStatusMasks();
    if (progressBar_ != nullptr) progressBar_->SetPercent(event->first, true);
  } else if (event->second == kSlotEvent) {
    ShowSlot(event->first);
  }
  Unlock();
}

// With the flag clear, an icon of four or more states goes to state 3 and one with fewer is
// hidden. The caller has checked table_.
void DestinationProgressForm::ShowFlagIcon(NStateIcon* icon, int slot, bool flag) {
  if (icon == nullptr) return;
  if (flag) {
    SetVisible(icon, true);
    icon->SetState(DeviceIconState(table_->GetSlot(slot)), true);
  } else if (icon->GetStateCount() > 3) {
    icon->SetState(3, true);
  } else {
    SetVisible(icon, false);
  }
}

void DestinationProgressForm::ShowSlot(int slot) {
  if (table_ == nullptr) return;
  bool hasRequest = false;
  RouteRequestStatus* status = CurrentStatus(&hasRequest);
  switch (slot) {
    case 0:
      if (cradleIcon_ != nullptr) cradleIcon_->SetState(DeviceIconState(table_->GetSlot(0)), true);
      break;
    case 2:
      // Without a status the flag is unknown, so the icon stays as it is.
      if (status != nullptr) ShowFlagIcon(gpsIcon_, 2, status->confirmFirst != 0);
      break;
    case 4:
      if (status != nullptr) ShowFlagIcon(commIcon_, 4, status->confirmService != 0);
      break;
    case 5: {
      if (rasIcon_ != nullptr) rasIcon_->SetState(ConnectionIconState(table_->GetSlot(5)), true);
      // A request without a status slot changes nothing.
      if (hasRequest && status == nullptr) break;
      // False without a request too, so a skin with "hideonconnect" then hides the icon and the
      // connection label.
      const bool connecting = status != nullptr && status->confirmService != 0;
      if (rasIcon_ != nullptr && HasText(rasIcon_->GetProperty("hideonconnect"))) {
        SetVisible(rasIcon_, connecting);
        SetVisible(connectLabel_, connecting);
      }
      if (status != nullptr && progressBar_ != nullptr && HasText(progressBar_->GetProperty("hideondialing"))) {
        SetVisible(progressBar_, !connecting);
        SetVisible(calculatingLabel_, !connecting);
      }
      break;
    }
    default:
      break;
  }
}
