// Label texts of the drawn map and the pooled storage behind them.
//
// Label records are length-prefixed and compared byte for byte including the length byte:
//   PascalName:   u8 total length (text + 4), u8 code 1, u8 code 2, text, 0 (number labels, overview
//                 line names);
//   PascalString: u8 total length (text + 2), text, 0 (name labels);
//   symbol label: u8 total length (text + 3), u8 flag, text, 0.
// The label pool holds three tables (number, symbol and name labels); each copies the records it
// takes into its own NamePool and hands out their index.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class MemoryPoolAdapter;

// A record holder that (re)allocates its buffer only when it is too small.
class PascalName {
 public:
  // False when the text does not fit a length byte (more than 251 characters).
  bool AssignWithCodes(std::uint8_t code1, std::uint8_t code2, std::string_view text);
  const std::uint8_t* Data() const { return buffer_.empty() ? nullptr : buffer_.data(); }
  static bool Equals(const std::uint8_t* a, const std::uint8_t* b);

 private:
  std::vector<std::uint8_t> buffer_;
};

class PascalString {
 public:
  bool Assign(std::string_view text);
  // The symbol label form: length, flag, text.
  bool AssignSymbol(std::uint8_t flag, std::string_view text);
  const std::uint8_t* Data() const { return buffer_.empty() ? nullptr : buffer_.data(); }
  static bool Equals(const std::uint8_t* a, const std::uint8_t* b);

 private:
  std::vector<std::uint8_t> buffer_;
};

// Storage for label records: buffers taken in steps, first fit, never freed one by one.
class NamePool {
 public:
  NamePool(MemoryPoolAdapter* allocator, std::uint32_t buffersPerStep, std::uint32_t bufferSize)
      : allocator_(allocator), buffersPerStep_(buffersPerStep), bufferSize_(bufferSize) {}
  ~NamePool();
  NamePool(const NamePool&) = delete;
  NamePool& operator=(const NamePool&) = delete;

  // length bytes of pool space, or null (no allocator, longer than a buffer, allocation failed).
  std::uint8_t* Allocate(std::uint32_t length);
  // Frees every buffer (the pool can be used again).
  void Reset();
  // Sets every buffer's fill count to 0 and keeps the buffers for the next records.
  void Empty();
  std::uint32_t GetBufferCount() const { return static_cast<std::uint32_t>(buffers_.size()); }
  std::uint32_t GetSteps() const { return steps_; }
  bool HasAllocator() const { return allocator_ != nullptr; }

 private:
  struct Buffer {
    std::uint32_t used;
    std::uint32_t size;
    std::uint8_t* data;
  };
  bool TakeStep();

  MemoryPoolAdapter* allocator_;
  std::uint32_t buffersPerStep_;
  std::uint32_t bufferSize_;
  std::uint32_t steps_ = 0;
  std::vector<Buffer> buffers_;
};

class LabelTable {
 public:
  LabelTable(std::uint32_t capacity, MemoryPoolAdapter* allocator, std::uint32_t buffersPerStep = 4,
             std::uint32_t bufferSize = 4096)
      : capacity_(capacity), pool_(allocator, buffersPerStep, bufferSize) {}

  // Copies the record into the pool and answers its index; -1 when the table is full, the record
  // is empty, the pool has no allocator or no space.
  int Add(const std::uint8_t* record);
  // Index of an equal record, searching from the last to the first; -1 when none.
  int Find(const std::uint8_t* record) const;
  // Find, else Add.
  int FindOrAdd(const std::uint8_t* record);
  std::uint32_t GetCount() const { return static_cast<std::uint32_t>(records_.size()); }
  std::uint32_t GetCapacity() const { return capacity_; }
  const std::uint8_t* Get(std::uint32_t i) const { return i < records_.size() ? records_[i] : nullptr; }
  // A record by a signed index as the records hold it: null for -1 and any other index outside.
  const std::uint8_t* GetAt(std::int32_t i) const { return i < 0 ? nullptr : Get(static_cast<std::uint32_t>(i)); }
  // Drops the records and frees the pool's buffers.
  void Clear();
  // Drops the records and keeps the pool's buffers and the record array for the next delivery.
  void Empty();
  // Makes room for capacity records, so that adding never grows the record array.
  void Reserve() { records_.reserve(capacity_); }
  const NamePool& GetPool() const { return pool_; }

 private:
  std::uint32_t capacity_;
  std::vector<const std::uint8_t*> records_;
  NamePool pool_;
};

// The render engine's label tables: the texts of road numbers (list A), of road names (list B), of
// the symbols of the area data (list C) and of the map items (list D).
struct LabelPool {
  LabelPool(std::uint32_t capacity, MemoryPoolAdapter* allocator)
      : numberLabels(capacity, allocator), symbolLabels(capacity, allocator), nameLabels(capacity, allocator),
        itemLabels(capacity, allocator) {}
  // Per-list capacities, each list's records in buffers of bufferSize bytes taken one at a time.
  LabelPool(std::uint32_t numberCapacity, std::uint32_t nameCapacity, std::uint32_t symbolCapacity,
            std::uint32_t itemCapacity, MemoryPoolAdapter* allocator, std::uint32_t bufferSize)
      : numberLabels(numberCapacity, allocator, 1, bufferSize), symbolLabels(symbolCapacity, allocator, 1, bufferSize),
        nameLabels(nameCapacity, allocator, 1, bufferSize), itemLabels(itemCapacity, allocator, 1, bufferSize) {}
  LabelTable numberLabels;
  LabelTable symbolLabels;
  LabelTable nameLabels;
  LabelTable itemLabels;
};

// The map-unit length of a metric length at Mercator y: exact (metres / cos(latitude), rounded
// half away from zero), and the table form the drawing uses (the exact one above 65535).
std::uint32_t MetersToMapUnitsExact(std::int64_t metres, std::int32_t y);
std::uint32_t MetersToMapUnits(std::uint32_t metres, std::int32_t y);
