/*
 * Turns contact records into a flat list of postal addresses and feeds their cities and streets to
 * the completion index. Load stores only how many addresses each contact has; SelectEntry and
 * PositionOfName convert between list positions and contact numbers by adding up those counts,
 * without reading addresses. ReadSelected goes back to the source for the text. The counts
 * describe the contacts as of the last Load, so that has to run first.
 */
#include "destination/stores/ContactsDatabase.h"

#include "destination/countries/CountryAliasTable.h"
#include "destination/stores/ContactsChangeListener.h"
#include "foundation/String.h"
#include "routing/DestinationRecord.h"

namespace {

namespace contacts = ce::contacts;

// An address is there when it has a street, a city or a postcode (as the device store counts it).
bool HasAddress(ContactsSource& source, const contacts::AddressProperties& slot) {
  String text;
  return source.ReadProperty(slot.street, text) || source.ReadProperty(slot.city, text) ||
         source.ReadProperty(slot.postcode, text);
}

String Property(ContactsSource& source, ce::CEPROPID id) {
  String text;
  source.ReadProperty(id, text);
  return text;
}

}  // namespace

ContactsDatabase::ContactsDatabase(const CountryAliasTable* countries) : countries_(countries) {}

ContactsDatabase::~ContactsDatabase() { delete[] entries_; }

// Tests the record the source stands on, so a Seek must come before. The numbers of the filled
// slots are packed to the front: with only slots 0 and 2 filled, slots becomes 0, 2 and the answer
// is 2. The array needs room for kMaxAddresses.
int ContactsDatabase::AddressSlots(int slots[]) {
  int count = 0;
  for (int slot = 0; slot < contacts::kMaxAddresses; ++slot) {
    if (HasAddress(*this, contacts::kAddress[slot])) slots[count++] = slot;
  }
  return count;
}

bool ContactsDatabase::Load() {
  const int previousContacts = contactCount_;
  const int previousEntries = entryCount_;
  // Everything from the last load goes before the source is opened, so a failed opening leaves an
  // empty list with nothing selected.
  delete[] entries_;
  entries_ = nullptr;
  entryCount_ = 0;
  contactCount_ = 0;
  selectedContact_ = -1;
  index_.Clear();
  const bool opened = Open();
  if (opened) {
    entryCount_ = GetRecordCount();
    if (entryCount_ < 0) entryCount_ = 0;
    entries_ = new std::uint8_t[static_cast<std::size_t>(entryCount_)]();
    for (int contact = 0; contact < entryCount_; ++contact) {
      // A record that cannot be reached keeps its zeroed count. It takes no list position, and the
      // contacts after it still match their record numbers.
      if (!Seek(ce::CEDB_SEEK_BEGINNING, static_cast<std::uintptr_t>(contact), nullptr)) continue;
      int slots[contacts::kMaxAddresses];
      const int addresses = AddressSlots(slots);
      entries_[contact] = static_cast<std::uint8_t>(addresses & kAddressCountMask);
      contactCount_ += addresses;
      for (int i = 0; i < addresses; ++i) {
        const contacts::AddressProperties& slot = contacts::kAddress[slots[i]];
        String street = Property(*this, slot.street);
        // The index completes street names: the house number is not part of one.
        DestinationRecord split;
        split.SetStreet(String(kEncodingNarrow, street).GetNarrow());
        split.SplitHouseNumberFromStreet();
        index_.AddAddress(Property(*this, slot.city), String(split.GetStreet()));
      }
    }
  }
  // A failed opening is reported too if the last load had found contacts, as both counts are now
  // 0.
  if (listener_ != nullptr && (contactCount_ != previousContacts || entryCount_ != previousEntries)) {
    listener_->OnContactsChanged();
  }
  return opened;
}

bool ContactsDatabase::SelectEntry(int position) {
  selectedContact_ = -1;
  selectedAddress_ = 0;
  if (entries_ == nullptr || position < 0) return false;
  // With 2, 0 and 1 addresses, position 2 passes the first contact (2 left over becomes 0), passes
  // the second, which has none, and ends at the third contact's address 0.
  for (int contact = 0; contact < entryCount_; ++contact) {
    const int addresses = entries_[contact] & kAddressCountMask;
    if (position < addresses) {
      selectedContact_ = contact;
      selectedAddress_ = position;
      return true;
    }
    position -= addresses;
  }
  return false;
}

bool ContactsDatabase::ReadSelected(DestinationRecord& record) {
  record.Clear();
  if (selectedContact_ < 0) return false;
  // True only if this call has to open the source, so that one left open by Load is not closed
  // below.
  const bool opened = !IsOpen();
  if (opened && !Open()) return false;
  bool read = false;
  int slots[contacts::kMaxAddresses];
  // The load kept the number of addresses, not their slots, so these are worked out again. The
  // comparison also refuses an address that the contact has lost since the load.
  if (Seek(ce::CEDB_SEEK_BEGINNING, static_cast<std::uintptr_t>(selectedContact_), nullptr) &&
      selectedAddress_ < AddressSlots(slots)) {
    const contacts::AddressProperties& slot = contacts::kAddress[slots[selectedAddress_]];
    auto narrow = [this](ce::CEPROPID id) { return String(kEncodingNarrow, Property(*this, id)); };
    record.SetName(narrow(contacts::kName).GetNarrow());
    record.SetStreet(narrow(slot.street).GetNarrow());
    record.SplitHouseNumberFromStreet();
    record.SetZip(narrow(slot.postcode).GetNarrow());
    record.SetCity(narrow(slot.city).GetNarrow());
    record.SetOrder1(narrow(slot.region).GetNarrow());
    const String country = narrow(slot.country);
    record.SetCountry(country.GetNarrow());
    if (countries_ != nullptr && country.GetLength() > 0) {
      const int number = countries_->FindCountry(country);
      // An unknown country leaves the code as Clear set it.
      if (number >= 0) record.countryCode = static_cast<std::int16_t>(number);
    }
    read = true;
  }
  if (opened) Close();
  return read;
}

int ContactsDatabase::PositionOfName(const String& name) {
  // The source compares the name with its own sort order.
  const String wide(kEncodingWide, name);
  ce::CEPROPVAL key{};
  key.propid = contacts::kName;
  key.val.lpwstr = wide.GetWide();
  int found = 0;
  if (!Seek(ce::CEDB_SEEK_VALUEGREATER, reinterpret_cast<std::uintptr_t>(&key), &found)) return 0;
  int position = 0;
  // Adds the addresses of the contacts before the found one: with counts 2, 0 and 1 and found 2,
  // the position is 2. If the found contact has no address, this is the position of the next one
  // that has.
  for (int contact = 0; contact < found && contact < entryCount_; ++contact) position += entries_[contact] & kAddressCountMask;
  return position;
}
