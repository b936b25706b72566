/*
 * Compresses a block in one pass with liblzma's LZMA-alone encoder and then overwrites the size
 * field of the finished header.
 */
#include "tools/mapwriter/LzmaBlockEncoder.h"

#include <lzma.h>

#include <algorithm>

#include "engine/map/LzmaBlock.h"
#include "engine/map/MapBytes.h"

std::vector<std::uint8_t> EncodeLzmaBlock(std::span<const std::uint8_t> content) {
  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, 6)) return {};
  // A dictionary larger than the block gains nothing and makes every decoder allocate more.
  options.dict_size = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(content.size()), LZMA_DICT_SIZE_MIN,
                                                options.dict_size);
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&stream, &options) != LZMA_OK) {
    lzma_end(&stream);
    return {};
  }
  std::vector<std::uint8_t> out(content.size() + content.size() / 2 + 1024);
  stream.next_in = content.data();
  stream.avail_in = content.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  lzma_ret ret;
  // The whole input is already there, so LZMA_OK only means a full output buffer; resize may move
  // the buffer, so next_out is set again from the used count.
  while ((ret = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK) {
    const std::size_t used = out.size() - stream.avail_out;
    out.resize(out.size() * 2);
    stream.next_out = out.data() + used;
    stream.avail_out = out.size() - used;
  }
  const std::size_t used = out.size() - stream.avail_out;
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END || used < kLzmaHeaderSize) return {};
  out.resize(used);
  // The size field follows one properties byte and the four-byte dictionary size, hence offset 5.
  WriteU64Le(out.data() + 5, content.size());
  return out;
}
