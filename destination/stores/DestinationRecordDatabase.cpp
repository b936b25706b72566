/*
 * Converts between destination records and the stored property sets. ReadNext walks the store by a
 * cursor and fills a record from single property reads. WriteRecord uses the same walk to look for
 * a record to replace, then passes its id, or 0 for a new one, to WriteRecordOver, which gathers
 * the values in a PropertySet and writes them in one call. The store must be open for all of this,
 * and WriteRecord moves the cursor.
 */
#include "destination/stores/DestinationRecordDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "destination/countries/CountryAliasTable.h"
#include "destination/stores/DestinationProperties.h"
#include "foundation/String.h"
#include "platform/SystemTime.h"
#include "routing/DestinationRecord.h"

namespace props = destination_properties;

namespace {

// A time stamp of 14 digits as one number; 64 bits, since it does not fit in 32.
std::uint64_t StampValue(const char16_t* stamp) {
  std::uint64_t value = 0;
  // Stops at the first character that is not a digit: "073x" gives 0, 7, then 73. An empty text
  // gives 0.
  for (; *stamp >= u'0' && *stamp <= u'9'; ++stamp) value = value * 10 + static_cast<std::uint64_t>(*stamp - u'0');
  return value;
}

String NowStamp() {
  ce::SYSTEMTIME t{};
  ce::GetSystemTime(&t);
  String stamp;
  // Zero padding gives each part a fixed width, so a later time is also a larger number. Without
  // it, month 3 and month 12 would yield stamps of different lengths.
  stamp.FormatWide(u"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return stamp;
}

int NumberOf(const char16_t* text) {
  const String narrow(kEncodingNarrow, text);
  // Text that does not begin with a number gives 0.
  return std::atoi(narrow.GetNarrow());
}

// The property values of one record, with the texts they point to.
class PropertySet {
 public:
  void AddText(ce::CEPROPID id, const String& text) {
    texts_[count_] = String(kEncodingWide, text);
    ce::CEPROPVAL& v = values_[count_];
    v = ce::CEPROPVAL{};
    v.propid = id;
    // The pointer is taken from the set's own copy, not from the argument, which may be a
    // temporary as in AddNarrow. The set must therefore outlive the write.
    v.val.lpwstr = texts_[count_].GetWide();
    ++count_;
  }
  void AddNarrow(ce::CEPROPID id, const char* text) { AddText(id, String(kEncodingWide, text)); }
  void AddDouble(ce::CEPROPID id, double value) {
    ce::CEPROPVAL& v = values_[count_++];
    v = ce::CEPROPVAL{};
    v.propid = id;
    v.val.dblVal = value;
  }
  // Marks a property for removal from the stored record. Merely leaving it out of the write would
  // keep the old value.
  void AddDelete(ce::CEPROPID id) {
    ce::CEPROPVAL& v = values_[count_++];
    v = ce::CEPROPVAL{};
    v.propid = id;
    v.wFlags = ce::CEDB_PROPDELETE;
  }
  const ce::CEPROPVAL* Values() const { return values_; }
  int Count() const { return count_; }

 private:
  // WriteRecordOver adds exactly 12 when it writes a time stamp: five texts, country, geocode
  // type, two coordinates, stamp, region and origin. One more property there needs a larger number
  // here.
  static constexpr int kMaxProperties = 12;
  ce::CEPROPVAL values_[kMaxProperties];
  String texts_[kMaxProperties];
  int count_ = 0;
};

// Exact comparison, case included. Postcode and region are not compared, so records that differ
// only in these count as the same address.
bool SameAddress(const DestinationRecord& a, const DestinationRecord& b) {
  return std::strcmp(a.GetCity(), b.GetCity()) == 0 && std::strcmp(a.GetStreet(), b.GetStreet()) == 0 &&
         std::strcmp(a.GetHouseNumber(), b.GetHouseNumber()) == 0 && a.countryCode == b.countryCode;
}

}  // namespace

DestinationRecordDatabase::DestinationRecordDatabase(const char16_t* name, ce::CEPROPID sortProperty, bool descending,
                                                     const CountryAliasTable* countries)
    : DestinationDatabase(name, sortProperty, descending, true), countries_(countries) {}

bool DestinationRecordDatabase::SetCursor(int index) {
  // The index is not checked here; ReadNext refuses one that is negative or that the seek cannot
  // reach.
  cursor_ = index;
  return true;
}

bool DestinationRecordDatabase::ReadNext(DestinationRecord& record) {
  // Seeks from the beginning each time, so other seeks between two calls do not disturb the walk.
  // On failure the caller's record and the cursor stay as they were.
  if (cursor_ < 0 || Seek(ce::CEDB_SEEK_BEGINNING, static_cast<std::uintptr_t>(cursor_)) == 0) return false;
  record.Clear();
  // One buffer serves all the reads, so each text is converted before the next read overwrites it.
  ReadBuffer buffer;
  auto readText = [&](ce::CEPROPID id, void (DestinationRecord::*set)(const char*)) {
    if (const char16_t* text = ReadString(buffer, id)) (record.*set)(String(kEncodingNarrow, text).GetNarrow());
  };
  readText(props::kName, &DestinationRecord::SetName);
  readText(props::kCity, &DestinationRecord::SetCity);
  readText(props::kStreet, &DestinationRecord::SetStreet);
  readText(props::kHouseNumber, &DestinationRecord::SetHouseNumber);
  readText(props::kZip, &DestinationRecord::SetZip);
  if (const char16_t* country = ReadString(buffer, props::kCountry)) {
    record.countryCode = static_cast<std::int16_t>(countries_ ? countries_->FindCountry(String(country)) : -1);
  }
  double longitude = 0.0, latitude = 0.0;
  // Both coordinates are needed; with only one stored, the record counts as having no position.
  if (ReadDouble(&longitude, props::kLongitude) && ReadDouble(&latitude, props::kLatitude)) {
    record.longitude = longitude;
    record.latitude = latitude;
    double geocode = 0.0;
    // Stored types other than 1.0 and 2.0 read as 0. A positioned record of a type outside 0 to 2
    // is stored as 255.0 and so comes back as 0.
    record.geocodeType = 0;
    if (ReadDouble(&geocode, props::kGeocodeType)) {
      if (geocode == 1.0) record.geocodeType = 1;
      if (geocode == 2.0) record.geocodeType = 2;
    }
  } else {
    record.geocodeType = DestinationRecord::kNoCoordinates;
  }
  readText(props::kOrder1, &DestinationRecord::SetOrder1);
  const char16_t* origin = ReadString(buffer, props::kOrigin);
  record.origin = origin ? NumberOf(origin) : 0;
  ++cursor_;
  return true;
}

bool DestinationRecordDatabase::WriteRecord(const DestinationRecord& record, bool matchAddress) {
  if (!IsOpen()) return false;
  // The record to overwrite, found before anything is written.
  ce::CEOID matched = 0;
  // The search starts at the first record whatever the cursor was, so a caller in the middle of a
  // walk has to set it again afterwards.
  cursor_ = 0;
  DestinationRecord scratch;
  while (ReadNext(scratch)) {
    if (std::strcmp(scratch.GetName(), record.GetName()) != 0) continue;
    // Without matchAddress the first record of the same name in sort order is taken, wherever it
    // lies.
    if (matchAddress && !SameAddress(scratch, record)) continue;
    // ReadNext's seek and reads have left the id of the record just read in lastRecord_.
    matched = lastRecord_;
    break;
  }
  return WriteRecordOver(matched, record);
}

bool DestinationRecordDatabase::WriteRecordOver(ce::CEOID target, const DestinationRecord& record) {
  if (!IsOpen()) return false;
  // The overwritten record's time stamp, read before anything is written.
  bool hasStoredStamp = false;
  std::uint64_t storedStamp = 0;
  if (target != 0) {
    // Seeking by id puts the handle on the record for the stamp read and shows that it still
    // exists; if it does not, nothing is written.
    if (Seek(ce::CEDB_SEEK_CEOID, target) != target) return false;
    ReadBuffer buffer;
    if (const char16_t* stamp = ReadString(buffer, props::kTimeStamp)) {
      hasStoredStamp = true;
      storedStamp = StampValue(stamp);
    }
  }

  // One call replaces the record's whole property set, so that a failure or a crash leaves either
  // the old record or the new one, and a destination without a position loses old coordinates.
  PropertySet set;
  set.AddNarrow(props::kName, record.GetName());
  set.AddNarrow(props::kCity, record.GetCity());
  set.AddNarrow(props::kStreet, record.GetStreet());
  set.AddNarrow(props::kHouseNumber, record.GetHouseNumber());
  set.AddNarrow(props::kZip, record.GetZip());
  String number;
  number.FormatWide(u"%d", record.countryCode);
  set.AddText(props::kCountry, number);
  const std::int32_t geocode = record.geocodeType;
  const bool positioned = geocode >= 0 && geocode <= 2;
  // Types outside 0 to 2 share the one value 255.0. The coordinates are decided separately below,
  // by kNoCoordinates alone.
  set.AddDouble(props::kGeocodeType, positioned ? static_cast<double>(geocode) : 255.0);
  if (geocode != DestinationRecord::kNoCoordinates) {
    set.AddDouble(props::kLongitude, record.longitude);
    set.AddDouble(props::kLatitude, record.latitude);
  } else {
    set.AddDelete(props::kLongitude);
    set.AddDelete(props::kLatitude);
  }
  // A new record gets the time stamp; an overwritten one only a later one than it has, and none
  // when it had none.
  const String now = NowStamp();
  // The stamp is compared as a number. If the device's clock was set back, or has not moved on by
  // a second, the property is left out and the stored stamp stays.
  if (target == 0 || (hasStoredStamp && StampValue(now.GetWide()) > storedStamp)) set.AddText(props::kTimeStamp, now);
  set.AddNarrow(props::kOrder1, record.GetOrder1());
  number.FormatWide(u"%d", record.origin);
  set.AddText(props::kOrigin, number);
  return WriteProperties(target, set.Values(), set.Count()) != 0;
}
