// The country of the address, chosen before the free destination input starts: the controller keeps
// the country name the free input starts with and the countries the maps offer, and builds the
// country screen ("DestinationStartScreen") for the destination controller's area 28. The screen
// lists the countries in their folded-name order and confirms the one the user leaves selected.
#pragma once

#include "app/screen/AreaDelegate.h"
#include "app/screen/ScreenForm.h"
#include "foundation/GrowableArray.h"
#include "foundation/String.h"
#include "skin/SkinMessageHandler.h"

class CountryAliasTable;
class DropDown;
class FreeCountryController;
class ISkinHost;
class NavEngineApi;
class SettingsStore;

class CountrySelectionScreen : public ScreenForm, public SkinMessageHandler {
 public:
  static constexpr int kCountryDropDown = 68;

  CountrySelectionScreen(FreeCountryController& controller, const CountryAliasTable* countries)
      : controller_(controller), countries_(countries) {}
  void OnLoad() override;
  void OnUnload() override;
  // The selected country becomes the free input's (when it is another country) and is confirmed;
  // without the drop-down nothing is confirmed.
  void OnStore() override;
  bool HandleMessage(SkinElement*, SkinMessage*) override { return false; }

 private:
  FreeCountryController& controller_;
  const CountryAliasTable* countries_;
  DropDown* dropDown_ = nullptr;
};

class FreeCountryController : public AreaDelegate {
 public:
  static constexpr const char* kFormName = "DestinationStartScreen";

  FreeCountryController() = default;
  ~FreeCountryController() override;
  FreeCountryController(const FreeCountryController&) = delete;
  FreeCountryController& operator=(const FreeCountryController&) = delete;

  void SetSkinHost(ISkinHost* host) { skinHost_ = host; }
  void SetEngine(NavEngineApi* engine) { engine_ = engine; }
  void SetCountryAliasTable(CountryAliasTable* table) { countryAliasTable_ = table; }
  // The application's settings store unless set.
  void SetSettingsStore(SettingsStore* store) { store_ = store; }

  // ---- AreaDelegate ----
  // The stored country (else the skin's home country, text 995) and the countries the maps offer.
  void Bind() override;
  void Reset() override {}
  // Opens the country screen; null when the skin has no such form (the screen stays until
  // DestroyForm).
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  const IntArray& GetCountryNumbers() const { return countryNumbers_; }
  // The countries the maps offer, for a controller without an engine (Bind collects them anew).
  void SetCountryNumbers(const IntArray& numbers) { countryNumbers_ = numbers; }
  const char* SkinText(int number) const;
  CountrySelectionScreen* GetForm() const { return form_; }

  String freeCountry;
  bool countryConfirmed = false;

 private:
  SettingsStore* Store() const;

  CountryAliasTable* countryAliasTable_ = nullptr;
  CountrySelectionScreen* form_ = nullptr;
  ISkinHost* skinHost_ = nullptr;
  IntArray countryNumbers_;
  NavEngineApi* engine_ = nullptr;
  SettingsStore* store_ = nullptr;
};
