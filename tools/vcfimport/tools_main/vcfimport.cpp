// vcfimport: the contacts of vCard files (.vcf, as phones and address books export them) into the
// device's contacts database, where the navigator's contacts list finds them.
//   vcfimport [--root DIR] FILE.vcf...   adds (or refreshes, by name) the files' contacts
//   vcfimport [--root DIR] --list        prints the device's contacts, one address a line
// The device root is chosen as for every program (--root, VELOMAR_ROOT, the build's device).
// A malformed card is refused with a line naming it (its place in the file, its line and the name
// read so far) and the file's other cards are imported; a card whose text claims UTF-8 but is not is
// read as Latin-1 and named with a line. Exit status: 0 when every card of every
// file was read, 1 when a file could not be read or a card was refused, 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Utf8.h"
#include "platform/contacts/DeviceContacts.h"
#include "platform/contacts/VCardReader.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: vcfimport [--root DIR] FILE.vcf... | vcfimport [--root DIR] --list\n");
  return 2;
}

int List() {
  for (const ce::Contact& contact : ce::ReadDeviceContacts()) {
    const std::string name = ce::ToUtf8(contact.name);
    if (contact.addresses.empty()) std::printf("%s\n", name.c_str());
    for (const ce::ContactAddress& a : contact.addresses) {
      std::printf("%s: %s, %s %s, %s\n", name.c_str(), ce::ToUtf8(a.street).c_str(), ce::ToUtf8(a.postcode).c_str(),
                  ce::ToUtf8(a.city).c_str(), ce::ToUtf8(a.country).c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool list = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--root") == 0 && i + 1 < argc) {
      root = argv[++i];
    } else if (std::strncmp(argv[i], "--root=", 7) == 0) {
      root = argv[i] + 7;
    } else if (std::strcmp(argv[i], "--list") == 0) {
      list = true;
    } else if (argv[i][0] == '-') {
      return Usage();
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (list == !files.empty()) return Usage();
  ce::UseDeviceRoot(root);
  if (list) return List();
  int failed = 0;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vcfimport: cannot read %s\n", file.c_str());
      ++failed;
      continue;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ce::VCardReadResult read = ce::ReadVCards(text);
    const int written = ce::AddDeviceContacts(read.contacts);
    if (written < 0) {
      std::fprintf(stderr, "vcfimport: the device's contacts database cannot be opened under %s\n",
                   ce::GetDeviceRoot().c_str());
      return 1;
    }
    for (const ce::RefusedVCard& card : read.refused) {
      const std::string name = ce::ToUtf8(card.name);
      std::fprintf(stderr, "vcfimport: %s: card %d (line %zu%s%s%s) refused: %s\n", file.c_str(), card.number, card.line,
                   name.empty() ? "" : ", \"", name.c_str(), name.empty() ? "" : "\"", card.reason.c_str());
    }
    for (const ce::Latin1VCard& card : read.readAsLatin1) {
      std::fprintf(stderr, "vcfimport: %s: card %d (line %zu, \"%s\") is not the UTF-8 it claims: read as Latin-1\n",
                   file.c_str(), card.number, card.line, ce::ToUtf8(card.name).c_str());
    }
    if (!read.refused.empty()) ++failed;
    std::printf("%s: %d cards, %d contacts written, %d without a name left out, %zu refused%s\n", file.c_str(),
                read.cards, written, read.withoutName, read.refused.size(),
                read.truncated ? " (file too large: the rest was not read)" : "");
  }
  return failed == 0 ? 0 : 1;
}
