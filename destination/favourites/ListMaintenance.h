// The function unit that keeps the user's favourites and recent destinations: it saves a
// destination or the vehicle's position as a favourite under a typed name (asking before a
// favourite of another name is overwritten), renames and removes favourites, removes one or all
// recent destinations and shows the external-load and download views. It is its own form factory
// and the action target "ListMaintenance"; the destination controller owns it and registers it as
// object 5, so that "OpenKeyboard" actions for object 5 reach its text entry.
//
// User-interface thread, except SetLastFix, which the position thread calls under the lock handed
// in with SetPositionLock; action 1 reads the fix under that lock.
#pragma once

#include <functional>
#include <string>

#include "app/PositionRecord.h"
#include "app/screen/FunctionUnit.h"
#include "app/screen/IFormFactory.h"
#include "destination/favourites/FavouriteEntry.h"
#include "destination/favourites/TextEntryScreen.h"
#include "destination/screens/ListMaintenanceAccess.h"
#include "foundation/ActionTarget.h"
#include "foundation/CalendarTime.h"
#include "skin/SkinMessageHandler.h"

class CountryAliasTable;
class CriticalSection;
class DestinationSaveScreen;
class FavouriteEditListScreen;
class ISkinHost;
class LoadFavoritesFromExternalScreen;
class PoiOverrideMessageScreen;
class PositionManager;
class ProvinceAliasTable;
class RemoveRecentListScreen;
class SettingsAccess;
class SkinForm;

class ListMaintenance : public FunctionUnit,
                        public IFormFactory,
                        public SkinMessageHandler,
                        public ActionTarget,
                        public ListMaintenanceAccess {
 public:
  static constexpr int kObjectId = 5;
  static constexpr const char* kTargetName = "ListMaintenance";
  // Elements of the save menu: 78 saves, 73 cancels.
  static constexpr int kSaveButton = 78;
  static constexpr int kCancelButton = 73;
  // The save screen's name field.
  static constexpr int kNameField = 65;

  using Clock = std::function<CalendarTime()>;

  ListMaintenance();
  ~ListMaintenance() override;
  ListMaintenance(const ListMaintenance&) = delete;
  ListMaintenance& operator=(const ListMaintenance&) = delete;

  // ---- Set by the destination controller.
  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetDestinationUnit(IFunctionUnit* unit) { destination_ = unit; }
  void SetAliasTables(CountryAliasTable* countries, ProvinceAliasTable* provinces);
  void SetPositionManager(PositionManager* positions) { positions_ = positions; }
  void SetPositionLock(CriticalSection* lock) { positionLock_ = lock; }
  void SetSettings(SettingsAccess* settings);
  // The local clock unless set.
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // ---- Function unit.
  // Registers the form factory and the screen manager, the text entry as the unit's input area.
  void* Activate(void* context) override;
  void Deactivate() override;

  // ---- Forms.
  SkinForm* CreateMenu(int type, const AreaRect& rect) override;
  void DestroyMenu(int type, SkinForm* form) override;
  SkinForm* CreateArea(int type, const AreaRect& rect) override;
  void DestroyArea(int type, SkinForm* form) override;
  SkinForm* CreateKeyboardForm(const KeyboardRequest& request, const AreaRect& rect) override;
  void DestroyKeyboardForm(const KeyboardRequest& request, SkinForm* form) override;

  // Clicks on the save (78) and cancel (73) buttons.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  bool OnAction(const char* action, SkinElement* element) override;

  // ---- Operations for other units.
  // The entry takes the record under the record's own name; saving is inhibited.
  void SetSaveRecord(const DestinationRecord& record) override;
  // As SetSaveRecord for a stored favourite: its unchanged name overwrites it without asking.
  void SetSaveFavourite(const DestinationRecord& record);
  void SetSaveTitle(int textId) { entry_.SetTitle(textId); }
  // Rename mode off, back to the caller afterwards: menu 0, area 1.
  void OpenSaveScreen();
  // Stores the record under its own name at once.
  bool SaveRecordNow(const DestinationRecord& record);
  void SetLastFix(const PositionRecord& fix) { lastFix_ = fix; }
  // Without force, a name that exists (case ignored) is not overwritten (kNameTaken), unless it is
  // the unchanged name of the favourite the entry was loaded from; kNotWritten when the store did
  // not take the favourite.
  SaveResult SaveWithName(const char* name, bool force) override;
  void PrepareSave(const DestinationRecord& record);
  void SetPendingName(const char* name) override;
  const DestinationRecord* GetPendingRecord() const override { return &entry_.GetRecord(); }
  // The overwrite question over whatever is shown.
  void AskOverwrite() override;
  // A confirmed name: saved, or the overwrite question when another favourite has it.
  void SaveTypedName(const char* name);

  // ---- State for the screens and the tests.
  FavouriteEntry& GetEntry() { return entry_; }
  TextEntryScreen& GetTextEntry() { return textEntry_; }
  const std::string& GetPendingName() const { return pendingName_; }
  int GetSelectedEntry() const { return selectedEntry_; }
  void SetSelectedEntry(int index) { selectedEntry_ = index; }
  bool GetSaveOnKeyboardClose() const { return saveOnKeyboardClose_; }
  CountryAliasTable* GetCountryAliasTable() const { return countries_; }
  SkinForm* GetAreaForm() const { return areaForm_; }
  FavouriteEditListScreen* GetFavouritesList() const { return favourites_; }
  RemoveRecentListScreen* GetRecentList() const { return recent_; }
  PoiOverrideMessageScreen* GetOverwriteQuestion() const { return question_; }
  LoadFavoritesFromExternalScreen* GetExternalLoad() const { return externalLoad_; }

 private:
  bool PositionRecordFavourite(const PositionRecord& fix, DestinationRecord& record) const;
  bool PhoneKeyboard() const;
  void OpenKeyboard(const char* standard, const char* phone);
  void LeaveSaveScreen();
  bool IsCurrent() const;
  void ConfirmOverwrite();
  void EnterAnotherName();

  ISkinHost* host_ = nullptr;
  IFunctionUnit* destination_ = nullptr;
  CountryAliasTable* countries_ = nullptr;
  ProvinceAliasTable* provinces_ = nullptr;
  PositionManager* positions_ = nullptr;
  CriticalSection* positionLock_ = nullptr;
  SettingsAccess* settings_ = nullptr;
  Clock clock_;

  SkinForm* areaForm_ = nullptr;
  int selectedEntry_ = -1;
  std::string pendingName_;
  bool saveOnKeyboardClose_ = false;
  FavouriteEntry entry_;
  TextEntryScreen textEntry_;
  PositionRecord lastFix_;

  DestinationSaveScreen* saveScreen_ = nullptr;
  FavouriteEditListScreen* favourites_ = nullptr;
  RemoveRecentListScreen* recent_ = nullptr;
  PoiOverrideMessageScreen* question_ = nullptr;
  LoadFavoritesFromExternalScreen* externalLoad_ = nullptr;
};
