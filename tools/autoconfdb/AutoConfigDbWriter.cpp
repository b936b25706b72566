/*
 * Builds the binary auto-configuration database in memory and saves it to a file. A 16-byte header
 * is followed by one index of 16-byte slots, the GPRS entries before the dial-up ones, and then by
 * records of varying length. Each table is sorted by home key first; the index is reserved at full
 * size and filled in while the records are appended behind it.
 */
#include "tools/autoconfdb/AutoConfigDbWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// Least significant byte first: 0x01020304 is stored as 04 03 02 01. The four bytes must already
// exist in out.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.resize(out.size() + 4);
  PutU32(out, out.size() - 4, value);
}

// One length byte, then the characters without a terminator: "abc" becomes 03 61 62 63. Text
// beyond 255 bytes is cut, as the length has to fit the byte.
void AppendText(std::vector<std::uint8_t>& out, const std::string& text) {
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  out.push_back(static_cast<std::uint8_t>(length));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

// The sort is stable, so entries with the same home key keep the order they were given in.
std::vector<AutoConfigDbEntry> Sorted(std::vector<AutoConfigDbEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AutoConfigDbEntry& a, const AutoConfigDbEntry& b) { return a.homeKey < b.homeKey; });
  return entries;
}

}  // namespace

std::vector<std::uint8_t> WriteAutoConfigDb(const AutoConfigDbContent& content) {
  const std::vector<AutoConfigDbEntry> tables[2] = {Sorted(content.gprs), Sorted(content.dialUp)};
  const std::size_t indexRecords = tables[0].size() + tables[1].size();
  // With two GPRS entries and one dial-up entry this is 16 + 48 = 64 bytes, so the first record
  // starts at offset 64.
  std::vector<std::uint8_t> out(16 + 16 * indexRecords, 0);
  PutU32(out, 0, 0);
  PutU32(out, 4, content.version);
  PutU32(out, 8, static_cast<std::uint32_t>(tables[0].size()));
  PutU32(out, 12, static_cast<std::uint32_t>(tables[1].size()));
  std::size_t slot = 16;
  for (const auto& table : tables) {
    for (const AutoConfigDbEntry& entry : table) {
      PutU32(out, slot, static_cast<std::uint32_t>(entry.homeKey));
      PutU32(out, slot + 4, static_cast<std::uint32_t>(entry.currentKey));
      if (entry.hasRecord) {
        // The offset is counted from the start of the file and must be taken before the record is
        // appended. An entry without a record keeps 0 here.
        PutU32(out, slot + 8, static_cast<std::uint32_t>(out.size()));
        AppendText(out, entry.address);
        AppendText(out, entry.userName);
        AppendText(out, entry.password);
        out.push_back(entry.flags);
        if (entry.flags & 0x01) AppendU32(out, entry.valueA);
        if (entry.flags & 0x02) AppendU32(out, entry.valueB);
        // Needs both bits: flags 0x04 alone writes no valueC, 0x06 writes valueB and valueC, and
        // 0x07 writes all three.
        if ((entry.flags & 0x06) == 0x06) AppendU32(out, entry.valueC);
      }
      slot += 16;
    }
  }
  return out;
}

bool SaveAutoConfigDb(const AutoConfigDbContent& content, const std::string& hostPath) {
  const std::vector<std::uint8_t> bytes = WriteAutoConfigDb(content);
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::path(hostPath).parent_path();
  // A bare file name has no parent folder to make. The error code argument keeps a failure here
  // from throwing.
  if (!parent.empty()) std::filesystem::create_directories(parent, error);
  std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}
