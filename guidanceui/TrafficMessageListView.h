// The traffic message overview ("TTIOverviewArea", the navigation unit's area 6): the messages of
// the route's traffic store in the list "TTIList", grouped by country with the current country
// first and ordered by the filter's fixed settings, the time of the last traffic update in
// "TimeInfo", the receiver's reception in "TMC_Icon", and "TTINotAvailable" while there is nothing
// to list. The selected row, the first visible row and a copy of the selected message are kept in
// the navigation unit, so that the detail views and a later opening find them.
//
// The snapshot's listener runs on the engine's thread and only posts a refresh when the traffic
// messages changed; the list is built on the user-interface thread under the snapshot's lock, which
// also guards the store. Skin texts used as formats are filled through the checked formatter.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/TmcInputAdapter.h"
#include "app/screen/ScreenForm.h"
#include "engine/Observer.h"
#include "foundation/ElementCallback.h"
#include "guidanceui/TrafficListPosition.h"
#include "guidanceui/TrafficMessageFilter.h"
#include "skin/SkinMessageHandler.h"

class ListBox;
class NStateIcon;
class TrafficMessage;
class TtiEventCatalog;
class UnitManager;

// Where the list keeps its place: the navigation unit's fields.
struct TrafficListSelection {
  std::int32_t* selection = nullptr;  // row selected, -1 none
  std::int32_t* top = nullptr;        // first visible row
  TrafficMessage* message = nullptr;  // copy of the selected message
};

class TrafficMessageListView : public ScreenForm,
                               public Observer,
                               public ElementCallback,
                               public SkinMessageHandler,
                               public TmcInputListener,
                               public TrafficListPosition {
 public:
  static constexpr const char* kFormName = "TTIOverviewArea";
  static constexpr int kMaxEntriesDefault = 300;
  static constexpr int kUpdateLabelText = 10201;
  static constexpr int kCountryTextBase = 5000;

  TrafficMessageListView(GuidanceInfo* info, TtiEventCatalog* eventTypes, TrafficListSelection selection);
  ~TrafficMessageListView() override;

  // The unit manager of the distance texts; without one the program's.
  void SetUnitManager(UnitManager* units) { units_ = units; }

  void OnLoad() override;
  void OnUnload() override;
  // Engine thread, snapshot lock held.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // The receiver: its messages are the engine's; its reports set the reception icon.
  void OnData(TmcRecordList*) override {}
  void OnStationInfo(const TmcNotification& notification) override;
  TmcInputAdapter* GetAdapter() override { return nullptr; }

  // The selected row's message into the navigation unit.
  void StoreSelection() override;
  void OnStore() override { StoreSelection(); }
  // Rebuilds the list (user-interface thread).
  void Refresh();
  // The reception level (0 to 4) on the icon; other levels change nothing.
  void SetReceiverState(int level);
  // The icon state of a reception level for an icon of that many states; -1 leaves it.
  static int ReceptionIconState(int level, int states);

  ListBox* GetList() const { return list_; }
  int GetMaxEntries() const { return maxEntries_; }
  int GetReceiverState() const { return receiverState_.load(); }

  // The text of a message's row (event icon, road, section, event text).
  std::string RowText(const TrafficMessage& message) const;

 private:
  void ClearRows();
  void ShowTime(const TrafficMessageStoreBase& store);
  std::string DistanceText(std::int32_t kilometres) const;

  std::atomic<GuidanceInfo*> guidanceInfo_;
  TtiEventCatalog* eventTypes_;
  TrafficListSelection selection_;
  UnitManager* units_ = nullptr;
  ListBox* list_ = nullptr;
  SkinElement* notAvailable_ = nullptr;
  SkinElement* timeText_ = nullptr;
  NStateIcon* receiverIcon_ = nullptr;
  int maxEntries_ = kMaxEntriesDefault;
  std::atomic<int> receiverState_{0};
  TrafficListSettings settings_;
  std::atomic<bool> loaded_{false};
  bool listening_ = false;
};
