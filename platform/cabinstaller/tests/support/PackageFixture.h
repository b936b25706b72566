// Packages for the installer's tests: a small good package (two files in a folder, an executable,
// a link to a program of the build) and its cabinet bytes, with helpers that damage them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cabinstaller/PackageWriter.h"

namespace cabtest {

// A program of the build that links may point at.
std::string BuildProgram();

ce::InstallPackage GoodPackage(const std::string& destination = "\\Storage\\Velomar");
// The cabinet of the members, read back as bytes (empty when it could not be written).
std::vector<std::uint8_t> CabinetBytes(const std::vector<ce::RawMember>& members);
std::vector<std::uint8_t> PackageBytes(const ce::InstallPackage& package);
// Offset of the first file entry's size field (the first member's declared size).
std::size_t FirstFileSizeOffset(const std::vector<std::uint8_t>& cabinet);
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);

}  // namespace cabtest
