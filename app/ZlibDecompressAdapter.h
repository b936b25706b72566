// The host's zlib service for the engine: uncompress and compress into a buffer that starts at
// 64 KiB and doubles on a buffer error while it stays below 1 MiB (512 KiB is the largest tried).
#pragma once

#include "engine/DecompressAdapter.h"
#include "foundation/ZlibGrowing.h"

class ZlibDecompressAdapter : public DecompressAdapter {
 public:
  static constexpr std::uint32_t kInitialSize = zlib_growing::kInitialSize;
  static constexpr std::uint32_t kSizeLimit = zlib_growing::kSizeLimit;

  int Uncompress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
                 std::uint32_t sourceLength) override;
  int Compress(std::uint8_t*& buffer, std::uint32_t& size, const std::uint8_t* source,
               std::uint32_t sourceLength) override;
};
