#include "app/ZlibDecompressAdapter.h"

#include <zlib.h>

#include <cstdlib>

namespace {

using ZlibCall = int (*)(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen);

int CompressDefault(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen) {
  return compress(dest, destLen, source, sourceLen);
}

int Uncompress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen) {
  return uncompress(dest, destLen, source, sourceLen);
}

int RunGrowing(ZlibCall call, std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
               std::uint32_t sourceLength) {
  bool owned = false;
  if (buffer == nullptr || size == 0) {
    buffer = static_cast<std::uint8_t*>(std::malloc(ZlibDecompressAdapter::kInitialSize));
    if (buffer == nullptr) {
      size = 0;
      return Z_MEM_ERROR;
    }
    size = ZlibDecompressAdapter::kInitialSize;
    owned = true;
  }
  int result = Z_OK;
  for (;;) {
    uLongf produced = size;
    result = call(buffer, &produced, source, sourceLength);
    if (result == Z_OK) {
      size = static_cast<std::uint32_t>(produced);
      return Z_OK;
    }
    if (result != Z_BUF_ERROR) break;
    const std::uint64_t doubled = static_cast<std::uint64_t>(size) * 2;
    if (doubled >= ZlibDecompressAdapter::kSizeLimit) break;
    auto* grown = static_cast<std::uint8_t*>(std::realloc(buffer, static_cast<std::size_t>(doubled)));
    if (grown == nullptr) {
      result = Z_MEM_ERROR;  // the old buffer is still held
      break;
    }
    buffer = grown;
    size = static_cast<std::uint32_t>(doubled);
  }
  if (owned) {
    std::free(buffer);
    buffer = nullptr;
    size = 0;
  }
  return static_cast<signed char>(result);
}

}  // namespace

int ZlibDecompressAdapter::Uncompress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
                                      std::uint32_t sourceLength) {
  return RunGrowing(&::Uncompress, buffer, size, source, sourceLength);
}

int ZlibDecompressAdapter::Compress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
                                    std::uint32_t sourceLength) {
  return RunGrowing(&CompressDefault, buffer, size, source, sourceLength);
}
