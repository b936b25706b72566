// A map file with TMC location tables, drawn in code through the map file writer and opened
// through the engine's real map file set and block cache, for the location table tests: code
// lookups whose node reads complete at once or later on another thread, and the location blocks
// read back through the directory.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/map/MapCountryTable.h"
#include "engine/map/MapDataResult.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "foundation/ByteReaders.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "traffic/tmc/TmcCodeIndexLoader.h"
#include "traffic/tmc/TmcLocationView.h"

namespace tmctable {

constexpr std::uint8_t kCountry = 49;
constexpr std::uint8_t kTmcCountry = 13;

// Block id of a map block of the road level (bits 21 to 23) and number.
inline std::uint32_t RoadBlock(std::uint32_t level, std::uint32_t number) { return level << 21 | number; }

// n locations along one road, codes first, first + step, ...: each with one link per direction in
// its own element, the previous location as the neighbour of direction 1 and the next one as that
// of direction 0, a name and two direction texts.
inline TmcTableSpec Road(std::size_t n, std::uint16_t first = 1, std::uint16_t step = 2) {
  TmcTableSpec spec;
  spec.tableNumber = 63;
  for (std::size_t i = 0; i < n; ++i) {
    TmcLocationSpec loc;
    loc.code = static_cast<std::uint16_t>(first + step * i);
    const TmcLinkSpec link{RoadBlock(2, 100 + static_cast<std::uint32_t>(i / 40)), static_cast<std::uint8_t>(i % 40)};
    loc.links[1] = {link};
    loc.links[0] = {TmcLinkSpec{link.blockId, link.element, false}};
    loc.primary[0] = loc.primary[1] = 1;
    if (i > 0) loc.neighbour[1] = static_cast<std::uint16_t>(loc.code - step);
    if (i + 1 < n) loc.neighbour[0] = static_cast<std::uint16_t>(loc.code + step);
    loc.name = "Junction " + std::to_string(loc.code);
    loc.firstText = "Neustrelitz";
    loc.secondText = "Neubrandenburg";
    spec.locations.push_back(loc);
  }
  return spec;
}

// Counts the completion calls of a lookup and lets the test wait for one.
class Completion : public NavJobCallback {
 public:
  void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {
    std::lock_guard<std::mutex> hold(mutex_);
    ++calls_;
    called_.store(true);
    cv_.notify_all();
  }
  bool Called() const { return called_.load(); }
  void Wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    cv_.wait(hold, [this] { return calls_ > 0; });
  }
  int Calls() {
    std::lock_guard<std::mutex> hold(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int calls_ = 0;
  std::atomic<bool> called_{false};
};

struct Descriptor {
  std::uint8_t tableNumber = 0;
  std::uint8_t depth = 0;
  std::uint32_t root = 0;
  std::uint32_t directory = 0;
  std::uint16_t directorySize = 0;
  std::uint8_t mapCountry = 0;
};

struct Found {
  std::uint16_t block = 0;
  std::uint8_t entry = 0;
  friend bool operator==(const Found&, const Found&) = default;
};

// The file set uses only files with an index directory: one that names an object index, which
// these tests never read.
inline void StartFile(MapFileWriter& writer) {
  writer.SetRegion(3, 0);
  writer.SetObjectIndex(1, kMapFileHeaderSize);
}

// One map file over the map stack; the file's bytes may be corrupted before Open.
class TableMap {
 public:
  // Writes the file: the tables in order, each under country 49 with TMC country code 13.
  explicit TableMap(const std::vector<TmcTableSpec>& tables, std::uint8_t country = kCountry) {
    StartFile(writer);
    writer.AddCountry(country);
    for (const TmcTableSpec& t : tables) {
      parts.emplace_back();
      written = writer.AddTmcTable(country, kTmcCountry, t, &parts.back()) && written;
    }
    bytes = writer.Build();
  }
  void Open() { stack = std::make_unique<memorymap::MapStack>(memorymap::OneFile(bytes)); }

  const MapFileEntry* File() const { return stack->Info()->GetEntries().GetAt(0); }
  // The descriptor of the table as the country table lists it.
  std::optional<Descriptor> Find(std::uint8_t tableNumber, std::uint8_t tmcCountry = kTmcCountry) const {
    Descriptor d;
    const std::uint8_t* entry = MapCountryTable::FindEntryByCodes(File()->GetCountryTable(),
                                                                  File()->GetCountryTableSize(), tmcCountry,
                                                                  tableNumber, d.mapCountry);
    if (entry == nullptr) return std::nullopt;
    d.tableNumber = entry[0];
    d.depth = entry[1];
    d.root = ReadU32At(entry, 2);
    d.directory = ReadU32At(entry, 6);
    d.directorySize = static_cast<std::uint16_t>(ReadU16At(entry, 10));
    return d;
  }

  // Looks the code up in the table; later: every node read waits and another thread completes it.
  std::optional<Found> Lookup(const Descriptor& d, std::uint16_t code, bool later) {
    TmcCodeIndexLoader loader(&stack->cache, 0, d.root, d.depth, boundNodes ? File()->GetFileSize() : 0);
    std::uint8_t value[4] = {};
    bool found = false;
    Completion done;
    stack->files.SetDeferred(later);
    const int answer = loader.Begin(code, value, &found, &done);
    lastWaited = answer == 1;
    if (answer == 1) {
      std::thread reads([&] {
        while (!done.Called()) {
          if (!stack->files.CompleteOne()) std::this_thread::yield();
        }
      });
      done.Wait();
      reads.join();
      lastCalls = done.Calls();
    } else {
      lastCalls = done.Calls();
    }
    stack->files.SetDeferred(false);
    lastBusy = loader.IsBusy();
    if (!found) return std::nullopt;
    return Found{static_cast<std::uint16_t>(ReadU16At(value, 0)), value[2]};
  }

  // Holds one block of the file while it lives.
  class Held {
   public:
    Held(BlockCache& cache, const BlockKey& key) : cache_(cache), key_(key) {
      BlockHandle handle = 0;
      if (cache.GetBlock(key, &data, &handle, 0, nullptr, {}) != kMapDataReady) data = nullptr;
    }
    ~Held() {
      if (data != nullptr) cache_.Release(key_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    std::uint32_t Size() const { return data != nullptr ? cache_.GetDataSize(data) : 0; }
    const std::uint8_t* data = nullptr;

   private:
    BlockCache& cache_;
    BlockKey key_;
  };

  // The key of location block i as the directory gives it; nullopt when the directory says no.
  std::optional<BlockKey> LocationBlock(const Descriptor& d, std::uint32_t i) {
    Held directory(stack->cache, BlockKey(0, d.directory, d.directorySize));
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (directory.data == nullptr || !PackedOffsetTable::Get(directory.data, directory.Size(), i, start) ||
        !PackedOffsetTable::Get(directory.data, directory.Size(), i + 1, end)) {
      return std::nullopt;
    }
    return BlockKey(0, start, static_cast<std::uint16_t>(end - start));
  }

  MapFileWriter writer;
  bool written = true;
  std::vector<TmcTableParts> parts;
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<memorymap::MapStack> stack;
  bool boundNodes = true;  // false: the loader reads nodes beyond the file (the read fails)
  int lastCalls = 0;
  bool lastWaited = false;  // the lookup waited for a node (a node it had read before may still be cached)
  bool lastBusy = false;
};

}  // namespace tmctable

namespace tmctable {

// A table laid out from file offset 0 and read straight from its bytes (no map file).
struct WrittenTable {
  explicit WrittenTable(const TmcTableSpec& spec) { ok = writer.Write(spec, 0, parts); }
  // Start and end of location block i, as the directory gives them.
  std::pair<std::uint32_t, std::uint32_t> Block(std::uint32_t i) const {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    const std::uint8_t* directory = parts.bytes.data() + parts.directoryOffset;
    PackedOffsetTable::Get(directory, parts.directorySize, i, start);
    PackedOffsetTable::Get(directory, parts.directorySize, i + 1, end);
    return {start, end};
  }
  const TmcTableParts::Placed& Place(std::uint16_t code) const {
    for (const TmcTableParts::Placed& p : parts.placed) {
      if (p.code == code) return p;
    }
    return parts.placed.front();
  }
  // The location's entry and body; unusable when the bytes (perhaps corrupted) do not hold it.
  TmcLocationView View(std::uint16_t code) const {
    const TmcTableParts::Placed& p = Place(code);
    const auto [start, end] = Block(p.block);
    TmcLocationView view;
    view.Open(parts.bytes.data() + start, end - start, p.entry);
    return view;
  }

  TmcTableWriter writer;
  TmcTableParts parts;
  bool ok = false;
};

}  // namespace tmctable
