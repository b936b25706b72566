// The list models of the recent and the stored destinations: each builds its screen when the
// destination controller's area is entered (as the area's delegate), keeps the list's first
// visible and selected entry between two visits and reads the selected entry from the store when
// the workflow takes it. The models live as long as the controller. User-interface thread.
#pragma once

#include <memory>

#include "app/screen/AreaDelegate.h"
#include "destination/controller/ChosenListSource.h"
#include "destination/lists/StoreListScreen.h"
#include "routing/DestinationRecord.h"

class ActionTarget;
class CountryAliasTable;
class ISkinHost;
class ProvinceAliasTable;

class StoreListModel : public AreaDelegate, public ChosenListSource {
 public:
  ~StoreListModel() override;

  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetAliasTables(CountryAliasTable* countries, ProvinceAliasTable* provinces) {
    countries_ = countries;
    provinces_ = provinces;
  }

  // AreaDelegate: the screen opened under the model's area name, with itself as handler.
  void Bind() override {}
  void Reset() override {}
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  // The selected entry read from the store; false without a selection or when the store does
  // not open.
  bool FillRecord(DestinationRecord& record) override;
  // A store of the model's kind, not yet opened.
  virtual std::unique_ptr<DestinationRecordDatabase> MakeStore() const = 0;
  const char* GetAreaName() const { return areaName_; }

  // The list starts again at its first entry, selected, on its next visit.
  void ResetPosition() { firstVisible = selected = 0; }
  StoreListScreen* GetScreen() const { return screen_; }
  CountryAliasTable* GetCountryAliasTable() const { return countries_; }

  int firstVisible = 0;
  int selected = 0;

 protected:
  explicit StoreListModel(const char* areaName) : areaName_(areaName) {}
  virtual StoreListScreen* MakeScreen() = 0;

  ISkinHost* host_ = nullptr;
  CountryAliasTable* countries_ = nullptr;
  // Kept for the stores' sake; they do not use it.
  ProvinceAliasTable* provinces_ = nullptr;

 private:
  const char* areaName_;
  StoreListScreen* screen_ = nullptr;
};

// The list screen of a model: restores the model's position on load, copies the list's position
// back into the model at every selection and on unload, and disables the buttons that need an
// entry while the store holds none.
class StoreListModelScreen : public StoreListScreen {
 public:
  void OnLoad() override;
  void OnUnload() override;
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

 protected:
  StoreListModelScreen(StoreListModel& model, StoreListKind kind);
  // The buttons disabled while the list is empty.
  virtual void DisableEmptyButtons();
  void CopyPositionToModel();

  StoreListModel& model_;
};

class RecentListModel : public StoreListModel {
 public:
  static constexpr const char* kAreaName = "RecentDestinationArea";
  RecentListModel() : StoreListModel(kAreaName) {}
  std::unique_ptr<DestinationRecordDatabase> MakeStore() const override;

 protected:
  StoreListScreen* MakeScreen() override;
};

class StoredListModel : public StoreListModel {
 public:
  static constexpr const char* kAreaName = "StoredDestinationArea";
  // The action with which the loaded entry goes to the controller's deletion state.
  static constexpr const char* kDeleteStateAction = "79";

  StoredListModel() : StoreListModel(kAreaName) {}
  std::unique_ptr<DestinationRecordDatabase> MakeStore() const override;
  void SetController(ActionTarget* controller) { controller_ = controller; }

  // Reads the selected favourite into the model's record and, when there was one, sends "79" to the
  // controller.
  void LoadSelectedForController();
  // Deletes the favourite named like the model's record.
  void DeleteLoadedEntry();
  const DestinationRecord& GetLoadedRecord() const { return record_; }

 protected:
  StoreListScreen* MakeScreen() override;

 private:
  DestinationRecord record_;
  ActionTarget* controller_ = nullptr;
};
