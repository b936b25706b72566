// The device's contacts: the property database "Contacts Database" on the volume "\pim.vol" of the
// device root, one record per person, sorted by name without case. A record holds the name and up
// to three postal addresses (home, work, other), each as five text properties; an address whose
// properties are all absent is no address. Programs read the store through the database calls
// (Database.h); contacts get onto the device by an import (VCardReader.h, the vcfimport tool).
#pragma once

#include <string>
#include <vector>

#include "platform/Database.h"

namespace ce {

struct ContactAddress {
  std::u16string street;  // street and house number, as the person wrote them
  std::u16string city;
  std::u16string postcode;
  std::u16string region;
  std::u16string country;  // a country's name, as the person wrote it

  bool IsEmpty() const { return street.empty() && city.empty() && postcode.empty(); }
  bool operator==(const ContactAddress&) const = default;
};

struct Contact {
  std::u16string name;
  std::vector<ContactAddress> addresses;  // at most kMaxContactAddresses, none empty

  bool operator==(const Contact&) const = default;
};

namespace contacts {

inline constexpr const WCHAR* kVolumePath = u"\\pim.vol";
inline constexpr const WCHAR* kDatabaseName = u"Contacts Database";
inline constexpr int kMaxAddresses = 3;
// The longest text of one property; an import shortens longer ones.
inline constexpr int kMaxTextChars = 120;

inline constexpr CEPROPID kName = MakePropID(0x4000, CEVT_LPWSTR);

struct AddressProperties {
  CEPROPID street;
  CEPROPID city;
  CEPROPID postcode;
  CEPROPID region;
  CEPROPID country;
};
// Home, work and other address, in this order.
inline constexpr AddressProperties kAddress[kMaxAddresses] = {
    {MakePropID(0x4010, CEVT_LPWSTR), MakePropID(0x4011, CEVT_LPWSTR), MakePropID(0x4012, CEVT_LPWSTR),
     MakePropID(0x4013, CEVT_LPWSTR), MakePropID(0x4014, CEVT_LPWSTR)},
    {MakePropID(0x4020, CEVT_LPWSTR), MakePropID(0x4021, CEVT_LPWSTR), MakePropID(0x4022, CEVT_LPWSTR),
     MakePropID(0x4023, CEVT_LPWSTR), MakePropID(0x4024, CEVT_LPWSTR)},
    {MakePropID(0x4030, CEVT_LPWSTR), MakePropID(0x4031, CEVT_LPWSTR), MakePropID(0x4032, CEVT_LPWSTR),
     MakePropID(0x4033, CEVT_LPWSTR), MakePropID(0x4034, CEVT_LPWSTR)},
};

}  // namespace contacts

// Puts the contacts into the device's store, made when missing. A contact replaces the one of
// the same name (an import run again refreshes, never doubles); a contact without a name is left
// out. Answers how many were written, -1 when the store cannot be opened (nothing written).
int AddDeviceContacts(const std::vector<Contact>& contacts);
// Every contact of the store in its order; empty when there is no store.
std::vector<Contact> ReadDeviceContacts();

}  // namespace ce
