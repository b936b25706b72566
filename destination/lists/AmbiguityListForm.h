// The result list of a destination search: one address line per candidate, the POIs of the
// user's preferred brands first under two headers, the bee-line distance of POIs found around the
// vehicle (kept current while it moves), an extra entry when a secondary route request could serve
// the results, and the number of results. The user's choice goes to the list model.
//
// User-interface thread, except OnPosition (the position device's thread), which only queues a
// rebuild.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "app/PositionRecord.h"
#include "app/screen/ScreenForm.h"
#include "foundation/ElementCallback.h"
#include "routing/DestinationRecord.h"
#include "skin/SkinMessageHandler.h"

class DestinationListModel;
class ListBox;
class PositionManager;
class SettingsAccess;
class UnitManager;

class AmbiguityListForm : public ScreenForm, public SkinMessageHandler, public PositionListener, public ElementCallback {
 public:
  static constexpr const char* kFormName = "AmbiguityArea";
  static constexpr int kListId = 67;
  static constexpr int kPreferredHeaderText = 53005;
  static constexpr int kOtherHeaderText = 53021;
  static constexpr int kAlternativeText = 6060;
  static constexpr int kLimitText = 8080;
  static constexpr int kDefaultLimit = 100;
  static constexpr int kOneResultText = 10083;
  static constexpr int kResultsText = 10084;

  AmbiguityListForm(DestinationListModel* model, PositionManager* positions);
  ~AmbiguityListForm() override;
  // The settings holding the preferred brands (the application's unless set) and the units of the
  // distances (the program's unless set).
  void SetSettings(SettingsAccess* settings) { settings_ = settings; }
  void SetUnitManager(UnitManager* units) { units_ = units; }

  void OnLoad() override;
  void OnUnload() override;
  void OnUserEvent(SEV_USER* event) override;
  // Queues a rebuild when the flag is set.
  virtual void RequestRebuild(bool flag);
  // The number of results to show (-1 nothing), and the rebuild that shows them.
  void SetResultCount(std::int32_t count) { resultCount_ = count; }
  void PostResultsArrived();

  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  void OnPosition(const PositionRecord& record) override;
  void OnCallback(std::int32_t code, std::int32_t first, std::int32_t second, void* data) override;
  // Lists the results again; a rebuild for a new position (keepChoice) keeps the result chosen.
  void Rebuild(bool keepChoice = false);

  // The header text: the skin text up to its first "#", the property text, then the rest.
  static std::string FormatHeaderText(const char* skinText, const char* property, std::size_t capacity);
  const std::vector<std::uint32_t>& GetPreferredBrands() const { return brands_; }
  bool IsListening() const { return listening_; }
  ListBox* GetList() const { return list_; }

 private:
  SkinElement* Find(const char* name);
  bool IsPreferred(const DestinationRecord& record) const;
  void ShowResultCount();
  // Hands the row's record to the model (a copy): a header's, none for the extra entry, a result's
  // when the records are still those shown (a tap takes no tour placeholder). True when a result
  // was handed on.
  bool SelectRow(std::intptr_t row, bool tapped);
  std::string DistanceText(const DestinationRecord& record, double latitude, double longitude);

  std::atomic<bool> listening_{false};
  std::int32_t resultCount_ = -1;
  ListBox* list_ = nullptr;
  DestinationListModel* model_;
  PositionManager* positions_;
  SettingsAccess* settings_ = nullptr;
  UnitManager* units_ = nullptr;
  std::vector<std::uint32_t> brands_;
  DestinationRecord headers_[2];
  // The generation of the model's results that the rows show (DestinationList::GetGeneration).
  std::uint64_t shownGeneration_ = 0;
  // A rebuild may wait in the invoker's queue.
  bool queued_ = false;
};
