/*
 * Fills, copies, prints and stores one destination, whose texts sit in fixed-size character
 * arrays. Text setters go through CopyField, which keeps every text within its array and
 * terminated. WriteToStore and ReadFromStore are a pair: they share key names, number encodings
 * and the byte layout of the category range file, so a change to one needs the same change in the
 * other. CopyAssign and Clear name the fields one by one, so a new field has to be added there by
 * hand.
 */
#include "routing/DestinationRecord.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "engine/EngineStorage.h"

namespace {

// Copies at most size - 1 characters and terminates; null empties the field.
void CopyField(char* field, int size, const char* text) {
  // Null is handled first because the loop below reads text at once.
  if (text == nullptr) {
    field[0] = '\0';
    return;
  }
  int i = 0;
  // Stopping at size - 1 leaves room for the terminator: with a size of 4, "12345" becomes "123".
  // The size must be at least 1.
  for (; i < size - 1 && text[i] != '\0'; ++i) field[i] = text[i];
  field[i] = '\0';
}

bool IsSeparator(char c) { return c == ' ' || c == ','; }
// Plain comparisons accept any char value, whereas std::isdigit is undefined for negative ones,
// which bytes above 127 can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes per range in the range file: lower bound, then upper bound, each u32 little-endian.
constexpr std::uint32_t kRangeEntrySize = 8;
// More ranges than categories exist; the stored count and the file are both outside data.
constexpr std::uint32_t kMaxPoiTypeRanges = 65536;
// Stored coordinate texts are read with at most this many characters.
constexpr int kCoordinateTextChars = 100;

void PutU32Le(std::uint8_t* p, std::uint32_t v) {
  // The lowest byte goes first whatever the machine's byte order: 0x01020304 is stored as 04 03 02
  // 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32Le(const std::uint8_t* p) {
  // Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would not
  // fit after moving 24 bits.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t ReadNumber(EngineStorage& store, const char* name, std::uint32_t defaultValue) {
  // Preset to the default, so the result is defined even if the store leaves the value untouched.
  std::uint32_t value = defaultValue;
  store.ReadValue(name, value, defaultValue);
  return value;
}

double ReadCoordinate(EngineStorage& store, const char* name) {
  // One character more than the limit, for the terminator.
  char text[kCoordinateTextChars + 1];
  store.ReadText(name, text, sizeof text, "");
  return std::strtod(text, nullptr);  // an empty or unreadable text gives 0.0
}

void WriteCoordinate(EngineStorage& store, const char* name, double value) {
  char text[64];
  // "%f" keeps six decimals, so 52.5200066 is stored as "52.520007". snprintf cuts a longer text
  // at the buffer and still terminates it. The decimal sign follows the C locale here and in
  // strtod, so writing and reading must run under the same one.
  std::snprintf(text, sizeof text, "%f", value);
  store.WriteText(name, text);
}

}  // namespace

// A range from 5 to 9 prints as "[5..9]"; both bounds are shown even when they are equal.
std::ostream& operator<<(std::ostream& os, const PoiTypeRange& range) {
  return os << '[' << range.lower << ".." << range.upper << ']';
}

std::ostream& operator<<(std::ostream& os, const PoiTypeRangeList& list) {
  os << '{';
  // The separator goes before every element but the first, giving "{[1..1], [5..9]}", or "{}" for
  // an empty list.
  for (int i = 0; i < list.GetSize(); ++i) os << (i > 0 ? ", " : "") << list.GetAt(i);
  return os << '}';
}

DestinationRecord::DestinationRecord() { Clear(); }

// Goes straight to CopyAssign without Clear, so a field that CopyAssign omits is not taken from
// other.
DestinationRecord::DestinationRecord(const DestinationRecord& other) { CopyAssign(other); }

DestinationRecord& DestinationRecord::operator=(const DestinationRecord& other) {
  CopyAssign(other);
  return *this;
}

void DestinationRecord::CopyAssign(const DestinationRecord& other) {
  // Copying a record onto itself must stop here, since memcpy does not allow source and target to
  // overlap.
  if (&other == this) return;
  streetId = other.streetId;
  // Both arrays have the same size, so the whole array is copied, including the terminator and
  // whatever lies behind it.
  std::memcpy(city_, other.city_, sizeof city_);
  std::memcpy(zip_, other.zip_, sizeof zip_);
  countryCode = other.countryCode;
  latitude = other.latitude;
  longitude = other.longitude;
  geocodeType = other.geocodeType;
  std::memcpy(houseNumber_, other.houseNumber_, sizeof houseNumber_);
  std::memcpy(name_, other.name_, sizeof name_);
  travelDistance = other.travelDistance;
  travelTime = other.travelTime;
  reachableByCar = other.reachableByCar;
  regionCode = other.regionCode;
  std::memcpy(suburb_, other.suburb_, sizeof suburb_);
  std::memcpy(regionCodeData_, other.regionCodeData_, sizeof regionCodeData_);
  poiDistance = other.poiDistance;
  poiSearchType = other.poiSearchType;
  std::memcpy(poiAdditionalInfo_, other.poiAdditionalInfo_, sizeof poiAdditionalInfo_);
  std::memcpy(poiTelephoneNumber_, other.poiTelephoneNumber_, sizeof poiTelephoneNumber_);
  poiValue = other.poiValue;
  std::memcpy(street_, other.street_, sizeof street_);
  std::memcpy(sideStreet_, other.sideStreet_, sizeof sideStreet_);
  std::memcpy(order1_, other.order1_, sizeof order1_);
  origin = other.origin;
  std::memcpy(country_, other.country_, sizeof country_);
  cityClusterId = other.cityClusterId;
  cityAdminNumber = other.cityAdminNumber;
  slot = other.slot;
  forceSideStreet = other.forceSideStreet;
  mapRefs_.Assign(other.mapRefs_);
  sguNumbers.Assign(other.sguNumbers);
  streetSearchPossible = other.streetSearchPossible;
  std::memcpy(cityName_, other.cityName_, sizeof cityName_);
  std::memcpy(citySuburbName_, other.citySuburbName_, sizeof citySuburbName_);
  std::memcpy(cityExonymName_, other.cityExonymName_, sizeof cityExonymName_);
  std::memcpy(streetName_, other.streetName_, sizeof streetName_);
  std::memcpy(streetOfficialName_, other.streetOfficialName_, sizeof streetOfficialName_);
  poiTypeRanges_.Assign(other.poiTypeRanges_);
  isDummy = other.isDummy;
}

// Brings a record back to an address without coordinates, streets or categories. The constructor
// relies on it to make every text array a valid empty string before a getter or setter touches it.
void DestinationRecord::Clear() {
  streetId = 0;
  // Only the first byte is reset, which is enough for an empty C string; older bytes stay behind
  // the terminator.
  city_[0] = zip_[0] = houseNumber_[0] = name_[0] = suburb_[0] = regionCodeData_[0] = '\0';
  poiAdditionalInfo_[0] = poiTelephoneNumber_[0] = street_[0] = sideStreet_[0] = order1_[0] = country_[0] = '\0';
  cityName_[0] = citySuburbName_[0] = cityExonymName_[0] = streetName_[0] = streetOfficialName_[0] = '\0';
  // -1 marks an unset country, because 0 would look like a code. ReadFromStore falls back to the
  // same value.
  countryCode = -1;
  latitude = 0.0;
  longitude = 0.0;
  // This value, not the 0.0 in latitude and longitude, says that there is no position; 0.0 is
  // itself a valid coordinate.
  geocodeType = kNoCoordinates;
  travelDistance = 0;
  travelTime = 0;
  reachableByCar = true;
  regionCode = -1;
  poiDistance = 0;
  poiSearchType = kSearchAddress;
  origin = 255;
  cityClusterId = 0;
  cityAdminNumber = 0;
  slot = 0;
  forceSideStreet = false;
  mapRefs_.SetSize(0);
  sguNumbers.SetSize(0);
  poiTypeRanges_.SetSize(0);
}

// All the text setters below work the same way: an overlong text is cut without notice and null
// empties the field. The size constant given must be that of the field's own array.
void DestinationRecord::SetStreet(const char* text) { CopyField(street_, kTextSize, text); }
void DestinationRecord::SetSideStreet(const char* text) { CopyField(sideStreet_, kTextSize, text); }
void DestinationRecord::SetCity(const char* text) { CopyField(city_, kTextSize, text); }
void DestinationRecord::SetZip(const char* text) { CopyField(zip_, kZipSize, text); }
void DestinationRecord::SetHouseNumber(const char* text) { CopyField(houseNumber_, kHouseNumberSize, text); }
void DestinationRecord::SetName(const char* text) { CopyField(name_, kTextSize, text); }
void DestinationRecord::SetSuburb(const char* text) { CopyField(suburb_, kTextSize, text); }
void DestinationRecord::SetRegionCodeData(const char* text) { CopyField(regionCodeData_, kTextSize, text); }
void DestinationRecord::SetPoiAdditionalInfo(const char* text) { CopyField(poiAdditionalInfo_, kPoiTextSize, text); }
void DestinationRecord::SetPoiTelephoneNumber(const char* text) { CopyField(poiTelephoneNumber_, kPoiTextSize, text); }
void DestinationRecord::SetOrder1(const char* text) { CopyField(order1_, kTextSize, text); }
void DestinationRecord::SetCountry(const char* text) { CopyField(country_, kTextSize, text); }
void DestinationRecord::SetCityName(const char* text) { CopyField(cityName_, kTextSize, text); }
void DestinationRecord::SetCitySuburbName(const char* text) { CopyField(citySuburbName_, kTextSize, text); }
void DestinationRecord::SetCityExonymName(const char* text) { CopyField(cityExonymName_, kTextSize, text); }
void DestinationRecord::SetStreetName(const char* text) { CopyField(streetName_, kTextSize, text); }
void DestinationRecord::SetStreetOfficialName(const char* text) { CopyField(streetOfficialName_, kTextSize, text); }

// Splits at the first digit and rewrites both fields. "Main Street 12a" gives street "Main Street"
// and number "12a"; "12 Main Street" gives number "12" and street "Main Street". Everything from
// the digit on belongs to a trailing number, so "Station Road 5 rear" gives "5 rear".
void DestinationRecord::SplitHouseNumberFromStreet() {
  const char* text = street_;
  while (IsSeparator(*text)) ++text;
  // Leading separators are skipped first, so " 12 Main Street" still counts as starting with its
  // number.
  const char* digit = text;
  while (*digit != '\0' && !IsDigit(*digit)) ++digit;
  // Without a digit nothing is written: the street keeps its text and an earlier house number
  // survives.
  if (*digit == '\0') return;

  // The parts are built in local buffers because text and digit point into street_, which
  // SetStreet overwrites. Zero filling terminates whatever memcpy puts in, as each copy is at most
  // kTextSize - 1 bytes.
  char street[kTextSize] = {};
  char number[kTextSize] = {};
  if (digit == text) {
    // The number comes first: it runs to the first separator, the street follows the separators.
    const char* end = text;
    while (*end != '\0' && !IsSeparator(*end)) ++end;
    std::memcpy(number, text, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - text, kTextSize - 1)));
    while (IsSeparator(*end)) ++end;
    // With nothing after the number, as in "12", end stands on the terminator and the street
    // becomes empty.
    CopyField(street, kTextSize, end);
  } else {
    // The length still includes the separators before the digit: "Main Street 12a" copies 12
    // characters, and the loop below trims the final space to leave 11.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(digit - text), kTextSize - 1);
    std::memcpy(street, text, length);
    while (length > 0 && IsSeparator(street[length - 1])) street[--length] = '\0';
    CopyField(number, kTextSize, digit);
  }
  SetStreet(street);
  // The number buffer has the street's size, so this call makes the final cut to the house
  // number's own limit.
  SetHouseNumber(number);
}

// A single category is kept as a range whose bounds are equal, so 7 becomes [7..7] and code that
// walks ranges needs no special case. Earlier ranges are dropped.
void DestinationRecord::SetPoiTypeId(std::uint32_t id) {
  poiTypeRanges_.SetSize(0);
  poiTypeRanges_.Add(PoiTypeRange::Of(id, id));
}

void DestinationRecord::WriteToStore(EngineStorage& store) const {
  store.WriteText("DestCountry", country_);
  store.WriteText("DestStreet", street_);
  store.WriteText("DestStreetName", streetName_);
  store.WriteText("DestStreetOfficialName", streetOfficialName_);
  store.WriteText("DestSideStreet", sideStreet_);
  store.WriteText("DestCity", city_);
  store.WriteText("DestCityName", cityName_);
  store.WriteText("DestCitySuburbName", citySuburbName_);
  store.WriteText("DestCityExonymName", cityExonymName_);
  store.WriteText("DestZIP", zip_);
  // Widening to a signed 32-bit value first keeps the sign: -1 is stored as 0xFFFFFFFF, and
  // ReadFromStore gets -1 back from the low 16 bits.
  store.WriteValue("DestCountryCode", static_cast<std::uint32_t>(static_cast<std::int32_t>(countryCode)));
  store.WriteText("DestHouseNo", houseNumber_);
  store.WriteText("DestName", name_);
  store.WriteText("DestOrder1", order1_);
  store.WriteValue("DestGeocodeType", static_cast<std::uint32_t>(geocodeType));
  // Coordinates are written only when the type says they exist; ReadFromStore tests the type it
  // has just read in the same way.
  if (geocodeType != kNoCoordinates) {
    WriteCoordinate(store, "DestLatitude", latitude);
    WriteCoordinate(store, "DestLongitude", longitude);
  }
  store.WriteValue("DestTravelTime", static_cast<std::uint32_t>(travelTime));
  store.WriteValue("DestTravelDistance", static_cast<std::uint32_t>(travelDistance));
  store.WriteValue("DestReachableByCar", reachableByCar ? 1u : 0u);
  store.WriteValue("DestOrigin", static_cast<std::uint32_t>(origin));
  store.WriteValue("DestCityClusterId", cityClusterId);
  store.WriteValue("DestCityAdminNr", cityAdminNumber);
  store.WriteValue("DestSlot", slot);
  // This key has no "Dest" prefix, and ReadFromStore asks for it in exactly this spelling.
  store.WriteValue("StreetId", static_cast<std::uint32_t>(streetId));
  const int ranges = poiTypeRanges_.GetSize();
  if (ranges > 0) {
    // Eight bytes per range: two ranges make 16 bytes, the second with its lower bound at byte 8
    // and its upper bound at byte 12.
    std::vector<std::uint8_t> file(static_cast<std::size_t>(ranges) * kRangeEntrySize);
    for (int i = 0; i < ranges; ++i) {
      const PoiTypeRange& range = poiTypeRanges_.GetAt(i);
      std::uint8_t* entry = file.data() + static_cast<std::size_t>(i) * kRangeEntrySize;
      PutU32Le(entry, static_cast<std::uint32_t>(range.lower));
      PutU32Le(entry + 4, static_cast<std::uint32_t>(range.upper));
    }
    store.WriteFile("DestPOIPoiTypeArray", file.data(), static_cast<std::uint32_t>(file.size()));
    // The reader needs the count as well as the file, and takes no ranges when either is zero.
    store.WriteValue("DestPOIPoiTypeArraySize", static_cast<std::uint32_t>(ranges));
  }
  store.WriteValue("DestPOIDistance", static_cast<std::uint32_t>(poiDistance));
  store.WriteValue("DestPOISearchType", static_cast<std::uint32_t>(poiSearchType));
  store.WriteText("DestPOIAdditionalInfo", poiAdditionalInfo_);
  store.WriteText("DestPOITelephoneNumber", poiTelephoneNumber_);
}

// Overwrites the record in place without calling Clear. Fields that WriteToStore does not write,
// such as the suburb and region code, keep what the record held before.
void DestinationRecord::ReadFromStore(EngineStorage& store) {
  // sizeof gives the full capacity only because these fields are arrays; with a pointer it would
  // be the pointer's size.
  store.ReadText("DestCountry", country_, sizeof country_, "");
  store.ReadText("DestStreet", street_, sizeof street_, "");
  store.ReadText("DestStreetName", streetName_, sizeof streetName_, "");
  store.ReadText("DestStreetOfficialName", streetOfficialName_, sizeof streetOfficialName_, "");
  store.ReadText("DestSideStreet", sideStreet_, sizeof sideStreet_, "");
  store.ReadText("DestCity", city_, sizeof city_, "");
  store.ReadText("DestCityName", cityName_, sizeof cityName_, "");
  store.ReadText("DestCitySuburbName", citySuburbName_, sizeof citySuburbName_, "");
  store.ReadText("DestCityExonymName", cityExonymName_, sizeof cityExonymName_, "");
  store.ReadText("DestZIP", zip_, sizeof zip_, "");
  // Only the low 16 bits count: the default 0xFFFFFFFF becomes 0xFFFF, which as a signed 16-bit
  // number is -1, the unset code.
  countryCode = static_cast<std::int16_t>(ReadNumber(store, "DestCountryCode", 0xFFFFFFFFu) & 0xFFFF);
  store.ReadText("DestHouseNo", houseNumber_, sizeof houseNumber_, "");
  store.ReadText("DestName", name_, sizeof name_, "");
  store.ReadText("DestOrder1", order1_, sizeof order1_, "");
  // The type has to be read before the coordinates, because it decides whether they are looked up.
  geocodeType = static_cast<std::int32_t>(ReadNumber(store, "DestGeocodeType", kNoCoordinates));
  if (geocodeType != kNoCoordinates) {
    latitude = ReadCoordinate(store, "DestLatitude");
    longitude = ReadCoordinate(store, "DestLongitude");
  }
  travelTime = static_cast<std::int32_t>(ReadNumber(store, "DestTravelTime", 0));
  travelDistance = static_cast<std::int32_t>(ReadNumber(store, "DestTravelDistance", 0));
  // Any value but 0 means reachable, and a record stored without the key counts as reachable.
  reachableByCar = ReadNumber(store, "DestReachableByCar", 1) != 0;
  origin = static_cast<std::int32_t>(ReadNumber(store, "DestOrigin", 0));
  cityClusterId = static_cast<std::uint16_t>(ReadNumber(store, "DestCityClusterId", 0));
  cityAdminNumber = static_cast<std::uint16_t>(ReadNumber(store, "DestCityAdminNr", 0));
  // Values are limited to 16 bits on reading, so a stored 0x12345 comes back as 0x2345.
  slot = ReadNumber(store, "DestSlot", 0) & 0xFFFF;
  streetId = static_cast<std::int32_t>(ReadNumber(store, "StreetId", 0));

  // Emptied before the checks, so a missing file or a failed read leaves no ranges from earlier
  // contents.
  poiTypeRanges_.SetSize(0);
  const std::uint32_t fileSize = store.GetFileSize("DestPOIPoiTypeArray");
  const std::uint32_t count = ReadNumber(store, "DestPOIPoiTypeArraySize", 0);
  if (fileSize > 0 && count > 0) {
    // The stored count and the file's size are not bound to each other: only whole entries that
    // were actually read become ranges.
    const std::uint32_t wanted = std::min(count, kMaxPoiTypeRanges);
    // Capping the count first keeps the product at 524288 bytes or less, so it cannot overflow and
    // a huge stored count cannot force a huge buffer.
    const std::uint32_t capacity = std::min(fileSize, wanted * kRangeEntrySize);
    std::vector<std::uint8_t> file(capacity);
    std::uint32_t bytesRead = 0;
    if (store.ReadFile("DestPOIPoiTypeArray", file.data(), capacity, bytesRead)) {
      // The division drops an incomplete last entry: a count of 3 with a 20-byte file gives min(3,
      // 20 / 8) = 2 ranges. Limiting bytesRead to the capacity keeps the loop inside the buffer.
      const std::uint32_t entries = std::min(wanted, std::min(bytesRead, capacity) / kRangeEntrySize);
      for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = file.data() + i * kRangeEntrySize;
        poiTypeRanges_.Add(PoiTypeRange::Of(GetU32Le(entry), GetU32Le(entry + 4)));
      }
    }
  }

  poiDistance = static_cast<std::int32_t>(ReadNumber(store, "DestPOIDistance", 0));
  poiSearchType = static_cast<std::int32_t>(ReadNumber(store, "DestPOISearchType", 0));
  store.ReadText("DestPOIAdditionalInfo", poiAdditionalInfo_, sizeof poiAdditionalInfo_, "");
  store.ReadText("DestPOITelephoneNumber", poiTelephoneNumber_, sizeof poiTelephoneNumber_, "");
}

// Writes one line for logs and test messages. Coordinates use the stream's current precision, by
// default six significant digits, so 52.520007 shows as 52.52. Quotes within a text are not
// escaped, so the output is not meant for parsing.
std::ostream& operator<<(std::ostream& os, const DestinationRecord& r) {
  os << "DestinationRecord{street \"" << r.GetStreet() << "\" " << r.GetHouseNumber() << ", side \"" << r.GetSideStreet()
     << "\", city \"" << r.GetCity() << "\", zip \"" << r.GetZip() << "\", country \"" << r.GetCountry() << "\" ("
     << r.countryCode << "), name \"" << r.GetName() << "\", geocode " << r.geocodeType << " at " << r.latitude << '/'
     << r.longitude << ", origin " << r.origin << ", slot " << r.slot << ", ranges " << r.GetPoiTypeRanges() << '}';
  return os;
}
