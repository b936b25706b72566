// zlib's one-call uncompress and compress into a buffer that starts at 64 KiB and doubles on a
// buffer error while the doubled size stays below 1 MiB (so 512 KiB is the largest tried). The
// skin file loader and the engine's compression service share it.
#pragma once

#include <cstdint>

namespace zlib_growing {

constexpr std::uint32_t kInitialSize = 65536;
constexpr std::uint32_t kSizeLimit = 1048576;  // a doubled size reaching this gives up

// With a null buffer or size 0 the buffer is made here (malloc) and freed again on failure;
// a caller's buffer is grown with realloc. On success size is the output's length. The result is
// zlib's code (Z_OK 0), as a signed 8-bit number.
int Uncompress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source, std::uint32_t sourceLength);
int Compress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source, std::uint32_t sourceLength);

}  // namespace zlib_growing
