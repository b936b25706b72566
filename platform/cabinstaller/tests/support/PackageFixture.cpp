/*
 * Builds cabinets for the tests, from a description of an install down to the bytes of the file.
 * PackageBytes turns a package into raw members, and CabinetBytes has them written to a temporary
 * file and reads that back. A test can therefore do damage at three stages: in the description, in
 * the members or in the finished bytes.
 */
#include "support/PackageFixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace cabtest {

std::string BuildProgram() { return VELOMAR_WCELOAD_PROGRAM; }

// The file without content takes a member of zero length through writing and installing as well.
ce::InstallPackage GoodPackage(const std::string& destination) {
  ce::InstallPackage package;
  package.manifest.destination = destination;
  package.manifest.version = "2.3A";
  package.manifest.links.push_back(ce::PackageLink{"VelomarApp.exe", BuildProgram()});
  auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  package.files.push_back(ce::PackageFile{"VMSkin.skn", text("System { framename : Main; }\n"), false});
  package.files.push_back(ce::PackageFile{"Skin480x272\\MMButton.png", text("not really a picture"), false});
  package.files.push_back(ce::PackageFile{"Tools\\helper.exe", text("#!/bin/sh\nexit 0\n"), true});
  package.files.push_back(ce::PackageFile{"Empty.txt", {}, false});
  return package;
}

std::vector<std::uint8_t> CabinetBytes(const std::vector<ce::RawMember>& members) {
  // mkstemp replaces the X's and creates the file, so tests running at once do not share a name.
  // WriteCabinet takes the name, so the descriptor is closed straight away.
  char name[] = "/tmp/velomar-cab-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return {};
  close(fd);
  std::string error;
  std::vector<std::uint8_t> bytes;
  if (ce::WriteCabinet(members, name, &error)) {
    std::ifstream in(name, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(name);
  return bytes;
}

std::vector<std::uint8_t> PackageBytes(const ce::InstallPackage& package) {
  return CabinetBytes(ce::PackageMembers(package));
}

// Needs at least 20 bytes. The lowest byte comes first: 44, 0, 0, 0 gives offset 44.
std::size_t FirstFileSizeOffset(const std::vector<std::uint8_t>& cabinet) {
  // The head's field "offset of the first file entry" (bytes 16 to 19); the entry starts with the
  // file's size.
  return static_cast<std::size_t>(cabinet[16] | (cabinet[17] << 8) | (cabinet[18] << 16) | (cabinet[19] << 24));
}

// Overwrites four bytes in place, lowest first, so at + 4 must not exceed the size: 0x01020304
// becomes 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace cabtest
