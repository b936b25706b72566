/*
 * Builds length-prefixed label records, stores copies of them in pooled buffers, and converts
 * metres to map units. A record made by PascalName or PascalString goes to LabelTable, which looks
 * for an equal one and otherwise copies it into its NamePool and keeps the pointer. Buffers stay
 * in place while the pool grows, so these pointers hold until the table is cleared or emptied. The
 * conversion functions share no state with the labels.
 */
#include "engine/map/LabelPool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/GeoMath.h"
#include "engine/MemoryPoolAdapter.h"

namespace {

// Two null pointers are equal. The length bytes are compared first, so memcmp does not run past
// the shorter record.
bool RecordsEqual(const std::uint8_t* a, const std::uint8_t* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr || a[0] != b[0]) return false;
  return std::memcmp(a, b, a[0]) == 0;
}

}  // namespace

bool PascalName::AssignWithCodes(std::uint8_t code1, std::uint8_t code2, std::string_view text) {
  // The length byte counts itself, both codes and the closing 0: "ab" gives 6, and 251 characters
  // give the largest value, 255. A longer text leaves the previous record unchanged.
  if (text.size() + 4 > 255) return false;
  const std::size_t total = text.size() + 4;
  // The buffer does not shrink, so after a shorter text old bytes may follow the record; its
  // length byte marks the end.
  if (buffer_.size() < total) buffer_.resize(total);
  buffer_[0] = static_cast<std::uint8_t>(total);
  buffer_[1] = code1;
  buffer_[2] = code2;
  std::memcpy(buffer_.data() + 3, text.data(), text.size());
  buffer_[3 + text.size()] = 0;
  return true;
}

bool PascalName::Equals(const std::uint8_t* a, const std::uint8_t* b) { return RecordsEqual(a, b); }

bool PascalString::Assign(std::string_view text) {
  if (text.size() + 2 > 255) return false;
  const std::size_t total = text.size() + 2;
  if (buffer_.size() < total) buffer_.resize(total);
  buffer_[0] = static_cast<std::uint8_t>(total);
  std::memcpy(buffer_.data() + 1, text.data(), text.size());
  buffer_[1 + text.size()] = 0;
  return true;
}

bool PascalString::AssignSymbol(std::uint8_t flag, std::string_view text) {
  if (text.size() + 3 > 255) return false;
  const std::size_t total = text.size() + 3;
  if (buffer_.size() < total) buffer_.resize(total);
  buffer_[0] = static_cast<std::uint8_t>(total);
  buffer_[1] = flag;
  std::memcpy(buffer_.data() + 2, text.data(), text.size());
  buffer_[2 + text.size()] = 0;
  return true;
}

bool PascalString::Equals(const std::uint8_t* a, const std::uint8_t* b) { return RecordsEqual(a, b); }

// ---- NamePool

NamePool::~NamePool() { Reset(); }

void NamePool::Reset() {
  // Without an allocator no buffer can have been taken, so the null pointer is not used here.
  for (const Buffer& b : buffers_) allocator_->Free(b.data);
  buffers_.clear();
  steps_ = 0;
}

void NamePool::Empty() {
  // The bytes stay, but later records overwrite them, so pointers handed out before are no longer
  // valid.
  for (Buffer& b : buffers_) b.used = 0;
}

bool NamePool::TakeStep() {
  const std::size_t first = buffers_.size();
  for (std::uint32_t i = 0; i < buffersPerStep_; ++i) {
    void* data = allocator_->Allocate(bufferSize_);
    if (data == nullptr) break;
    std::memset(data, 0, bufferSize_);
    buffers_.push_back({0, bufferSize_, static_cast<std::uint8_t*>(data)});
  }
  // A step that got only some of its buffers still counts; it fails only when it got none.
  if (buffers_.size() == first) return false;
  ++steps_;
  return true;
}

std::uint8_t* NamePool::Allocate(std::uint32_t length) {
  if (allocator_ == nullptr || length == 0 || length > bufferSize_) return nullptr;
  if (steps_ == 0 && !TakeStep()) return nullptr;
  for (Buffer& b : buffers_) {
    // First fit: with 4000 of 4096 bytes used, a record of 100 goes to a later buffer, while one
    // of 50 still fills this gap. used never exceeds size, so the subtraction cannot wrap.
    if (b.size - b.used >= length) {
      std::uint8_t* p = b.data + b.used;
      b.used += length;
      return p;
    }
  }
  const std::size_t first = buffers_.size();
  if (!TakeStep()) return nullptr;
  for (std::size_t i = first; i < buffers_.size(); ++i) {
    Buffer& b = buffers_[i];
    if (b.size - b.used >= length) {
      std::uint8_t* p = b.data + b.used;
      b.used += length;
      return p;
    }
  }
  return nullptr;
}

// ---- LabelTable

int LabelTable::Add(const std::uint8_t* record) {
  if (records_.size() >= capacity_ || record == nullptr || record[0] == 0 || !pool_.HasAllocator()) return -1;
  std::uint8_t* copy = pool_.Allocate(record[0]);
  if (copy == nullptr) return -1;
  std::memcpy(copy, record, record[0]);
  records_.push_back(copy);
  return static_cast<int>(records_.size() - 1);
}

int LabelTable::Find(const std::uint8_t* record) const {
  for (std::size_t i = records_.size(); i-- > 0;) {
    if (RecordsEqual(records_[i], record)) return static_cast<int>(i);
  }
  return -1;
}

int LabelTable::FindOrAdd(const std::uint8_t* record) {
  // Searching first means that a full table still answers for a record it holds.
  const int found = Find(record);
  return found >= 0 ? found : Add(record);
}

void LabelTable::Clear() {
  // The pointers go together with the memory behind them; the pool's reset would leave them
  // dangling.
  records_.clear();
  pool_.Reset();
}

void LabelTable::Empty() {
  records_.clear();
  pool_.Empty();
}

// ---- Map units

std::uint32_t MetersToMapUnitsExact(std::int64_t metres, std::int32_t y) {
  const double c = MercatorLatitudeCosine(static_cast<double>(y));
  if (c <= 0.0) return 0xFFFFFFFFu;
  const double v = std::fabs(static_cast<double>(metres) / c);
  // Values too large for 32 bits are held at the maximum, since converting them would be
  // undefined.
  return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(std::floor(v + 0.5));
}

namespace {

// sec(latitude) in units of 1/16384 at band starts of 2^18 map units of |y| (64 bands).
struct ScaleBands {
  // 65 values for 64 bands, so that the last band also has an upper end to interpolate to.
  std::array<std::uint32_t, 65> factor{};
  ScaleBands() {
    for (std::uint32_t i = 0; i <= 64; ++i) {
      const double c = MercatorLatitudeCosine(static_cast<double>(i) * 262144.0);
      factor[i] = static_cast<std::uint32_t>(std::lround(16384.0 / c));
    }
  }
};

}  // namespace

std::uint32_t MetersToMapUnits(std::uint32_t metres, std::int32_t y) {
  // Widened before the sign change, because the lowest 32-bit value has no positive counterpart.
  const std::uint64_t ay = y < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(y)) : static_cast<std::uint64_t>(y);
  // Near the poles the factor grows too fast for the bands: the exact form there.
  if (metres > 65535 || ay >= (64ull << 18)) return MetersToMapUnitsExact(metres, y);
  static const ScaleBands bands;
  const std::uint64_t band = std::min<std::uint64_t>(ay >> 18, 63);
  const std::uint64_t from = band << 18;
  const std::uint64_t f0 = bands.factor[band];
  const std::uint64_t f1 = bands.factor[band + 1];
  const std::uint64_t within = std::min<std::uint64_t>(ay - from, 262144);
  // Interpolates linearly within the band. For y = -393216 the band is 1 and within is 131072,
  // half a band; factors of 20000 and 20400 would give 20200, and 1000 metres then 1232, as the
  // final shift rounds down.
  const std::uint64_t factor = f0 + ((f1 - f0) * within >> 18);
  return static_cast<std::uint32_t>((metres * factor) >> 14);
}
