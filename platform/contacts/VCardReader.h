// Contacts from vCard files (.vcf), as phones and address books export them (versions 2.1, 3.0
// and 4.0): the person's name (FN, else N, else ORG) and the postal addresses (ADR). Folded lines,
// escapes, quoted-printable values and the UTF-8, ISO-8859-1 and Windows-1252 character sets are
// understood (a value that claims UTF-8 but is not is read as Windows-1252, and its card listed);
// every other property is skipped. Cards without a name are counted and left out.
// A malformed card is refused and listed, and the cards after it are read as usual: one without
// its END:VCARD (the next BEGIN:VCARD, or the file's end, comes first), one whose quoted-printable
// value ends in a soft line break ('=') right before its END, and one with a line longer than
// kMaxVCardLineBytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/contacts/DeviceContacts.h"
#include "platform/contacts/VCardLineUnfolder.h"

namespace ce {

struct RefusedVCard {
  int number = 0;          // the card's place in the file, from 1
  std::size_t line = 0;    // the line of its BEGIN:VCARD, from 1
  std::u16string name;     // as far as it was read (may be empty)
  std::string reason;
};

// A card read, one of whose values claimed UTF-8 (or no character set) but was not UTF-8: old
// phones export their 8-bit text so. The value was read as Latin-1 (Windows-1252) text instead.
struct Latin1VCard {
  int number = 0;
  std::size_t line = 0;
  std::u16string name;
};

struct VCardReadResult {
  std::vector<Contact> contacts;
  int cards = 0;           // cards read (BEGIN:VCARD ... END:VCARD at the outer level), not the refused
  int withoutName = 0;     // cards left out because they name nobody
  std::vector<RefusedVCard> refused;
  std::vector<Latin1VCard> readAsLatin1;
  bool truncated = false;  // the file holds more than kMaxVCards cards or kMaxVCardBytes bytes
};

// The limits of one file: cards beyond them are not read.
inline constexpr int kMaxVCards = 10000;
inline constexpr std::size_t kMaxVCardBytes = 16u << 20;

VCardReadResult ReadVCards(std::string_view text);

}  // namespace ce
