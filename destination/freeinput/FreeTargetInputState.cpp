// The free input's memory in the settings section "DestinationSubsystem": one value per field,
// read all at once into the input state and the working record, written after a country, an
// address, a street or a POI was taken. The value names "FreeOrign" and "POIAditionalInfo" are
// spelled as stored on devices. The results of the writes are not looked at: a value the store
// refuses keeps its old content and the next value is written all the same.
#include <cstdlib>
#include <cstring>

#include "destination/countries/CountryAliasTable.h"
#include "destination/freeinput/FreeTargetController.h"
#include "destination/freeinput/PoiInputState.h"
#include "foundation/AppServices.h"
#include "foundation/SettingsStore.h"

namespace {

constexpr char16_t kSection[] = u"DestinationSubsystem";
// The country when the skin's default country number has no name.
constexpr char kFallbackCountry[] = "Deutschland";
// Written as the address's origin by a reset; a missing value reads as 0.
constexpr std::uint32_t kResetOrigin = 255;
// An admin number that names no city: the map identifiers are then not stored.
constexpr std::uint16_t kNoAdminNr = 0xFFFF;

}  // namespace

// A store that was set wins over the application's. The lookup is repeated on each call, and the
// result is null when neither store exists, so the readers and writers below test it before use.
SettingsStore* FreeTargetController::Store() const {
  if (store_ != nullptr) return store_;
  AppServices* services = AppServices::Get();
  return services != nullptr ? services->GetSettingsStore() : nullptr;
}

// Without a store the result is an empty text. A missing value gives the same, so callers cannot
// tell it from a value stored empty.
String FreeTargetController::ReadText(const char16_t* name) const {
  String value;
  if (SettingsStore* store = Store()) store->ReadString(String(kSection), String(name), value, String());
  return value;
}

// The result starts as the default, so a caller also gets the default when there is no store.
std::uint32_t FreeTargetController::ReadNumber(const char16_t* name, std::uint32_t defaultValue) const {
  std::uint32_t value = defaultValue;
  if (SettingsStore* store = Store()) store->ReadDword(String(kSection), String(name), value, defaultValue);
  return value;
}

// Leaves the caller's value untouched when there is no store, the read fails or the size is not
// eight bytes. A restore then keeps the coordinate held before, unlike texts and numbers, which
// fall back to a default.
void FreeTargetController::ReadDouble(const char16_t* name, double& value) const {
  SettingsStore* store = Store();
  if (store == nullptr) return;
  std::uint8_t bytes[8] = {};
  std::uint16_t size = 0;
  if (!store->ReadBinary(String(kSection), String(name), bytes, sizeof bytes, size) || size != sizeof bytes) return;
  std::uint64_t bits = 0;
  // The lowest byte is stored first, so the loop starts at the last one and shifts it upwards. For
  // 1.0 the bytes are six zeros, F0, 3F, which give 0x3FF0000000000000 whatever the byte order of
  // the machine.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  std::memcpy(&value, &bits, sizeof value);
}

void FreeTargetController::WriteText(const char16_t* name, const String& text) {
  if (SettingsStore* store = Store()) store->WriteString(String(kSection), String(name), text);
}

// A null text is stored as an empty one, so record getters and literals can be passed on
// unchecked.
void FreeTargetController::WriteText(const char16_t* name, const char* text) {
  WriteText(name, String(kEncodingWide, text != nullptr ? text : ""));
}

void FreeTargetController::WriteNumber(const char16_t* name, std::uint32_t value) {
  if (SettingsStore* store = Store()) store->WriteDword(String(kSection), String(name), value);
}

void FreeTargetController::WriteDouble(const char16_t* name, double value) {
  SettingsStore* store = Store();
  if (store == nullptr) return;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint8_t bytes[8];
  // Takes the lowest byte first, the order ReadDouble expects; changing one side alone would make
  // stored coordinates unreadable.
  for (std::uint8_t& byte : bytes) {
    byte = static_cast<std::uint8_t>(bits);
    bits >>= 8;
  }
  store->WriteBinary(String(kSection), String(name), bytes, sizeof bytes);
}

// Fills the input's members and the working record from the same values, so that both describe one
// address. The region goes only into its member. The map identifiers read here are also what
// SaveAddress later compares a new address with.
void FreeTargetController::RestoreInputState() {
  working_.Clear();
  if (poi_ != nullptr) poi_->LoadPoiName();

  countryName = ReadText(u"FreeCountry");
  if (countryName.IsEmpty()) {
    // The skin text holds a country number in digits, which the table turns into a name. The fixed
    // name is used when the table is not set or knows no name for the number. With the skin text
    // absent or empty, the country stays empty.
    const char* fallback = SkinText(kDefaultCountryText);
    if (fallback != nullptr && *fallback != 0) {
      if (countries_ != nullptr) countryName = countries_->GetCountryName(static_cast<std::int16_t>(std::atoi(fallback)));
      if (countryName.IsEmpty()) countryName = String(kEncodingWide, kFallbackCountry);
    }
  }
  // Only the name is stored; the number is derived from it, so this has to follow the choice of
  // the fallback.
  working_.countryCode = static_cast<std::int16_t>(CountryNumber(countryName));

  postcode = ReadText(u"FreeAreaCode");
  working_.SetZip(Ansi(postcode).c_str());
  suburb = ReadText(u"FreeSuburb");
  working_.SetSuburb(Ansi(suburb).c_str());
  region = ReadText(u"FreeRegion");
  city = ReadText(u"FreeCity");
  working_.SetCity(Ansi(city).c_str());
  street = ReadText(u"FreeStreet");
  working_.SetStreet(Ansi(street).c_str());
  sideStreet = ReadText(u"FreeSideStreet");
  working_.SetSideStreet(Ansi(sideStreet).c_str());
  houseNumber = ReadText(u"FreeHnr");
  working_.SetHouseNumber(Ansi(houseNumber).c_str());
  working_.SetName(Ansi(ReadText(u"POIName")).c_str());

  ReadDouble(u"FreeLongitude", longitude_);
  ReadDouble(u"FreeLatitude", latitude_);
  working_.longitude = longitude_;
  working_.latitude = latitude_;

  // A missing type reads as no coordinates and not as 0, so coordinates that were never stored are
  // not taken for a position.
  geocodeType_ = static_cast<int>(ReadNumber(u"FreeGeocodeType", DestinationRecord::kNoCoordinates));
  working_.geocodeType = geocodeType_;
  slot_ = ReadNumber(u"PsfSlot", 0);
  working_.slot = slot_;
  cityClusterId_ = static_cast<std::uint16_t>(ReadNumber(u"CityClusterId", 0));
  working_.cityClusterId = cityClusterId_;
  cityAdminNr_ = static_cast<std::uint16_t>(ReadNumber(u"CityAdminNr", 0));
  working_.cityAdminNumber = cityAdminNr_;
  working_.reachableByCar = ReadNumber(u"FreeReachableByCar", 0) != 0;
  working_.origin = static_cast<std::int32_t>(ReadNumber(u"FreeOrign", 0));
  working_.streetId = static_cast<std::int32_t>(ReadNumber(u"FreeStreetId", 0));

  working_.SetPoiAdditionalInfo(Ansi(ReadText(u"POIAditionalInfo")).c_str());
  working_.SetOrder1(Ansi(ReadText(u"FreeOrder1")).c_str());

  // Defaults to 1: without a stored value a street search counts as possible.
  streetSearchPossible_ = ReadNumber(u"FreeStreetSearchIsPossible", 1) != 0;
  working_.streetSearchPossible = streetSearchPossible_;
}

// Changes the settings only; the members and the working record keep their old content until
// RestoreInputState runs. An empty country is stored as it is, and the next restore then takes the
// default country.
void FreeTargetController::ResetInputState(const String& country) {
  WriteText(u"FreeCountry", country);
  for (const char16_t* name : {u"FreeAreaCode", u"FreeCity", u"FreeStreet", u"FreeSideStreet", u"POIName", u"FreeHnr",
                               u"FreeRegion", u"FreeSuburb"}) {
    WriteText(name, "");
  }
  WriteDouble(u"FreeLatitude", 0.0);
  WriteDouble(u"FreeLongitude", 0.0);
  // Belongs to the zero coordinates above: it marks them as absent, where 0.0 and 0.0 alone would
  // be a real point.
  WriteNumber(u"FreeGeocodeType", DestinationRecord::kNoCoordinates);
  WriteNumber(u"PsfSlot", 0);
  WriteNumber(u"CityClusterId", 0);
  WriteNumber(u"CityAdminNr", 0);
  WriteText(u"FreeOrder1", "");
  WriteNumber(u"FreeReachableByCar", 0);
  WriteNumber(u"FreeOrign", kResetOrigin);
  WriteNumber(u"FreeStreetId", 0);
  WriteText(u"POIAditionalInfo", "");
}

// Stores the city level of an address; the country is not written here. Street, house number and
// POI values survive only if the city is the same. SetCityIds changes the compared identifiers
// too, while this method leaves them as they are.
void FreeTargetController::SaveAddress(const DestinationRecord& record) {
  // Against the identifiers of the last restore: another city's street values would be wrong.
  if (record.slot != slot_ || record.cityAdminNumber != cityAdminNr_ || record.cityClusterId != cityClusterId_) {
    // One differing identifier is enough: the same slot and admin number with cluster 12 instead
    // of 11 already empties these values.
    for (const char16_t* name : {u"POIName", u"FreeStreet", u"FreeSideStreet", u"FreeHnr"}) WriteText(name, "");
    WriteNumber(u"FreeStreetId", 0);
    WriteText(u"POIAditionalInfo", "");
  }
  WriteText(u"FreeAreaCode", record.GetZip());
  WriteText(u"FreeOrder1", record.GetOrder1());
  WriteText(u"FreeCity", record.GetCity());
  WriteText(u"FreeRegion", record.GetRegionCodeData());
  WriteText(u"FreeSuburb", "");
  WriteDouble(u"FreeLatitude", record.latitude);
  WriteDouble(u"FreeLongitude", record.longitude);
  // The cast keeps the bits, and the restore casts back: a type of -1 would be stored as
  // 4294967295 and read as -1 again.
  WriteNumber(u"FreeGeocodeType", static_cast<std::uint32_t>(record.geocodeType));
  WriteNumber(u"FreeReachableByCar", record.reachableByCar ? 1 : 0);
  WriteNumber(u"FreeOrign", static_cast<std::uint32_t>(record.origin));
  WriteNumber(u"FreeStreetSearchIsPossible", record.streetSearchPossible ? 1 : 0);
  // Has to stay behind the other writes, which apply to such a record too. The three identifiers
  // in the settings then keep their earlier values.
  if (record.cityAdminNumber == kNoAdminNr) return;
  WriteNumber(u"PsfSlot", record.slot);
  WriteNumber(u"CityClusterId", record.cityClusterId);
  WriteNumber(u"CityAdminNr", record.cityAdminNumber);
}

// Common part of SaveStreet and SavePoi. City, postcode, region and map identifiers are not
// written and stay as last stored, so the city has to be saved before its street. The side street
// is emptied, not taken from the record.
void FreeTargetController::SaveStreetLevel(const DestinationRecord& record, const char* poiName, const char* poiInfo) {
  WriteText(u"FreeStreet", record.GetStreet());
  WriteText(u"FreeSideStreet", "");
  WriteText(u"FreeHnr", record.GetHouseNumber());
  WriteNumber(u"FreeReachableByCar", record.reachableByCar ? 1 : 0);
  WriteNumber(u"FreeOrign", static_cast<std::uint32_t>(record.origin));
  WriteText(u"POIName", poiName);
  WriteText(u"FreeSuburb", "");
  WriteText(u"POIAditionalInfo", poiInfo);
  WriteDouble(u"FreeLatitude", record.latitude);
  WriteDouble(u"FreeLongitude", record.longitude);
  WriteNumber(u"FreeStreetId", static_cast<std::uint32_t>(record.streetId));
}

// The empty POI texts remove the name of an earlier POI, which the next restore would otherwise
// attach to this street.
void FreeTargetController::SaveStreet(const DestinationRecord& record) { SaveStreetLevel(record, "", ""); }

void FreeTargetController::SavePoi(const DestinationRecord& record) {
  SaveStreetLevel(record, record.GetName(), record.GetPoiAdditionalInfo());
}

// Clears the stored texts and the POI input's copy together, so that a later LoadPoiName does not
// bring the name back. The working record keeps its name until the next restore.
void FreeTargetController::ClearPoiName() {
  WriteText(u"POIName", "");
  WriteText(u"POIAditionalInfo", "");
  if (poi_ != nullptr) poi_->poiName = String();
}
