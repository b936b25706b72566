// The vCard reader over arbitrary files: every contact it gives keeps the store's rules (a name,
// at most three addresses, none empty), and the counts agree.
#include <cstdlib>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "platform/contacts/VCardReader.h"

int FuzzVCards(const std::uint8_t* data, std::size_t size) {
  const ce::VCardReadResult read = ce::ReadVCards(std::string_view(reinterpret_cast<const char*>(data), size));
  if (read.cards != static_cast<int>(read.contacts.size()) + read.withoutName) std::abort();
  for (const ce::Contact& contact : read.contacts) {
    if (contact.name.empty() || contact.addresses.size() > static_cast<std::size_t>(ce::contacts::kMaxAddresses)) std::abort();
    for (const ce::ContactAddress& address : contact.addresses) {
      if (address.IsEmpty()) std::abort();
    }
  }
  return 0;
}
