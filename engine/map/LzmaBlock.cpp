#include "engine/map/LzmaBlock.h"

#include <lzma.h>

#include <algorithm>

#include "engine/map/MapBytes.h"

bool LzmaUncompressedSize(const std::uint8_t* stored, std::uint32_t storedSize, std::uint32_t& size) {
  size = 0;
  if (storedSize < kLzmaHeaderSize) return true;
  const std::uint64_t declared = ReadU64Le(stored + 5);
  if (declared > kMaxBlockBytes) return false;
  size = static_cast<std::uint32_t>(declared);
  return true;
}

bool DecodeLzmaBlock(const std::uint8_t* stored, std::uint32_t storedSize, std::uint8_t* out,
                     std::uint32_t outSize) {
  if (outSize == 0) return true;
  if (storedSize < kLzmaHeaderSize) return false;

  // Properties as the stream gives them; liblzma checks lc/lp/pb when the decoder is set up.
  const unsigned packed = stored[0];
  if (packed >= 9 * 5 * 5) return false;
  lzma_options_lzma options{};
  options.lc = packed % 9;
  options.lp = (packed / 9) % 5;
  options.pb = packed / 45;
  // The decoder never looks further back than the bytes it produced, so a dictionary of the block's
  // size suffices; this keeps a damaged dictionary field from allocating gigabytes.
  options.dict_size = std::clamp<std::uint32_t>(ReadU32Le(stored + 1), LZMA_DICT_SIZE_MIN,
                                                std::max<std::uint32_t>(outSize, LZMA_DICT_SIZE_MIN));

  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
    lzma_end(&stream);
    return false;
  }
  stream.next_in = stored + kLzmaHeaderSize;
  stream.avail_in = storedSize - kLzmaHeaderSize;
  stream.next_out = out;
  stream.avail_out = outSize;
  const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
  const bool filled = stream.avail_out == 0;
  lzma_end(&stream);
  // The block is complete when every declared byte came out. Whether an end marker follows is
  // irrelevant: the stream may carry one.
  return filled && (ret == LZMA_OK || ret == LZMA_STREAM_END);
}
