// The POI input of the destination controller: what was entered for a search by name (name,
// country, city, postcode, region, suburb) or around the position (radius), the category chosen in
// each of the two search modes, their memory in the settings section "DestinationSubsystem", and
// the record a POI search is started with. The categories are nodes of the host's POI category
// configuration; mode 1 works under its top-level category 1, mode 2 under category 2.
#pragma once

#include <cstdint>
#include <string>

#include "app/screen/AreaDelegate.h"
#include "destination/freeinput/PoiInputState.h"
#include "foundation/GrowableArray.h"
#include "foundation/String.h"
#include "mapview/ByteBlob.h"

class CountryAliasTable;
class ISkinHost;
class NavEngineApi;
class PoiCategoryNode;
class PoiCategoryTree;
class PoiScreenBase;
class ProvinceAliasTable;
class SettingsStore;
class SkinForm;

class PoiController : public AreaDelegate, public PoiInputState {
 public:
  static constexpr std::int32_t kStartScreen = 0;
  // The areas of the start screen, the search by name and the search around the position.
  static constexpr int kStartArea = 29;
  static constexpr int kByNameArea = 30;
  static constexpr int kAroundArea = 31;
  // A stored around-category path longer than this is not taken.
  static constexpr std::uint16_t kMaxPathBytes = 32;
  // A category with this id heads its level, one with the next id follows it.
  static constexpr std::int32_t kFirstCategoryId = 100;
  static constexpr std::int32_t kSecondCategoryId = 101;

  PoiController() = default;
  ~PoiController() override;
  PoiController(const PoiController&) = delete;
  PoiController& operator=(const PoiController&) = delete;

  void SetSkinHost(ISkinHost* host) { skinHost_ = host; }
  void SetEngine(NavEngineApi* engine) { engine_ = engine; }
  void SetCountryAliasTable(CountryAliasTable* table) { countryAliasTable_ = table; }
  void SetProvinceAliasTable(ProvinceAliasTable* table) { provinceTable_ = table; }
  CountryAliasTable* GetCountryAliasTable() const { return countryAliasTable_; }
  ProvinceAliasTable* GetProvinceAliasTable() const { return provinceTable_; }
  // The application's settings store unless set.
  void SetSettingsStore(SettingsStore* store) { store_ = store; }
  // The POI category configuration; Bind takes the navigation host's when none was set.
  void SetPoiConfiguration(PoiCategoryTree* tree) { poiConfiguration_ = tree; }
  PoiCategoryTree* GetPoiConfiguration() const { return poiConfiguration_; }

  // ---- AreaDelegate ----
  // Loads the stored input and the countries the maps offer.
  void Bind() override;
  void Reset() override {}
  // Opens the start screen (area 29), the by-name screen (30) or the around screen (31); another
  // area opens nothing and gives the screen open before. The screen is given even when the skin could not show it.
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  // Closes the area's screen and deletes the form given (the caller took its values first).
  void DestroyForm(int type, SkinForm* form) override;

  // ---- DestinationBuilder ----
  // Mode 1: the name search in the by-name category (a category without POI types empties the
  // record); mode 2: the types of the around category within the radius. False on the start
  // screen.
  bool BuildDestination(DestinationRecord& record) override;

  // ---- PoiInputState ----
  void LoadPoiName() override;

  void SetMode(std::int32_t mode);
  std::int32_t GetCategoryMode() const { return categoryMode_; }
  // Stored as the category of the current mode; null changes nothing.
  void SetCategory(const PoiCategoryNode* node);
  // The category of the current mode: the stored one (in mode 2 else the stored path's) while it
  // lies under the mode's top-level category, else that top-level category. Kept as the mode's.
  const PoiCategoryNode* GetCurrentCategory();
  // The node's children in display order: id 100, id 101, then by the text behind "#".
  std::vector<const PoiCategoryNode*> GetSortedChildren(const PoiCategoryNode* node) const;
  // A search by name for the record's destination, in the by-name category: false (and the record
  // unchanged) when that category names no POI types.
  bool FillPoiByNameRequest(DestinationRecord& record);

  const IntArray& GetCountryNumbers() const { return countryNumbers_; }
  // The countries the maps offer, for a controller without an engine (Bind collects them anew).
  void SetCountryNumbers(const IntArray& numbers) { countryNumbers_ = numbers; }
  // The number of the country's name in the country alias table; -1 when it lacks it.
  int CountryNumberOf(const String& name) const;
  const ByteBlob& GetAroundPath() const { return aroundPath_; }
  std::int32_t radius = 0;
  // The search chosen on the start screen: 1 by name, 2 around; 0 before.
  std::int32_t startChoice = 0;
  String poiRegion;

  // ---- For the screens ----
  // The skin text of a category node; null when it has none.
  const char* CategoryText(const PoiCategoryNode* node) const;
  const char* SkinText(int number) const;
  // The text in the ANSI code page, as the skin's elements show it.
  static std::string Ansi(const String& text);
  String ReadText(const char16_t* name) const;
  void WriteText(const char16_t* name, const String& text);
  void WriteNumber(const char16_t* name, std::uint32_t value);
  void WritePath(const char16_t* name, const PoiCategoryNode* node);

 private:
  SettingsStore* Store() const;
  std::uint32_t ReadNumber(const char16_t* name, std::uint32_t defaultValue) const;
  // The order of two nodes: negative when a comes first.
  int CompareCategoryNodes(const PoiCategoryNode* a, const PoiCategoryNode* b) const;
  int SortRank(const PoiCategoryNode* node) const;

  static const char* FormName(int type);

  PoiScreenBase* form_ = nullptr;
  PoiCategoryTree* poiConfiguration_ = nullptr;
  std::int32_t categoryMode_ = 0;
  ProvinceAliasTable* provinceTable_ = nullptr;
  CountryAliasTable* countryAliasTable_ = nullptr;
  ISkinHost* skinHost_ = nullptr;
  SettingsStore* store_ = nullptr;
  ByteBlob aroundPath_;
  IntArray countryNumbers_;
  NavEngineApi* engine_ = nullptr;
};
