/*
 * Hands both directions unchanged to the zlib_growing functions and returns their result codes as
 * they are. The buffer and size are references, so whatever those functions store there reaches
 * the caller directly.
 */
#include "app/ZlibDecompressAdapter.h"

#include "foundation/ZlibGrowing.h"

int ZlibDecompressAdapter::Uncompress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
                                      std::uint32_t sourceLength) {
  return zlib_growing::Uncompress(buffer, size, source, sourceLength);
}

int ZlibDecompressAdapter::Compress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
                                    std::uint32_t sourceLength) {
  return zlib_growing::Compress(buffer, size, source, sourceLength);
}
