/*
 * Finds the connection settings for a pair of home and current networks in a binary database file.
 * The public lookups open a file, falling back to the copy in the program folder when the first
 * choice will not open, and pass it with two network keys to Lookup. Lookup reads the header,
 * loads one index whole, searches it by home key, then picks a record by current key and hands its
 * offset to ReadRecord. Failure at a step ends the lookup with false, and the caller's record is
 * filled only after the data record has been read completely.
 */
#include "devices/connection/INetAutoConfigDb.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/ByteReaders.h"

namespace {

// A data record is at most three texts of a length byte and 255 bytes, the flags byte and three
// values; only that much is read, and never past the file's end.
constexpr std::uint32_t kMaxRecordBytes = 3 * (1 + 255) + 1 + 3 * 4;

// Index numbers are compared as signed values, so that the stored word 0xFFFFFFFF comes out as -1
// and equals kAnyNetwork.
std::int32_t SignedAt(const std::vector<std::uint8_t>& bytes, std::size_t pos) {
  return static_cast<std::int32_t>(ReadU32At(bytes.data() + pos, 0));
}

// Reads one text and moves pos past it. A text too long for the field is cut and terminated, yet
// pos still advances by the full stored length; otherwise the next text would start in the middle
// of this one.
bool ReadText(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t& pos, char (&field)[AutoConfigRecord::kTextBytes]) {
  if (pos >= size) return false;
  const std::uint32_t length = bytes[pos++];
  if (length > size - pos) return false;
  const std::uint32_t kept = std::min<std::uint32_t>(length, AutoConfigRecord::kTextBytes - 1);
  std::memcpy(field, bytes + pos, kept);
  field[kept] = 0;
  pos += length;
  return true;
}

// Needs pos <= size, or the unsigned subtraction would wrap. ReadRecord keeps to that, as it moves
// pos only after checking that the bytes are there.
bool ReadValue(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t& pos, std::uint32_t& value) {
  if (size - pos < 4) return false;
  value = ReadU32At(bytes, static_cast<int>(pos));
  pos += 4;
  return true;
}

bool ReadRecord(AutoConfigDbSource& source, std::uint32_t offset, AutoConfigRecord& out) {
  const std::uint32_t size = source.Size();
  if (offset >= size) return false;
  // Near the end of the file fewer bytes remain than the largest record takes: at offset 1000 of a
  // 1200-byte file, 200 are read instead of 781. The parsing below is bounded by this length.
  const std::uint32_t length = std::min(size - offset, kMaxRecordBytes);
  std::uint8_t bytes[kMaxRecordBytes];
  if (!source.ReadAt(offset, bytes, length)) return false;
  AutoConfigRecord record;
  std::uint32_t pos = 0;
  if (!ReadText(bytes, length, pos, record.address) || !ReadText(bytes, length, pos, record.userName) ||
      !ReadText(bytes, length, pos, record.password) || pos >= length) {
    return false;
  }
  record.flags = bytes[pos++];
  if ((record.flags & AutoConfigRecord::kFlagValueA) && !ReadValue(bytes, length, pos, record.valueA)) return false;
  if ((record.flags & AutoConfigRecord::kFlagValueB) && !ReadValue(bytes, length, pos, record.valueB)) return false;
  // The third value is present only when both flags are set; kFlagValueC alone announces no bytes.
  // The values have no tags, so they must be read in the order A, B, C.
  const std::uint8_t valueC = AutoConfigRecord::kFlagValueB | AutoConfigRecord::kFlagValueC;
  if ((record.flags & valueC) == valueC && !ReadValue(bytes, length, pos, record.valueC)) return false;
  out = record;
  return true;
}

String ProgramDatabasePath() {
  String path;
  path.AssignModuleFolder();
  path += INetAutoConfigDb::kProgramDatabaseName;
  return path;
}

}  // namespace

INetAutoConfigDb::INetAutoConfigDb(const String& settingsFolder) : settingsFolder_(settingsFolder) {}

// The second file is tried only when the first cannot be opened. A first file that opens but lacks
// the network ends the lookup without a look at the other.
bool INetAutoConfigDb::OpenFirst(FileDbSource& source, const String& first) {
  return source.Open(first) || source.Open(ProgramDatabasePath());
}

bool INetAutoConfigDb::LookupGprs(std::uint16_t homeMcc, std::uint16_t homeMnc, std::uint16_t currentMcc,
                                  std::uint16_t currentMnc, GprsConfig& record) {
  FileDbSource source;
  if (!OpenFirst(source, String(kGprsDatabasePath))) return false;
  return Lookup(source, Table::kGprs, Key(homeMcc, homeMnc), Key(currentMcc, currentMnc), record);
}

bool INetAutoConfigDb::LookupDialUp(std::uint16_t homeMcc, std::uint16_t homeMnc, std::uint16_t currentMcc,
                                    std::uint16_t currentMnc, DialUpConfig& record) {
  FileDbSource source;
  String first(settingsFolder_);
  first += kSettingsDatabaseName;
  if (!OpenFirst(source, first)) return false;
  return Lookup(source, Table::kDialUp, Key(homeMcc, homeMnc), Key(currentMcc, currentMnc), record);
}

bool INetAutoConfigDb::ReadVersion(std::uint32_t& version) {
  FileDbSource source;
  if (!source.Open(ProgramDatabasePath())) return false;
  return ReadVersion(source, version);
}

// The version is the second header word, at byte 4. It is left untouched when the header cannot be
// read.
bool INetAutoConfigDb::ReadVersion(AutoConfigDbSource& source, std::uint32_t& version) {
  std::uint8_t header[kHeaderBytes];
  if (!source.ReadAt(0, header, sizeof header)) return false;
  version = ReadU32At(header, 4);
  return true;
}

// The index is sorted by home key only, so a binary search finds the home network and a linear
// scan then settles the current one.
bool INetAutoConfigDb::Lookup(AutoConfigDbSource& source, Table table, std::int32_t homeKey, std::int32_t currentKey,
                              AutoConfigRecord& record) {
  std::uint8_t header[kHeaderBytes];
  if (!source.ReadAt(0, header, sizeof header)) return false;
  const std::uint64_t gprsCount = ReadU32At(header, 8);
  const std::uint64_t dialUpCount = ReadU32At(header, 12);
  // The dial-up index follows the GPRS index: with 3 GPRS records it starts at 16 x (3 + 1) = 64.
  // The 64-bit counts keep a large number from the file from wrapping here.
  const std::uint64_t start = table == Table::kGprs ? kHeaderBytes : kIndexRecordBytes * (gprsCount + 1);
  const std::uint64_t count = table == Table::kGprs ? gprsCount : dialUpCount;
  // Both from the file: the table must lie inside it before its index is allocated.
  const std::uint64_t size = source.Size();
  // The order matters: start > size is ruled out before the subtraction. Dividing the remaining
  // room avoids a product built from an unchecked count; with 100 bytes and start 64, 36 / 16
  // allows 2 records.
  if (count == 0 || start > size || count > (size - start) / kIndexRecordBytes) return false;
  std::vector<std::uint8_t> index;
  try {
    index.resize(count * kIndexRecordBytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!source.ReadAt(static_cast<std::uint32_t>(start), index.data(), static_cast<std::uint32_t>(index.size()))) {
    return false;
  }
  auto homeAt = [&](std::int64_t i) { return SignedAt(index, i * kIndexRecordBytes); };

  // Signed positions let high drop to -1 when the home key is smaller than the first one in the
  // index.
  std::int64_t low = 0;
  std::int64_t high = static_cast<std::int64_t>(count) - 1;
  std::int64_t found = -1;
  while (low <= high) {
    const std::int64_t middle = (low + high) / 2;
    const std::int32_t key = homeAt(middle);
    if (key == homeKey) {
      found = middle;
      break;
    }
    if (key < homeKey) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  // The search can stop anywhere in a run of equal keys. With 20801, 26201, 26201, 26201, 31026
  // and home key 26201 it stops at position 2; the step back reaches 1, and the scan covers 1 to
  // 3.
  if (found < 0) return false;
  while (found > 0 && homeAt(found - 1) == homeKey) --found;

  // The first fitting record in file order wins, so an any-network record placed before an exact
  // one is taken in its place.
  for (std::int64_t i = found; i < static_cast<std::int64_t>(count) && homeAt(i) == homeKey; ++i) {
    const std::int32_t current = SignedAt(index, i * kIndexRecordBytes + 4);
    if (current != currentKey && current != kAnyNetwork) continue;
    const auto offset = static_cast<std::uint32_t>(SignedAt(index, i * kIndexRecordBytes + 8));
    // An offset of 0 ends the lookup at once; later records of the same home network are not
    // tried.
    if (offset == 0) return false;
    return ReadRecord(source, offset, record);
  }
  return false;
}
