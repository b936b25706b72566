/*
 * Runs a one-call zlib function again and again from the start of the source, doubling the output
 * buffer after each Z_BUF_ERROR. Both public functions share the loop in RunGrowing and differ
 * only in the call they pass.
 */
#include "foundation/ZlibGrowing.h"

#include <zlib.h>

#include <cstdlib>

namespace zlib_growing {

namespace {

using ZlibCall = int (*)(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen);

int CompressDefault(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen) {
  return compress(dest, destLen, source, sourceLen);
}

int UncompressOnce(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen) {
  return uncompress(dest, destLen, source, sourceLen);
}

int RunGrowing(ZlibCall call, std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
               std::uint32_t sourceLength) {
  bool owned = false;
  if (buffer == nullptr || size == 0) {
    buffer = static_cast<std::uint8_t*>(std::malloc(kInitialSize));
    if (buffer == nullptr) {
      size = 0;
      return Z_MEM_ERROR;
    }
    size = kInitialSize;
    owned = true;
  }
  int result = Z_OK;
  for (;;) {
    // Set anew for each try, because zlib takes the capacity here and overwrites it with the
    // length produced.
    uLongf produced = size;
    result = call(buffer, &produced, source, sourceLength);
    if (result == Z_OK) {
      size = static_cast<std::uint32_t>(produced);
      return Z_OK;
    }
    if (result != Z_BUF_ERROR) break;
    const std::uint64_t doubled = static_cast<std::uint64_t>(size) * 2;
    // From 65536 the tries go through 131072 and 262144 to 524288; the next doubling reaches the
    // limit, and Z_BUF_ERROR is returned.
    if (doubled >= kSizeLimit) break;
    auto* grown = static_cast<std::uint8_t*>(std::realloc(buffer, static_cast<std::size_t>(doubled)));
    if (grown == nullptr) {
      result = Z_MEM_ERROR;  // the old buffer is still held
      break;
    }
    buffer = grown;
    size = static_cast<std::uint32_t>(doubled);
  }
  // A caller's buffer stays the caller's to free after a failure, with buffer and size describing
  // it as last grown.
  if (owned) {
    std::free(buffer);
    buffer = nullptr;
    size = 0;
  }
  return static_cast<signed char>(result);
}

}  // namespace

int Uncompress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source, std::uint32_t sourceLength) {
  return RunGrowing(&UncompressOnce, buffer, size, source, sourceLength);
}

int Compress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source, std::uint32_t sourceLength) {
  return RunGrowing(&CompressDefault, buffer, size, source, sourceLength);
}

}  // namespace zlib_growing
