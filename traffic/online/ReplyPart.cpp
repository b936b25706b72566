/*
 * Inflates one reply part in place: the stream goes through the adapter into a temporary malloc
 * buffer, and the part's bytes, length and compressed mark are replaced only once that has
 * succeeded.
 */
#include "traffic/online/ReplyPart.h"

#include <cstdlib>
#include <cstring>

#include "engine/DecompressAdapter.h"

bool ReplyPartData::Decompress(DecompressAdapter* adapter) {
  if (uncompressedSize == 0) return true;
  if (data_ == nullptr || adapter == nullptr) return false;
  auto* output = static_cast<std::uint8_t*>(std::malloc(uncompressedSize));
  if (output == nullptr) return false;
  std::uint32_t size = uncompressedSize;
  const int result = adapter->Uncompress(output, size, data_.get(), static_cast<std::uint32_t>(length));
  if (result != 0) {
    std::free(output);
    return false;
  }
  // The adapter may have grown the buffer; the part keeps what it produced.
  std::unique_ptr<std::uint8_t[]> inflated(new std::uint8_t[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(inflated.get(), output, size);
  std::free(output);
  data_ = std::move(inflated);
  length = static_cast<std::int32_t>(size);
  // Zero marks the part as raw, so a second call returns true at once instead of inflating plain
  // bytes.
  uncompressedSize = 0;
  return true;
}
