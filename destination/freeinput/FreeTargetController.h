// The free destination input: the address the user types field by field (country, postcode, city,
// suburb, region, street, crossing, house number, or a POI name), kept between inputs in memory and
// in the settings section "DestinationSubsystem", its country kept one of the countries of the
// installed maps, and turned into a destination record for the destination workflow. While the
// vehicle moves a driving-hint form stands in for the input.
//
// A member of the destination controller, which sets its references, binds it once and lets it
// build the free input areas. User-interface thread, except OnPosition and OnSlotChanged: they run
// on the position and status threads, read only the driving-hint switch and post to the
// main-thread invoker.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/PositionRecord.h"
#include "app/screen/AreaDelegate.h"
#include "destination/freeinput/DestinationBuilder.h"
#include "foundation/ElementCallback.h"
#include "foundation/GrowableArray.h"
#include "foundation/String.h"
#include "routing/DestinationRecord.h"
#include "skin/PriorityStateTable.h"
#include "skin/SkinMessageHandler.h"

class ActionTarget;
class ContactsDatabase;
class CountryAliasTable;
class FunctionUnit;
class ISkinHost;
class NavEngineApi;
class PoiController;
class PoiInputState;
class ProvinceAliasTable;
class ScreenForm;
class SettingsStore;

class FreeTargetController : public AreaDelegate,
                             public DestinationBuilder,
                             public PriorityStateObserver,
                             public PositionListener,
                             public ElementCallback,
                             public SkinMessageHandler {
 public:
  static constexpr int kDrivingHintText = 7350;
  static constexpr int kDefaultCountryText = 995;
  static constexpr int kCountryTextBase = 5000;
  static constexpr int kHintButton = 950;
  // The destination unit's keyboard areas of the input's fields.
  static constexpr int kFirstKeyboardArea = 36;
  static constexpr int kLastKeyboardArea = 42;
  // The by-name POI category that asks for a crossing instead of a house number.
  static constexpr std::int32_t kCrossingCategory = 101;
  static constexpr const char* kFormName = "FreeTargetArea";
  static constexpr const char* kDrivingHintForm = "VLMKeyboardDrivingHint";
  // Last edited field, as the address keyboard writes it.
  enum Field { kPostcodeField = 0, kHouseNumberField = 1, kStreetField = 2, kCrossingField = 3, kCityField = 4 };

  FreeTargetController();
  // Drops the calls the position and status parts posted: the screen component has taken the parts
  // off their sources before, so none can follow.
  ~FreeTargetController() override;
  FreeTargetController(const FreeTargetController&) = delete;
  FreeTargetController& operator=(const FreeTargetController&) = delete;

  // ---- References, set by the destination controller (borrowed) ----
  // The unit that changes menu and area, and its action target.
  void SetDestinationUnit(FunctionUnit* unit, ActionTarget* actions) {
    unit_ = unit;
    actions_ = actions;
  }
  void SetSkinHost(ISkinHost* host) { host_ = host; }
  void SetEngine(NavEngineApi* engine) { engine_ = engine; }
  void SetCountryAliasTable(CountryAliasTable* table) { countries_ = table; }
  void SetProvinceAliasTable(ProvinceAliasTable* table) { provinces_ = table; }
  void SetContactsReader(ContactsDatabase* contacts) { contacts_ = contacts; }
  void SetPoiController(PoiInputState* poi) { poi_ = poi; }
  // The POI input whose by-name categories the form's category box offers.
  void SetPoiCategories(PoiController* poi) { poiCategories_ = poi; }
  void SetKeyboardAreaListener(SkinMessageHandler* listener) { keyboardAreaListener_ = listener; }
  // The application's store unless set.
  void SetSettingsStore(SettingsStore* store) { store_ = store; }
  // The global table unless set.
  void SetStatusTable(PriorityStateTable* table) { statusTable_ = table; }

  // ---- AreaDelegate ----
  void Bind() override;
  void Reset() override {}
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;
  // The rectangle the last CreateForm gave the form: the driving-hint form's own, else the main area.
  const AreaRect& GetFormRect() const { return formRect_; }

  // ---- Records ----
  bool BuildDestination(DestinationRecord& record) override;
  void BuildStoredDestination(DestinationRecord& record);
  bool BuildZipDestination(DestinationRecord& record);
  bool BuildCityDestination(DestinationRecord& record);
  void SetFromDestination(const DestinationRecord& record);
  // The destination whose route was just accepted becomes the input the next destination starts
  // from: its POI name (with POI input; POI-name mode then on) or else its street, and its country
  // (kept when the country number has no name), postcode, city, house number, place and map
  // identifiers. The assisted keyboards' texts take its city, street and house number too, so
  // that the assisted address screen shows it.
  void KeepAcceptedDestination(const DestinationRecord& record, bool poiInput);
  void SetDestination(const DestinationRecord& record) { working_.CopyAssign(record); }
  // A street newly taken: the house number and the crossing given for the street before are
  // forgotten, in both the typed and the assisted fields, so that no keyboard opened for the new
  // street offers or keeps them.
  void ForgetStreetDetails();
  void ValidateCountry();

  // ---- Settings ----
  void RestoreInputState();
  void ResetInputState(const String& countryName);
  void SaveAddress(const DestinationRecord& record);
  void SaveStreet(const DestinationRecord& record);
  void SavePoi(const DestinationRecord& record);
  void ClearPoiName();

  // ---- Driving hint ----
  void OnPosition(const PositionRecord& record) override;
  void OnSlotChanged(int slot) override;
  void OnCallback(std::int32_t code, std::int32_t value, std::int32_t second, void* data) override;
  void OnDrivingCallback(std::int32_t value);
  void SetDriving(int value);
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // The hint closes by itself when the car stops, and the input comes back in its place: a finger
  // reaching for the hint's button lands on what is there now (a recent destination, which starts
  // a route at once). For this long after, a tap acts on nothing.
  static constexpr std::uint64_t kSettleMs = 1000;
  // The input came back from the hint by itself less than kSettleMs ago.
  bool IsSettling() const;

  // ---- Input state ----
  // What the destination workflow reads of the input: the field being entered (0 none, 1 house
  // number, 2 street, 3 side street, 4 city), assisted input, and a POI searched from the input.
  int inputField = 0;
  bool assistedInput = false;
  bool poiInput = false;
  String street, sideStreet, city, postcode, countryName, houseNumber, region, suburb;
  String assistedStreet, assistedCity, assistedHouseNumber, assistedCrossing;
  int titleTextId = 0;
  int lastEditedField = kPostcodeField;
  bool assistedMode = false;
  bool poiNameMode = false;
  bool element10166 = false;
  bool workflowFlag = false;

  int GetGeocodeType() const { return geocodeType_; }
  void SetGeocodeType(int type) { geocodeType_ = type; }
  double GetLatitude() const { return latitude_; }
  double GetLongitude() const { return longitude_; }
  std::uint32_t GetSlot() const { return slot_; }
  std::uint16_t GetCityClusterId() const { return cityClusterId_; }
  std::uint16_t GetCityAdminNr() const { return cityAdminNr_; }
  void SetCityIds(std::uint32_t slot, std::uint16_t clusterId, std::uint16_t adminNr) {
    slot_ = slot;
    cityClusterId_ = clusterId;
    cityAdminNr_ = adminNr;
  }
  bool IsStreetSearchPossible() const { return streetSearchPossible_; }
  int GetDriving() const { return driving_; }
  bool IsDrivingHintEnabled() const { return hintEnabled_; }
  bool IsFormOpen() const { return formOpen_; }
  bool IsHintFormOpen() const { return hintFormOpen_; }
  ScreenForm* GetForm() const { return form_; }
  const IntArray& GetAvailableCountries() const { return available_; }
  // The countries the maps offer, for a controller without an engine (Bind collects them anew).
  void SetAvailableCountries(const IntArray& numbers) { available_ = numbers; }
  const DestinationRecord& GetWorkingRecord() const { return working_; }
  SkinMessageHandler* GetKeyboardAreaListener() const { return keyboardAreaListener_; }
  ContactsDatabase* GetContactsReader() const { return contacts_; }
  const char* GetSkinText(int number) const { return SkinText(number); }

 private:
  // The text in the ANSI code page, as the record's fields hold it.
  static std::string Ansi(const String& text);
  const char* SkinText(int number) const;
  // The part after the first "#" of a country's skin text (all of it without one); empty when the
  // text is absent.
  String CountryDisplayName(int number) const;
  int CountryNumber(const String& name) const;
  void FillCountryAndRegion(DestinationRecord& record) const;
  void FillCityStreetZip(DestinationRecord& record) const;
  void Post(std::int32_t value);
  void SaveStreetLevel(const DestinationRecord& record, const char* poiName, const char* poiInfo);

  // Settings of the section; a missing value yields the default.
  SettingsStore* Store() const;
  String ReadText(const char16_t* name) const;
  std::uint32_t ReadNumber(const char16_t* name, std::uint32_t defaultValue) const;
  // Takes only a binary value of exactly eight bytes: a shorter one would fill part of the double.
  void ReadDouble(const char16_t* name, double& value) const;
  void WriteText(const char16_t* name, const String& text);
  void WriteText(const char16_t* name, const char* text);
  void WriteNumber(const char16_t* name, std::uint32_t value);
  void WriteDouble(const char16_t* name, double value);

  int geocodeType_ = DestinationRecord::kNoCoordinates;
  double latitude_ = 0.0;
  double longitude_ = 0.0;
  bool hintFormOpen_ = false;
  std::atomic<bool> hintEnabled_{false};
  bool formOpen_ = false;
  int driving_ = 0;
  bool returnedFromHint_ = false;
  std::uint64_t returnedAtMs_ = 0;
  std::uint32_t slot_ = 0;
  std::uint16_t cityClusterId_ = 0;
  std::uint16_t cityAdminNr_ = 0;
  bool streetSearchPossible_ = false;
  ScreenForm* form_ = nullptr;
  AreaRect formRect_;
  ISkinHost* host_ = nullptr;
  ContactsDatabase* contacts_ = nullptr;
  CountryAliasTable* countries_ = nullptr;
  FunctionUnit* unit_ = nullptr;
  ActionTarget* actions_ = nullptr;
  SkinMessageHandler* keyboardAreaListener_ = nullptr;
  ProvinceAliasTable* provinces_ = nullptr;
  IntArray available_;
  PoiInputState* poi_ = nullptr;
  PoiController* poiCategories_ = nullptr;
  DestinationRecord working_;
  NavEngineApi* engine_ = nullptr;
  SettingsStore* store_ = nullptr;
  PriorityStateTable* statusTable_ = nullptr;
  // A call may wait in the invoker's queue (set on other threads too).
  std::atomic<bool> posted_{false};
};
