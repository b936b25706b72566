/*
 * Writes contacts as records of a property database and reads them back. Both public functions
 * hold an OpenContacts for the whole call, which mounts the volume, opens the database and
 * releases both at the end. Writing turns a contact into an array of property values, seeks a
 * record of the same name and overwrites it or adds one; reading walks the records by index. The
 * seek relies on the database being opened in the order of the name property.
 */
#include "platform/contacts/DeviceContacts.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Errors.h"
#include "platform/Sync.h"

namespace ce {

namespace {

// The store mounted and its database open for one call; closed and unmounted when it goes.
class OpenContacts {
 public:
  // Reports no failure itself: the handle just stays invalid, so callers ask IsOpen first. Without
  // create, a missing volume or database is left missing.
  explicit OpenContacts(bool create) {
    if (!CeMountDBVol(&volume_, contacts::kVolumePath, create ? OPEN_ALWAYS : OPEN_EXISTING)) return;
    mounted_ = true;
    CEOID id = 0;
    handle_ = CeOpenDatabaseEx(&volume_, &id, contacts::kDatabaseName, contacts::kName, 0, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE && create) {
      CEDBASEINFO info{};
      info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDSORTSPEC;
      const std::u16string_view name(contacts::kDatabaseName);
      // The view leaves out the terminating null; the zeroed info supplies it.
      std::copy(name.begin(), name.end(), info.szDbaseName);
      info.wNumSortOrder = 1;
      info.rgSortSpecs[0] = SORTORDERSPEC{contacts::kName, CEDB_SORT_CASEINSENSITIVE};
      if (CeCreateDatabaseEx(&volume_, &info) != 0) {
        handle_ = CeOpenDatabaseEx(&volume_, &id, contacts::kDatabaseName, contacts::kName, 0, nullptr);
      }
    }
  }
  // The database goes before the volume it lies on. mounted_ is kept apart from the handle because
  // the mount can succeed where opening the database fails, and the volume must still be
  // unmounted.
  ~OpenContacts() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (mounted_) CeUnmountDBVol(&volume_);
  }
  // A copy would close the handle and unmount the volume a second time.
  OpenContacts(const OpenContacts&) = delete;
  OpenContacts& operator=(const OpenContacts&) = delete;

  HANDLE Handle() const { return handle_; }
  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  CEGUID volume_{};
  bool mounted_ = false;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Counts UTF-16 units: a text of 130 keeps its first 120. Stored values and the search key both
// pass through here, or a long name would not find its own record again.
std::u16string Shortened(const std::u16string& text) {
  return text.size() > static_cast<std::size_t>(contacts::kMaxTextChars) ? text.substr(0, contacts::kMaxTextChars)
                                                                            : text;
}

// The properties of one contact: every property of the layout, present or to be removed, so that
// a replaced contact keeps nothing of the one before.
class ContactProperties {
 public:
  // Goes through all address slots, whatever the contact has. With one address, slots two and
  // three take the empty one, and their ten properties are marked for deletion.
  explicit ContactProperties(const Contact& contact) {
    Add(contacts::kName, contact.name);
    for (int i = 0; i < contacts::kMaxAddresses; ++i) {
      const contacts::AddressProperties& p = contacts::kAddress[i];
      const ContactAddress empty;
      const ContactAddress& a = i < static_cast<int>(contact.addresses.size()) ? contact.addresses[i] : empty;
      Add(p.street, a.street);
      Add(p.city, a.city);
      Add(p.postcode, a.postcode);
      Add(p.region, a.region);
      Add(p.country, a.country);
    }
  }
  const CEPROPVAL* Values() const { return values_.data(); }
  WORD Count() const { return static_cast<WORD>(values_.size()); }

 private:
  // One name and five properties for each of three addresses: 16, exactly the number of Add calls
  // in the constructor.
  static constexpr std::size_t kProperties = 1 + 5 * contacts::kMaxAddresses;

  // The value holds only a pointer, so the text is first stored in texts_, at the index its value
  // will have in values_. This object must outlive the write that uses Values().
  void Add(CEPROPID id, const std::u16string& text) {
    const std::size_t at = values_.size();
    texts_[at] = Shortened(text);
    CEPROPVAL value{};
    value.propid = id;
    if (texts_[at].empty()) {
      value.wFlags = CEDB_PROPDELETE;
    } else {
      value.val.lpwstr = texts_[at].c_str();
    }
    values_.push_back(value);
  }

  // A fixed array, because its strings must not move: a growing vector could relocate them and
  // leave the pointers in values_ dangling.
  std::u16string texts_[kProperties];
  std::vector<CEPROPVAL> values_;
};

}  // namespace

int AddDeviceContacts(const std::vector<Contact>& list) {
  OpenContacts store(true);
  if (!store.IsOpen()) return -1;
  int written = 0;
  for (const Contact& contact : list) {
    if (contact.name.empty()) continue;
    Contact kept = contact;
    if (kept.addresses.size() > static_cast<std::size_t>(contacts::kMaxAddresses)) kept.addresses.resize(contacts::kMaxAddresses);
    const ContactProperties properties(kept);
    // The record of the same name, compared as stored (shortened), is replaced.
    CEOID record = 0;
    CEPROPVAL key{};
    key.propid = contacts::kName;
    const std::u16string name = Shortened(kept.name);
    key.val.lpwstr = name.c_str();
    // A hit also positions the database on the record, which is the one CeReadRecordProps reads
    // next.
    if (CeSeekDatabase(store.Handle(), CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<std::uintptr_t>(&key), nullptr) != 0) {
      WORD one = 1;
      const CEPROPID wanted = contacts::kName;
      BYTE* buffer = nullptr;
      DWORD size = 0;
      const CEOID found = CeReadRecordProps(store.Handle(), CEDB_ALLOWREALLOC, &one, &wanted, &buffer, &size);
      // The seek folds case; the same name is the same text.
      const auto* value = reinterpret_cast<const CEPROPVAL*>(buffer);
      // With "MILL" stored and "Mill" imported the seek succeeds but the texts differ, so record
      // stays 0 and a second record is made. The value points into buffer, which is why that is
      // freed only afterwards.
      if (found != 0 && value != nullptr && !(value->wFlags & CEDB_PROPNOTFOUND) && name == value->val.lpwstr) {
        record = found;
      }
      std::free(buffer);
    }
    // Record 0 makes a new record. A write that fails is not counted and the remaining contacts
    // are still tried.
    if (CeWriteRecordProps(store.Handle(), record, properties.Count(), properties.Values()) != 0) ++written;
  }
  return written;
}

std::vector<Contact> ReadDeviceContacts() {
  std::vector<Contact> list;
  OpenContacts store(false);
  if (!store.IsOpen()) return list;
  // One buffer serves all records and is reallocated by the call as needed, so text() copies the
  // strings out before the next read overwrites them.
  BYTE* buffer = nullptr;
  DWORD size = 0;
  for (DWORD index = 0; CeSeekDatabase(store.Handle(), CEDB_SEEK_BEGINNING, index, nullptr) != 0; ++index) {
    WORD count = 0;
    // A null property list asks for all properties of the record. One that cannot be read is
    // skipped, and the index still moves on.
    if (CeReadRecordProps(store.Handle(), CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size) == 0) continue;
    const auto* values = reinterpret_cast<const CEPROPVAL*>(buffer);
    auto text = [&](CEPROPID id) -> std::u16string {
      for (WORD i = 0; i < count; ++i) {
        if (values[i].propid == id && !(values[i].wFlags & CEDB_PROPNOTFOUND)) return values[i].val.lpwstr;
      }
      return std::u16string();
    };
    Contact contact;
    contact.name = text(contacts::kName);
    for (const contacts::AddressProperties& p : contacts::kAddress) {
      ContactAddress a{text(p.street), text(p.city), text(p.postcode), text(p.region), text(p.country)};
      // Empty slots close up: with no home address, the work address becomes addresses[0]. An
      // address with just a region or country counts as empty and is dropped too.
      if (!a.IsEmpty()) contact.addresses.push_back(std::move(a));
    }
    list.push_back(std::move(contact));
  }
  std::free(buffer);
  return list;
}

}  // namespace ce
