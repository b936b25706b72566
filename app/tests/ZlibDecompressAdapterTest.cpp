/*
 * Runs ZlibDecompressAdapter against streams made directly with zlib, so that unpacking is checked
 * independently of the adapter's own Compress. Pattern makes the plain bytes and Deflate packs
 * them; the tests then compare the result code, the buffer and the size. Ownership is part of what
 * is checked: a buffer from a successful call is released by the test with free, and a failed call
 * leaves null if it started with null.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "app/ZlibDecompressAdapter.h"

namespace {

// A generator with a fixed seed, so the same length gives the same bytes in each run. The letters
// run from 'a' to 'g'.
std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> data(n);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    data[i] = static_cast<std::uint8_t>((x >> 16) % 7 + 'a');  // compressible, not trivial
  }
  return data;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& data) {
  // compressBound gives the worst-case size, which compress needs as room; it then overwrites size
  // with the real length, and the vector is cut to that.
  uLongf size = compressBound(data.size());
  std::vector<std::uint8_t> out(size);
  EXPECT_EQ(compress(out.data(), &size, data.data(), data.size()), Z_OK);
  out.resize(size);
  return out;
}

TEST(ZlibDecompressAdapterTest, GrowsItsOwnBufferByDoubling) {
  // The sizes lie on both sides of 64 KiB and of 512 KiB. 524288 bytes still unpack, while one
  // byte more ends in Z_BUF_ERROR.
  struct Case {
    std::size_t plainSize;
    int result;
  } cases[] = {
      {10, Z_OK}, {65536, Z_OK}, {65537, Z_OK}, {300 * 1024, Z_OK}, {512 * 1024, Z_OK},
      {512 * 1024 + 1, Z_BUF_ERROR}, {600 * 1024, Z_BUF_ERROR},
  };
  ZlibDecompressAdapter adapter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plainSize);
    const auto plain = Pattern(c.plainSize);
    const auto packed = Deflate(plain);
    std::uint8_t* buffer = nullptr;
    std::uint32_t size = 0;
    const int result = adapter.Uncompress(buffer, size, packed.data(), static_cast<std::uint32_t>(packed.size()));
    EXPECT_EQ(result, c.result);
    if (result == Z_OK) {
      ASSERT_NE(buffer, nullptr);
      ASSERT_EQ(size, c.plainSize);
      EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + size), plain);
      std::free(buffer);
    } else {
      EXPECT_EQ(buffer, nullptr);  // a buffer the call allocated is gone
      EXPECT_EQ(size, 0u);
    }
  }
}

TEST(ZlibDecompressAdapterTest, CorruptAndTruncatedInputFailCleanly) {
  ZlibDecompressAdapter adapter;
  const auto packed = Deflate(Pattern(5000));
  auto corrupt = packed;
  // Starts after the two-byte zlib header, so this input gets past the header check and fails
  // later. The garbage input already fails at the header, and the truncated one runs out before
  // its stream ends.
  for (std::size_t i = 2; i < corrupt.size(); i += 3) corrupt[i] ^= 0x5A;
  const std::vector<std::uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<std::uint8_t>* inputs[] = {&corrupt, &truncated, &garbage};
  for (const auto* input : inputs) {
    std::uint8_t* buffer = nullptr;
    std::uint32_t size = 0;
    const int result = adapter.Uncompress(buffer, size, input->data(), static_cast<std::uint32_t>(input->size()));
    EXPECT_NE(result, Z_OK);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(size, 0u);
  }
}

TEST(ZlibDecompressAdapterTest, CallersBufferGrowsAndStaysTheCallers) {
  ZlibDecompressAdapter adapter;
  const auto plain = Pattern(1000);
  const auto packed = Deflate(plain);
  // Allocated with malloc because the adapter may have to move the block to make it larger, as
  // 1000 bytes do not fit into 100.
  auto* buffer = static_cast<std::uint8_t*>(std::malloc(100));
  std::uint32_t size = 100;
  ASSERT_EQ(adapter.Uncompress(buffer, size, packed.data(), static_cast<std::uint32_t>(packed.size())), Z_OK);
  EXPECT_EQ(size, 1000u);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + size), plain);

  // A failure leaves the caller's buffer in place with the size it now holds.
  const std::vector<std::uint8_t> garbage = {9, 9, 9, 9};
  // The first call reported 1000, the bytes unpacked, which need not be the size of the block. The
  // realloc makes 1600 true before it is passed as the capacity.
  std::uint32_t held = 1600;
  buffer = static_cast<std::uint8_t*>(std::realloc(buffer, held));
  EXPECT_NE(adapter.Uncompress(buffer, held, garbage.data(), 4), Z_OK);
  EXPECT_NE(buffer, nullptr);
  EXPECT_EQ(held, 1600u);
  std::free(buffer);
}

TEST(ZlibDecompressAdapterTest, CompressRoundTrip) {
  ZlibDecompressAdapter adapter;
  // Larger than 64 KiB, so the way back has to deal with more than a small output. Both buffers
  // start as null and are allocated by the adapter, which leaves the test to free them.
  const auto plain = Pattern(200000);
  std::uint8_t* packed = nullptr;
  std::uint32_t packedSize = 0;
  ASSERT_EQ(adapter.Compress(packed, packedSize, plain.data(), static_cast<std::uint32_t>(plain.size())), Z_OK);
  EXPECT_LT(packedSize, plain.size());
  std::uint8_t* unpacked = nullptr;
  std::uint32_t unpackedSize = 0;
  ASSERT_EQ(adapter.Uncompress(unpacked, unpackedSize, packed, packedSize), Z_OK);
  EXPECT_EQ(std::vector<std::uint8_t>(unpacked, unpacked + unpackedSize), plain);
  std::free(packed);
  std::free(unpacked);
}

}  // namespace
