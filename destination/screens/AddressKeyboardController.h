// The keyboard owner of the destination input: every text typed on a keyboard of the destination
// controller goes through it to its field (the address fields of the free input, the POI search
// fields, or the name of a favourite), as the input name of the block spec selects. It offers
// the contacts' city and street names as completions, and switches the match buttons of the
// address keyboards for the destination controller. User-interface thread, except the position
// and status parts of the base.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "destination/keyboard/KeyboardInputBase.h"
#include "destination/keyboard/KeyboardInterfaces.h"

class FreeTargetController;
class ListMaintenanceAccess;
class PoiInputState;
class String;

class AddressKeyboardController : public KeyboardInputBase {
 public:
  // The input fields, by the input name of the block spec.
  enum Field : std::int32_t {
    kNoField = 0,
    kCity = 1,
    kStreet = 2,
    kZipCode = 3,
    kHouseNumber = 4,
    kSideStreet = 5,
    kPoiCity = 6,
    kPoiArea = 7,
    kPoiName = 8,
    kSaveDest = 9,
    kSavePos = 10,
    kRetrySaveDest = 11,
    kRetrySavePos = 12,
  };

  AddressKeyboardController();

  // References, set by the destination controller (borrowed).
  void SetFreeTarget(FreeTargetController* freeTarget) { freeTarget_ = freeTarget; }
  void SetPoiController(PoiInputState* poi) { poi_ = poi; }
  void SetListMaintenance(ListMaintenanceAccess* lists) { lists_ = lists; }
  // Set: selecting an address or POI field first empties it.
  void SetClearOnOpen(bool on) { clearOnOpen_ = on; }
  bool GetClearOnOpen() const { return clearOnOpen_; }
  Field GetCurrentField() const { return field_; }
  // The free input's country, which the city and postcode keyboards offer in their drop-down.
  void SetCountry(int value, const String& name);
  int GetCountryValue() const { return countryValue_; }

  // KeyboardInputBase
  void Init() override;
  void SetBlockMode(const char* blockSpec) override;
  SkinForm* OpenKeyboardArea(const KeyboardRequest& request, const AreaRect& rect) override;
  void AcceptText(const char* text) override;
  // The field keeps the text it had when the keyboard opened, and no text typed since reaches it;
  // the cancel listener then ends the input (false from it, or none: FinishInput).
  void CancelInput() override;
  // The text-keeping part of CancelInput, for a cancel that the destination controller handles.
  void DiscardInput();
  void SetCancelListener(std::function<bool()> listener) { cancelListener_ = std::move(listener); }
  // Every tap on the keyboard form records whether it was the second OK key; never consumed.
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;

  // The match source the keyboard asks for completions.
  IKeyboardResultSource& GetMatchSource() { return matches_; }

  // The match buttons, for the destination controller; nothing without a keyboard.
  void HideMatchButtons();
  void ShowCityMatches(const char* a, const char* b, const char* c);
  void ShowStreetMatches(const char* a, const char* b, const char* c);
  void ShowMoreHouseNumberMatches();
  void ShowCityCenterAndPoiMatches();
  void ClearText();
  void NoMatchesWithoutCityCenter();

 private:
  // Completions of city and street names from the contacts' addresses.
  class ContactMatches : public IKeyboardResultSource {
   public:
    explicit ContactMatches(AddressKeyboardController& owner) : owner_(owner) {}
    int GetMatches(const char* prefix, int first, int count, std::vector<std::string>& out) override;
    int CountMatches(const char* prefix) override;

   private:
    AddressKeyboardController& owner_;
  };

  // The model's text of an address or POI field; null for the other fields or without a model.
  String* FieldText(Field field) const;
  bool KeyboardTextEmpty() const;
  void Route(const char* text);
  void SaveFavourite(const char* text);

  Field field_ = kNoField;
  // The field's text when its keyboard opened, before it was emptied for the keyboard; and
  // whether the input was cancelled since (the text of the keyboard's closing is then not taken).
  std::string openedText_;
  bool cancelled_ = false;
  std::function<bool()> cancelListener_;
  int countryValue_ = 0;
  bool clearOnOpen_ = false;
  FreeTargetController* freeTarget_ = nullptr;
  PoiInputState* poi_ = nullptr;
  ListMaintenanceAccess* lists_ = nullptr;
  ContactMatches matches_{*this};
};
