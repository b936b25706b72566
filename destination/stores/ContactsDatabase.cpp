#include "destination/stores/ContactsDatabase.h"

#include "foundation/String.h"
#include "routing/DestinationRecord.h"

namespace {

// Seek kind of the first record whose sort value is at or after the given one.
constexpr ce::DWORD kSeekValueGreaterOrEqual = 0x40;

}  // namespace

ContactsDatabase::ContactsDatabase(const CountryAliasTable* countries) : countries_(countries) {}

ContactsDatabase::~ContactsDatabase() { delete[] entries_; }

bool ContactsDatabase::Load() {
  delete[] entries_;
  entries_ = nullptr;
  entryCount_ = 0;
  contactCount_ = 0;
  selectedContact_ = -1;
  if (!Open()) return false;
  // A source that opens gives its records; how a record holds its addresses is its own layout,
  // which this reader does not know, so every contact counts no address.
  entryCount_ = GetRecordCount();
  if (entryCount_ < 0) entryCount_ = 0;
  entries_ = new std::uint8_t[static_cast<std::size_t>(entryCount_)]();
  for (int i = 0; i < entryCount_; ++i) contactCount_ += entries_[i] & kAddressCountMask;
  Close();
  return true;
}

bool ContactsDatabase::SelectEntry(int position) {
  selectedContact_ = -1;
  selectedAddress_ = 0;
  if (entries_ == nullptr || position < 0) return false;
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
  // Without a known address layout a selected contact has nothing to read either.
  return false;
}

int ContactsDatabase::PositionOfName(const String& name) {
  // The source compares the name with its own sort order.
  const String wide(kEncodingWide, name);
  int found = 0;
  if (!Seek(kSeekValueGreaterOrEqual, reinterpret_cast<std::uintptr_t>(wide.GetWide()), &found)) return 0;
  int position = 0;
  for (int contact = 0; contact < found && contact < entryCount_; ++contact) position += entries_[contact] & kAddressCountMask;
  return position;
}
