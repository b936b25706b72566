// The auto-configuration database reader over arbitrary files: the version, and lookups of both
// tables for the networks the file's own index records name and for a few fixed ones.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/connection/INetAutoConfigDb.h"
#include "foundation/ByteReaders.h"
#include "fuzz/FuzzTargets.h"

namespace {

void CheckRecord(const AutoConfigRecord& record) {
  // Every kept text is terminated inside its field.
  for (const char* text : {record.address, record.userName, record.password}) {
    if (std::memchr(text, 0, AutoConfigRecord::kTextBytes) == nullptr) std::abort();
  }
}

}  // namespace

int FuzzAutoConfigDb(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  MemoryDbSource source(bytes);
  std::uint32_t version = 0;
  INetAutoConfigDb::ReadVersion(source, version);
  std::vector<std::pair<std::int32_t, std::int32_t>> keys = {{26201, 26201}, {26201, -1}, {0, 0}, {-1, -1}};
  // The keys of the first index records, wherever they lie.
  for (std::size_t at = 16; at + 8 <= size && keys.size() < 16; at += 16) {
    keys.emplace_back(static_cast<std::int32_t>(ReadU32At(data + at, 0)), static_cast<std::int32_t>(ReadU32At(data + at + 4, 0)));
  }
  for (const auto& [home, current] : keys) {
    for (INetAutoConfigDb::Table table : {INetAutoConfigDb::Table::kGprs, INetAutoConfigDb::Table::kDialUp}) {
      AutoConfigRecord record;
      if (INetAutoConfigDb::Lookup(source, table, home, current, record)) CheckRecord(record);
    }
  }
  return 0;
}
