// Contacts from vCard files (.vcf), as phones and address books export them (versions 2.1, 3.0
// and 4.0): the person's name (FN, else N, else ORG) and the postal addresses (ADR). Folded lines,
// escapes, quoted-printable values and the UTF-8, ISO-8859-1 and Windows-1252 character sets are
// understood; every other property is skipped. Cards without a name are counted and left out.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/contacts/DeviceContacts.h"

namespace ce {

struct VCardReadResult {
  std::vector<Contact> contacts;
  int cards = 0;           // cards found (BEGIN:VCARD ... END:VCARD at the outer level)
  int withoutName = 0;     // cards left out because they name nobody
  bool truncated = false;  // the file holds more than kMaxVCards cards or kMaxVCardBytes bytes
};

// The limits of one file: cards beyond them are not read.
inline constexpr int kMaxVCards = 10000;
inline constexpr std::size_t kMaxVCardBytes = 16u << 20;

VCardReadResult ReadVCards(std::string_view text);

}  // namespace ce
