// The favourite about to be saved: the destination, the name it is to be stored under, the save
// screen's title, where the user returns afterwards and whether saving is allowed now. A name
// is stored once: saving under an existing name replaces that favourite. User-interface thread.
#pragma once

#include <string>

#include "routing/DestinationRecord.h"

class CountryAliasTable;
class ProvinceAliasTable;
class SkinMessageHandler;

class FavouriteEntry {
 public:
  // Title texts of the save screen.
  static constexpr int kSaveDestinationTitle = 20200;
  static constexpr int kSavePositionTitle = 20201;
  static constexpr int kEditTitle = 20202;
  // The longest name a favourite keeps (its record's field without the terminator).
  static constexpr std::size_t kMaxNameLength = DestinationRecord::kTextSize - 1;

  virtual ~FavouriteEntry() = default;

  // The record and, as the name to save under, the record's own name. The entry forgets which
  // favourite it was loaded from.
  void SetDestination(const DestinationRecord& record);
  // As SetDestination, for a favourite read from the store: saving it again under its unchanged
  // name overwrites it without asking.
  void LoadFavourite(const DestinationRecord& record);

  // Does nothing (false) while saving is inhibited. Otherwise replaces the favourite of the
  // entry's name (in rename mode, the one of the record's old name) by the record under the
  // entry's name, and any other favourite of that name goes; false when the store does not open
  // or the favourite was not written, which leaves the old one in the store.
  bool Save();
  void DeleteExisting();
  // Whether a favourite of the entry's name exists, case ignored.
  bool NameExists() const;
  // Whether the name is that of the favourite the entry was loaded from, unchanged.
  bool IsLoadedName(const std::string& name) const { return !loadedFrom_.empty() && name == loadedFrom_; }
  // Deletes every favourite of that geocode type.
  void DeleteByGeocodeType(int type);

  void SetName(const std::string& name) { name_ = name; }
  const std::string& GetName() const { return name_; }
  void SetSaveInhibited(bool inhibited) { saveInhibited_ = inhibited; }
  bool IsSaveInhibited() const { return saveInhibited_; }
  void SetTitle(int textId) { title_ = textId; }
  int GetTitle() const { return title_; }
  void SetReturnArea(int area) { returnArea_ = area; }
  int GetReturnArea() const { return returnArea_; }
  void SetListSelection(int selection) { listSelection_ = selection; }
  int GetListSelection() const { return listSelection_; }
  void SetRenameMode(bool on) { renameMode_ = on; }
  bool IsRenameMode() const { return renameMode_; }
  void SetAliasTables(const CountryAliasTable* countries, const ProvinceAliasTable* provinces) {
    countries_ = countries;
    provinces_ = provinces;
  }
  const CountryAliasTable* GetCountryAliasTable() const { return countries_; }
  // The text entry's listener that opens the name keyboard from the save screen's name field.
  void SetKeyboardListener(SkinMessageHandler* listener) { keyboardListener_ = listener; }
  SkinMessageHandler* GetKeyboardListener() const { return keyboardListener_; }
  DestinationRecord& GetRecord() { return record_; }
  const DestinationRecord& GetRecord() const { return record_; }
  const std::string& GetLoadedName() const { return loadedFrom_; }

 private:
  std::string name_;
  bool saveInhibited_ = true;
  int title_ = 0;
  int returnArea_ = -1;
  int listSelection_ = 0;
  bool renameMode_ = false;
  const CountryAliasTable* countries_ = nullptr;
  const ProvinceAliasTable* provinces_ = nullptr;
  SkinMessageHandler* keyboardListener_ = nullptr;
  DestinationRecord record_;
  // The name of the stored favourite the entry holds; empty for a new one.
  std::string loadedFrom_;
};
