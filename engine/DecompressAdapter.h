// The host's zlib service: uncompress and compress into a buffer that grows as needed.
#pragma once

#include <cstddef>
#include <cstdint>

class DecompressAdapter {
 public:
  virtual ~DecompressAdapter() = default;
  // buffer/size: the output buffer and its capacity. With a null buffer or a size of 0 the call
  // allocates one (64 KiB, doubled on a buffer error while it stays below 1 MiB). Buffers are
  // std::malloc blocks: a caller's buffer may be reallocated, and the caller frees the result with
  // std::free. On success size is the number of bytes produced and the answer is 0 (zlib's Z_OK);
  // otherwise the zlib code, and a buffer that the call allocated is freed (buffer null, size 0).
  virtual int Uncompress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
                         std::uint32_t sourceLength) = 0;
  // The same with zlib's compress at the default level.
  virtual int Compress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
                       std::uint32_t sourceLength) = 0;
};
