// Encodes map blocks as the LZMA-alone streams that the engine's block cache decodes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// An LZMA-alone stream of the content with its real uncompressed size in bytes 5-12. liblzma's
// encoder marks the size as unknown and closes with an end marker; the size is patched in and the
// end marker stays (the engine's decoder stops after the declared size). Empty on an encoder error.
std::vector<std::uint8_t> EncodeLzmaBlock(std::span<const std::uint8_t> content);
