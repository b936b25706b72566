/*
 * Builds the overview's rows from the traffic store and writes the user's place in them back. A
 * store change reaches Update, which posts to OnCallback, which runs Refresh; Refresh filters the
 * messages and adds a row with a heap record for each one shown, plus country headers.
 * StoreSelection goes the other way, from the selected row through the message id in its record to
 * the message in the store. OnLoad finds the elements and starts listening, and OnUnload undoes
 * this before it drops the element pointers. loaded_ gates the posted work, and listening_ tells
 * whether a listener is still to be removed.
 */
#include "guidanceui/TrafficMessageListView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/TmcNotification.h"
#include "app/frame/AppCore.h"
#include "app/frame/NavAppObject.h"
#include "app/PositionRecord.h"
#include "engine/GeoCoord.h"
#include "engine/ScopedLock.h"
#include "engine/TtiEventCatalog.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "guidanceui/TrafficListEntry.h"
#include "guidanceui/TrafficListEntryFactory.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/NStateIcon.h"
#include "skin/SkinContainer.h"
#include "skin/SkinMessage.h"
#include "guidanceui/TrafficTexts.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/model/TrafficMessageStore.h"

using namespace traffic_texts;

namespace {

constexpr int kListSelectionMessage = 24;
constexpr int kElementDestroyedMessage = 2;
constexpr std::int32_t kTmcProKind = 4;

// The active destination as a map point, when there is one.
std::optional<MapPoint> ActiveDestination() {
  NavAppObject* application = NavAppObject::Get();
  AppCore* core = application != nullptr ? application->GetCore() : nullptr;
  PositionRecord destination;
  // Without an application core or an active destination there is no point, and the filter then
  // treats located messages as equally far.
  if (core == nullptr || !core->GetActiveDestination(destination)) return std::nullopt;
  MapPoint point;
  point.SetFromGeoCoord(GeoCoord(destination.latitude, destination.longitude));
  return point;
}

}  // namespace

TrafficMessageListView::TrafficMessageListView(GuidanceInfo* info, TtiEventCatalog* eventTypes,
                                               TrafficListSelection selection)
    : guidanceInfo_(info), eventTypes_(eventTypes), selection_(selection) {}

TrafficMessageListView::~TrafficMessageListView() {
  GuidanceInfo* info = guidanceInfo_.load();
  // Still set only if the form was not unloaded and the snapshot did not sign off through Update.
  if (listening_ && info != nullptr) info->RemoveListener(this);
  // A posted callback still waiting would otherwise reach a destroyed view.
  MainThreadInvoker::Instance()->CancelForTarget(this);
}

// Maps the five levels onto the states the icon has. Level 3, for example, gives state 0 on a
// two-state icon, 1 on a three-state icon and 3 on one with more.
int TrafficMessageListView::ReceptionIconState(int level, int states) {
  static constexpr int kTwoStates[] = {0, 0, 1, 0, 1};
  static constexpr int kThreeStates[] = {0, 1, 2, 1, 2};
  static constexpr int kFourStates[] = {0, 1, 2, 3, 4};
  if (level < 0 || level > 4) return -1;
  if (states <= 2) return kTwoStates[level];
  if (states == 3) return kThreeStates[level];
  return kFourStates[level];
}

void TrafficMessageListView::SetReceiverState(int level) {
  if (level < 0 || level > 4) return;
  // Kept even while there is no icon, so that OnLoad can show the last level reported before the
  // form was loaded.
  receiverState_ = level;
  if (receiverIcon_ != nullptr) {
    const int state = ReceptionIconState(level, receiverIcon_->GetStateCount());
    if (state >= 0) receiverIcon_->SetState(state, true);
  }
}

void TrafficMessageListView::OnStationInfo(const TmcNotification& notification) {
  // The receiver opening and closing says nothing about the reception.
  if (notification.id == TmcNotification::kFound || notification.id == TmcNotification::kLost) return;
  SetReceiverState(notification.tmcHealth);
}

void TrafficMessageListView::OnLoad() {
  ScreenForm::OnLoad();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  list_ = root != nullptr ? dynamic_cast<ListBox*>(root->FindChildByName("TTIList")) : nullptr;
  timeText_ = root != nullptr ? root->FindChildByName("TimeInfo") : nullptr;
  notAvailable_ = root != nullptr ? root->FindChildByName("TTINotAvailable") : nullptr;
  receiverIcon_ = root != nullptr ? dynamic_cast<NStateIcon*>(root->FindChildByName("TMC_Icon")) : nullptr;
  if (list_ != nullptr) {
    // A missing, zero or negative property falls back to the default, so maxEntries_ stays
    // positive and Refresh can cast it to an unsigned size.
    const int max = list_->GetIntProperty("MaxNumMessages", 0);
    maxEntries_ = max > 0 ? max : kMaxEntriesDefault;
    list_->SetGenerator(new TrafficListEntryFactory(), true);
  }
  SetReceiverState(receiverState_.load());
  // Set before the listener is added, because Update drops changes while the view is not loaded.
  loaded_ = true;
  if (GuidanceInfo* info = guidanceInfo_.load(); info != nullptr && !listening_) {
    info->AddListener(this);
    listening_ = true;
  }
  // Read before Refresh, since a StoreSelection during the rebuild would overwrite it. It is
  // applied afterwards, when the rows to scroll to exist; a negative value counts as 0.
  const std::int32_t top = selection_.top != nullptr ? *selection_.top : 0;
  Refresh();
  if (list_ != nullptr) list_->SetFirstVisible(std::max(top, 0));
}

void TrafficMessageListView::OnUnload() {
  // Cleared first, so that an Update arriving during the unload posts nothing more.
  loaded_ = false;
  if (GuidanceInfo* info = guidanceInfo_.load(); info != nullptr && listening_) info->RemoveListener(this);
  listening_ = false;
  if (list_ != nullptr) {
    // Needs list_ still set, as the records can be reached only through the list's entries.
    ClearRows();
    list_->SetGenerator(nullptr, false);
  }
  // Comes after the listener is removed, when no further change can post a new callback.
  MainThreadInvoker::Instance()->CancelForTarget(this);
  list_ = nullptr;
  timeText_ = nullptr;
  notAvailable_ = nullptr;
  receiverIcon_ = nullptr;
  ScreenForm::OnUnload();
}

void TrafficMessageListView::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  // Two null arguments tell the view to forget the snapshot. With listening_ cleared, neither
  // OnUnload nor the destructor calls RemoveListener on it.
  if (source == nullptr && changes == nullptr) {
    guidanceInfo_ = nullptr;
    listening_ = false;
    return;
  }
  if (!loaded_ || changes == nullptr || changes->trafficStoreValue == 0) return;
  // The rebuild is posted because it touches skin elements, which belong to the user-interface
  // thread.
  MainThreadInvoker::Instance()->Post(this, 0, 0, 0, nullptr);
}

void TrafficMessageListView::OnCallback(std::int32_t, std::int32_t, std::int32_t, void*) {
  // The form may have been unloaded between the post and this call.
  if (loaded_) Refresh();
}

bool TrafficMessageListView::HandleMessage(SkinElement* element, SkinMessage* message) {
  // The null check on element matters: without it a null element would match the null list_ of an
  // unloaded form.
  if (element == nullptr || element != static_cast<SkinElement*>(list_) || message == nullptr) return false;
  if (message->type != kListSelectionMessage && message->type != kElementDestroyedMessage) return false;
  OnStore();
  return true;
}

void TrafficMessageListView::StoreSelection() {
  GuidanceInfo* info = guidanceInfo_.load();
  if (info == nullptr || list_ == nullptr) return;
  // Held until the message is copied, so that the store cannot change between the lookup and the
  // copy.
  ScopedLock hold(info->lock);
  TrafficMessageStore* store = screen_readings::GetTrafficStore(*info);
  const int row = list_->GetSelected();
  ListEntry* entry = store != nullptr ? list_->GetEntry(row) : nullptr;
  // An empty list selects nothing: a row kept from before would open a blank detail.
  if (entry == nullptr) {
    if (selection_.selection != nullptr) *selection_.selection = -1;
    return;
  }
  const auto* record = reinterpret_cast<const TrafficListEntryRecord*>(entry->userData);
  // The record holds an id and not a pointer, so a message that has left the store since the rows
  // were built is simply not found. Header rows have no record and end the same way: the selection
  // becomes -1, while the stored message and top row stay as they were.
  TrafficMessage* message = record != nullptr ? store->FindMessage(record->messageId) : nullptr;
  if (message == nullptr) {
    if (selection_.selection != nullptr) *selection_.selection = -1;
    return;
  }
  if (selection_.message != nullptr) *selection_.message = *message;
  // This is the row in the list, country headers counted, as Refresh uses it to select again.
  if (selection_.selection != nullptr) *selection_.selection = row;
  if (selection_.top != nullptr) *selection_.top = list_->GetFirstVisible();
}

std::string TrafficMessageListView::DistanceText(std::int32_t kilometres) const {
  return traffic_texts::DistanceText(kilometres, units_);
}

// Joins icon position, road number, section and event text. With position 12, road A8, only the
// start road Ulm and the default format, the text begins "12#A8^n^Ulm^n^". Without a detail the
// icon is followed directly by the event text. Only the first event is used.
std::string TrafficMessageListView::RowText(const TrafficMessage& message) const {
  std::string text;
  const TtiEventTypeInfo* type = nullptr;
  if (message.events.GetSize() > 0 && eventTypes_ != nullptr) {
    type = eventTypes_->FindEventType(message.events[0].code);
    if (type != nullptr) {
      const bool onRoute = message.detail != nullptr && message.detail->onRoute != 0;
      text = std::to_string(type->GetPosition(onRoute)) + "#";
    }
  }
  if (const TrafficMessageDetail* detail = message.detail.get()) {
    if (IsSet(detail->roadNumber)) text += std::string(detail->roadNumber) + "^n^";
    std::string road;
    if (IsSet(detail->startRoad) && IsSet(detail->endRoad)) {
      road = Format(PropertyOr(list_, "RoadInfoBetween", "%s -^n^%s"), {detail->startRoad, detail->endRoad});
    } else if (IsSet(detail->startRoad) || IsSet(detail->endRoad)) {
      road = Format(PropertyOr(list_, "RoadInfoAt", "%s"), {IsSet(detail->startRoad) ? detail->startRoad : detail->endRoad});
    }
    // The break is added even when there is no section, so the event text keeps its place in the
    // row.
    text += road + "^n^";
  }
  if (type != nullptr) {
    if (const char* description = SkinText(type->GetDescription())) {
      const std::int32_t quantity = message.events[0].value;
      // A quantity of 0 means none is given, and the placeholder is filled with an empty text.
      const std::string q = quantity != 0 ? DistanceText(quantity) : std::string();
      text += Format(description, {q.c_str()});
    }
  }
  return text;
}

void TrafficMessageListView::ShowTime(const TrafficMessageStoreBase& store) {
  if (timeText_ == nullptr) return;
  const DateTime& t = store.lastUpdate;
  char minutes[16];
  // Only the minutes are padded: hour 8 and minute 5 give "8:05".
  std::snprintf(minutes, sizeof minutes, t.minute > 9 ? "%u" : "0%u", static_cast<unsigned>(t.minute));
  char time[64];
  std::snprintf(time, sizeof time, "%u.%u.%u, %u:%s", static_cast<unsigned>(t.day), static_cast<unsigned>(t.month),
                static_cast<unsigned>(t.year), static_cast<unsigned>(t.hour), minutes);
  const char* label = SkinText(kUpdateLabelText);
  // Without a label the time stands alone.
  const std::string text = label != nullptr ? Format(PropertyOr(timeText_, "TimeInfo", "%s: %s"), {label, time}) : time;
  timeText_->SetText(text.c_str(), false);
}

void TrafficMessageListView::ClearRows() {
  if (list_ == nullptr) return;
  for (int i = 0, count = list_->GetEntryCount(); i < count; ++i) {
    ListEntry* entry = list_->GetEntry(i);
    if (entry == nullptr) continue;
    // The view owns the records that Refresh allocated, so they must be freed before the list
    // drops its entries.
    delete reinterpret_cast<TrafficListEntryRecord*>(entry->userData);
    // Zeroed so that a StoreSelection before Clear is done sees a row without a record and not a
    // freed one.
    entry->userData = 0;
  }
  list_->Clear(false);
}

void TrafficMessageListView::Refresh() {
  bool result = false;
  GuidanceInfo* info = guidanceInfo_.load();
  if (list_ != nullptr) {
    // Read before the rows go, to keep the scroll position across the rebuild.
    const int firstVisible = list_->GetFirstVisible();
    ClearRows();
    if (info != nullptr) {
      ScopedLock hold(info->lock);
      if (TrafficMessageStore* store = screen_readings::GetTrafficStore(*info)) {
        ShowTime(*store);
        const std::int32_t country = screen_readings::GetCountryCode(*info);
        TrafficMessageFilter filter(country);
        filter.SetDestination(ActiveDestination());
        TrafficMessageList messages;
        result = filter.Apply(*store, settings_, messages);
        // Starts at the current country, so its messages at the top get no header. With 49 current
        // and groups 49, 49, 43, 43, 41, headers go before the first 43 and before 41. A later
        // part that begins with 49 again gets a header for it.
        std::int32_t lastCountry = country;
        // The limit counts messages only; header rows come on top of it.
        const std::size_t shown = std::min(messages.size(), static_cast<std::size_t>(maxEntries_));
        for (std::size_t i = 0; i < shown; ++i) {
          const TrafficMessage& message = *messages[i];
          const std::string text = RowText(message);
          if (message.group != lastCountry) {
            const char* header = SkinText(kCountryTextBase + message.group);
            // User data 0 marks the row as a header. If the skin has no text for the country, the
            // messages follow without one.
            if (IsSet(header)) list_->AddEntry(header, -1, nullptr, -1, false, 0);
          }
          lastCountry = message.group;
          // Owned by the list entry through its user data until ClearRows deletes it.
          auto* record = new TrafficListEntryRecord{message.id, message.kind == kTmcProKind ? 1u : 0u};
          list_->AddEntry(text.c_str(), -1, nullptr, -1, false, reinterpret_cast<std::intptr_t>(record));
        }
        list_->SetFirstVisible(firstVisible);
        const std::int32_t wanted = selection_.selection != nullptr ? *selection_.selection : -1;
        // A saved row that no longer exists, or -1, falls back to the first row.
        list_->Select(wanted >= 0 && wanted < list_->GetEntryCount() ? wanted : 0, false);
      }
    }
    if (result) {
      list_->Show(true);
      if (timeText_ != nullptr) timeText_->Show(true);
    } else {
      list_->Hide(true);
      if (timeText_ != nullptr) timeText_->Hide(true);
    }
  }
  // Outside the list's branch, so that the notice also appears when the form has no list, snapshot
  // or store.
  if (notAvailable_ != nullptr) {
    if (result) {
      notAvailable_->Hide(true);
    } else {
      notAvailable_->Show(true);
    }
  }
}
