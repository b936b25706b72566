// The host's zlib service for the engine: uncompress and compress into a buffer that starts at
// 64 KiB and doubles on a buffer error while it stays below 1 MiB (512 KiB is the largest tried).
#pragma once

#include "engine/DecompressAdapter.h"

class ZlibDecompressAdapter : public DecompressAdapter {
 public:
  static constexpr std::uint32_t kInitialSize = 65536;
  static constexpr std::uint32_t kSizeLimit = 1048576;  // a doubled size reaching this gives up

  int Uncompress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
                 std::uint32_t sourceLength) override;
  int Compress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
               std::uint32_t sourceLength) override;
};
