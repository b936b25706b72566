#include "guidanceui/VanishingCalcProgressBox.h"

#include "engine/ScopedLock.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "routing/request/RouteRequestManager.h"
#include "skin/SkinEvents.h"

using namespace screen_readings;

namespace {

SEV_USER* LevelEvent(std::uint8_t level) {
  auto* event = new SEV_USER;
  event->first = level;
  return event;
}

}  // namespace

VanishingCalcProgressBox::~VanishingCalcProgressBox() { Leave(); }

void VanishingCalcProgressBox::Leave() {
  GuidanceInfo* info = guidance_.exchange(nullptr);
  // Once removed (under the snapshot's lock) no update of it runs any more.
  if (info != nullptr && listening_) info->RemoveListener(this);
  listening_ = false;
}

std::uint8_t VanishingCalcProgressBox::LevelOf(std::uint8_t percent) {
  return percent >= 100 ? kHidden : static_cast<std::uint8_t>((percent + 5) / 10);
}

int VanishingCalcProgressBox::Create() {
  const int result = NStateIcon::Create();
  GuidanceInfo* info = guidance_.load();
  if (result != kCreated || info == nullptr) return result;
  if (!listening_) {
    info->AddListener(this);
    listening_ = true;
  }
  bool calculating = false;
  std::uint8_t percent = 0;
  {
    ScopedLock hold(info->lock);
    if (RouteRequestManager* followed = GetActiveRouteRequest(*info)) {
      calculating = IsRouteCalculating(*info, followed->GetId());
      percent = GetCalculationProgress(*info, followed->GetId());
    }
  }
  if (calculating) {
    // Truncated here: the box shows how far the calculation has got, not where it is heading.
    const std::uint8_t level = static_cast<std::uint8_t>(percent / 10);
    lastLevel_ = level;
    SetLevel(level);
  } else {
    lastLevel_ = 0;
  }
  return result;
}

void VanishingCalcProgressBox::Destroy() {
  Leave();
  NStateIcon::Destroy();
}

void VanishingCalcProgressBox::Update(GuidanceInfo* info, GuidanceChangeSet* changes) {
  if (info == nullptr && changes == nullptr) {
    guidance_ = nullptr;
    listening_ = false;
    return;
  }
  if (info == nullptr || changes == nullptr) return;
  if (!RequestStatusChanged(*changes) && !RequestDestinationsChanged(*changes)) return;
  const std::int32_t slot = GetChangedStatusSlot(*changes);
  if (slot == GuidanceChangeSet::kNoStatusSlot) return;
  if (!IsCreated() || !IsLoaded()) return;
  // Any status but a running calculation hides the box; the level is then "hidden" too, so that
  // the next calculation shows again even when it starts at the level the last one stopped at.
  const std::uint8_t level =
      IsRouteCalculating(*info, slot) ? LevelOf(GetCalculationProgress(*info, slot)) : kHidden;
  if (level == lastLevel_.exchange(level)) return;
  PostEvent(LevelEvent(level));
}

void VanishingCalcProgressBox::OnUserEvent(SEV_USER* event) {
  if (event != nullptr) SetLevel(event->first);
}

void VanishingCalcProgressBox::SetLevel(int level) {
  if (level < 0 || level >= kStates) {
    Hide(true);
    return;
  }
  SelectState(level, true);
  Show(true);
}
