// Compressed map blocks: LZMA-alone streams of 5 property bytes (byte 0 the packed lc/lp/pb value,
// bytes 1-4 the dictionary size), the 64-bit uncompressed size (bytes 5-12) and the compressed data.
// A stream shorter than 13 bytes holds an empty block.
#pragma once

#include <cstdint>

constexpr std::uint32_t kLzmaHeaderSize = 13;
// No block may be larger than the engine's whole memory pool; a larger stored or declared size is
// damage (the unknown-size marker 0xFFFF... of a plain LZMA-alone stream is caught here too).
constexpr std::uint32_t kMaxBlockBytes = 4u * 1024 * 1024;

// The declared uncompressed size of a stored stream: true with the size (0 for fewer than 13 stored
// bytes); false when the size is beyond kMaxBlockBytes or does not fit 32 bits.
bool LzmaUncompressedSize(const std::uint8_t* stored, std::uint32_t storedSize, std::uint32_t& size);

// Decodes the stream into exactly outSize bytes. True only when the properties are valid and the
// data yield all outSize bytes; a trailing end marker is accepted. Memory use is bounded by outSize
// whatever dictionary size the stream declares.
bool DecodeLzmaBlock(const std::uint8_t* stored, std::uint32_t storedSize, std::uint8_t* out,
                     std::uint32_t outSize);
