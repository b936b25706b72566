// The PNG load strategy against the PNG test suite: every valid image decodes to its size and, for
// sample pixels of every colour type and bit depth, to the colours an independent decoder of the
// suite gives; every deliberately corrupt image and every truncation is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "graphics/image/GraphicsLib_PNG_LoadStrategy.h"
#include "graphics/surface/Surface.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = fs::path(VELOMAR_SOURCE_DIR) / "graphics/tests/data/pngsuite";

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of the suite, sorted, by its path below the suite folder.
std::vector<fs::path> SuiteFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSuite)) {
    if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct PngLoadSurfaceDeleter {
  void operator()(Surface* s) const {
    if (s != nullptr) s->Release();
  }
};
using PngLoadSurfacePtr = std::unique_ptr<Surface, PngLoadSurfaceDeleter>;

PngLoadSurfacePtr PngLoadDecode(const std::vector<std::uint8_t>& bytes) {
  GraphicsLib_PNG_LoadStrategy png;
  return PngLoadSurfacePtr(png.Load(bytes.data(), static_cast<int>(bytes.size())));
}

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// The surface format a colour type decodes into.
int FormatOfColourType(int colourType) {
  if (colourType == 6) return 7;
  if (colourType == 0) return 2;
  return 5;
}

// A pixel as the test table writes it: grey level, 0xRRGGBB or 0xRRGGBBAA by the format.
std::uint32_t PixelValue(const Surface& s, int x, int y) {
  const std::uint8_t* p = s.GetBits() + y * s.GetStride() + x * s.GetBytesPerPixel();
  switch (s.GetFormat()) {
    case 2:
      return p[0];
    case 5:
      return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
    default:
      return (std::uint32_t{p[2]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[0]} << 8) | p[3];
  }
}

std::uint32_t PngLoadPack565(std::uint32_t rgb) {
  const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3);
}

TEST(PngLoadTest, EverySuiteImageDecodesToItsSizeOrIsRefusedWhenCorrupt) {
  const std::vector<fs::path> files = SuiteFiles();
  ASSERT_EQ(files.size(), 174u) << "the suite is copied completely";
  int corrupt = 0;
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    PngLoadSurfacePtr surface = PngLoadDecode(bytes);
    if (path.filename().string()[0] == 'x') {
      ++corrupt;
      EXPECT_EQ(surface, nullptr);
      continue;
    }
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetWidth(), static_cast<int>(BigEndian32(bytes, 16)));
    EXPECT_EQ(surface->GetHeight(), static_cast<int>(BigEndian32(bytes, 20)));
    EXPECT_EQ(surface->GetFormat(), FormatOfColourType(bytes[25]));
  }
  EXPECT_EQ(corrupt, 14);
}

// Values from an independent decoder of the suite: 16-bit samples keep their high byte, grey
// below 8 bits is scaled to 0..255, alpha and transparency are dropped except for RGB with alpha.
struct SamplePixel {
  const char* file;
  int x, y;
  std::uint32_t value;  // grey level; 0xRRGGBB for 5:6:5 surfaces; 0xRRGGBBAA for 32-bit ones
};

const SamplePixel kSamples[] = {
    {"basic/basn0g01.png", 0, 0, 0xFF},          {"basic/basn0g01.png", 31, 0, 0x00},
    {"basic/basn0g02.png", 16, 10, 0xAA},        {"basic/basn0g02.png", 10, 31, 0x55},
    {"basic/basn0g04.png", 31, 0, 0x77},         {"basic/basn0g04.png", 31, 31, 0xEE},
    {"basic/basn0g08.png", 16, 10, 0xAE},        {"basic/basn0g08.png", 31, 0, 0x1F},
    {"basic/basn0g16.png", 31, 0, 0xBA},         {"basic/basn0g16.png", 10, 31, 0x98},
    {"basic/basn2c08.png", 31, 0, 0xFFFFE0},     {"basic/basn2c08.png", 10, 31, 0x151515},
    {"basic/basn2c16.png", 16, 10, 0x7BAD00},    {"basic/basn2c16.png", 10, 31, 0xAD0052},
    {"basic/basn3p01.png", 0, 0, 0xEEFF22},      {"basic/basn3p01.png", 31, 0, 0x2266FF},
    {"basic/basn3p02.png", 16, 10, 0xFFFF00},    {"basic/basn3p02.png", 31, 31, 0x0000FF},
    {"basic/basn3p04.png", 31, 0, 0x00FF99},     {"basic/basn3p04.png", 31, 31, 0xFF00BB},
    {"basic/basn3p08.png", 16, 10, 0x00AA00},    {"basic/basn3p08.png", 10, 31, 0xFFFFFE},
    {"basic/basn4a08.png", 16, 10, 0xACACAC},    {"basic/basn4a08.png", 0, 0, 0xFFFFFF},
    {"basic/basn4a16.png", 16, 10, 0xE8E8E8},    {"basic/basn4a16.png", 10, 31, 0xA5A5A5},
    {"basic/basn6a08.png", 16, 10, 0xC0FF0683},  {"basic/basn6a08.png", 10, 31, 0x0020FF52},
    {"basic/basn6a16.png", 16, 10, 0x74FF00A5},  {"basic/basn6a16.png", 10, 31, 0xAD005200},
    {"interlacing/basi0g01.png", 16, 10, 0xFF},  {"interlacing/basi6a16.png", 16, 10, 0x74FF00A5},
    // Grey with a transparent grey value, palette and RGB with transparency.
    {"transparency/tbbn0g04.png", 16, 10, 0x77}, {"transparency/tbbn0g04.png", 0, 0, 0xFF},
    {"transparency/tbbn3p08.png", 16, 10, 0x7B7B7B}, {"transparency/tbrn2c08.png", 16, 10, 0x7B7B7B},
    {"odd/s09i3p02.png", 4, 3, 0x0077FF},        {"odd/s09i3p02.png", 8, 8, 0x00FF00},
};

TEST(PngLoadTest, SamplePixelsOfEveryColourTypeAndBitDepth) {
  for (const SamplePixel& sample : kSamples) {
    SCOPED_TRACE(std::string(sample.file) + " at " + std::to_string(sample.x) + "," + std::to_string(sample.y));
    PngLoadSurfacePtr surface = PngLoadDecode(ReadBytes(kSuite / sample.file));
    ASSERT_NE(surface, nullptr);
    const std::uint32_t expected = surface->GetFormat() == 5 ? PngLoadPack565(sample.value) : sample.value;
    EXPECT_EQ(PixelValue(*surface, sample.x, sample.y), expected)
        << std::hex << "got 0x" << PixelValue(*surface, sample.x, sample.y) << " want 0x" << expected;
  }
}

// The same picture stored interlaced and not: the passes fill every pixel, none are lost.
TEST(PngLoadTest, InterlacedImagesEqualTheirProgressiveTwins) {
  int pairs = 0;
  for (const fs::path& path : SuiteFiles()) {
    std::string name = path.filename().string();
    if (name[0] == 'x' || name.size() < 4 || name[3] != 'i') continue;
    std::string twinName = name;
    twinName[3] = 'n';
    fs::path twin = path.parent_path() / twinName;
    if (!fs::exists(twin)) twin = kSuite / "basic" / twinName;
    if (!fs::exists(twin)) continue;
    SCOPED_TRACE(name);
    ++pairs;
    PngLoadSurfacePtr a = PngLoadDecode(ReadBytes(path));
    PngLoadSurfacePtr b = PngLoadDecode(ReadBytes(twin));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->GetFormat(), b->GetFormat());
    ASSERT_EQ(a->GetHeight(), b->GetHeight());
    const std::size_t bytes = static_cast<std::size_t>(a->GetStride()) * a->GetHeight();
    EXPECT_TRUE(std::equal(a->GetBits(), a->GetBits() + bytes, b->GetBits()));
  }
  EXPECT_GE(pairs, 30);
}

// Every cut of a file (one colour type per file) is refused: chunks that reach past the data end
// the decode instead of reading beyond the buffer.
TEST(PngLoadTest, TruncatedFilesAreRefused) {
  for (const char* file : {"basic/basn0g01.png", "basic/basn2c16.png", "basic/basn3p04.png",
                           "interlacing/basi6a08.png"}) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> bytes = ReadBytes(kSuite / file);
    for (std::size_t cut = 0; cut + 12 < bytes.size(); ++cut) {
      GraphicsLib_PNG_LoadStrategy png;
      Surface* s = png.Load(bytes.data(), static_cast<int>(cut));
      EXPECT_EQ(s, nullptr) << "cut at " << cut;
      if (s != nullptr) s->Release();
    }
  }
}

// A PNG file of a header, one empty data chunk and the end chunk: enough to claim any size.
std::vector<std::uint8_t> HeaderOnlyPng(std::uint32_t width, std::uint32_t height, std::uint8_t interlace) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const auto put32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    put32(static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = start; i < out.size(); ++i) {
      crc ^= out[i];
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put32(~crc);
  };
  std::vector<std::uint8_t> ihdr;
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  ihdr.insert(ihdr.end(), {8, 0, 0, 0, interlace});  // 8-bit grey
  chunk("IHDR", ihdr);
  chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});  // an empty zlib stream
  chunk("IEND", {});
  return out;
}

// Images larger than the limits are refused from their header alone; a small file claiming a
// huge interlaced image once took hundreds of megabytes and seconds.
TEST(PngLoadTest, ImagesAboveTheSizeLimitsAreRefused) {
  using Png = GraphicsLib_PNG_LoadStrategy;
  struct Case {
    std::uint32_t width, height;
  };
  const Case cases[] = {{16384, 16384}, {Png::kMaxSide + 1, 1}, {1, Png::kMaxSide + 1}, {2049, 2048}, {16384, 257}};
  for (const Case& c : cases) {
    for (std::uint8_t interlace : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " interlace " << int(interlace));
      EXPECT_EQ(PngLoadDecode(HeaderOnlyPng(c.width, c.height, interlace)), nullptr);
    }
  }
}

// The peak of the process's address space in kB (VmPeak of /proc/self/status); 0 when unknown.
std::uint64_t AddressSpacePeakKb(const char* field = "VmPeak:") {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::string(field).size()));
  }
  return 0;
}

// A file of a few bytes whose ancillary chunk claims hundreds of megabytes: no chunk the loader
// does not use is read into memory, and no chunk may take more than an image's pixels would, so
// the address space does not grow by the claim. Found by fuzzing (sPLT); the others alike.
TEST(PngLoadTest, ChunksClaimingHugeLengthsTakeNoMemory) {
  for (const char* type : {"sPLT", "iCCP", "zTXt", "tEXt", "iTXt", "eXIf", "prVt"}) {
    SCOPED_TRACE(type);
    std::vector<std::uint8_t> bytes = HeaderOnlyPng(1, 1, 0);
    bytes.resize(8 + 25);  // the signature and the header chunk
    for (const std::uint8_t b : {0x33, 0xDB, 0x25, 0x80}) bytes.push_back(b);  // 870,000,000 bytes
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), {0, 1, 2, 3});
    ASSERT_EQ(bytes.size(), 45u);
    const std::uint64_t before = std::max(AddressSpacePeakKb(), AddressSpacePeakKb("VmSize:"));
    ASSERT_GT(before, 0u);
    EXPECT_EQ(PngLoadDecode(bytes), nullptr);
    EXPECT_LT(AddressSpacePeakKb(), before + 64 * 1024) << "the claimed length was allocated";
  }
}

TEST(PngLoadTest, RecognisesOnlyTheSignatureOfAtLeastEightBytes) {
  GraphicsLib_PNG_LoadStrategy png;
  const std::uint8_t bytes[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_TRUE(png.CanLoad(bytes, 8));
  EXPECT_FALSE(png.CanLoad(bytes, 7));
  EXPECT_FALSE(png.CanLoad(nullptr, 8));
  const std::uint8_t bmp[] = {'B', 'M', 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(png.CanLoad(bmp, 8));
  EXPECT_EQ(png.Load(bytes, 8), nullptr);
  EXPECT_STREQ(png.GetName(), "GraphicsLib_PNG_LoadStrategy");
}

// Decodes on several threads at once each keep their own read position.
TEST(PngLoadTest, ConcurrentDecodesDoNotShareTheirReadPosition) {
  const std::vector<std::uint8_t> a = ReadBytes(kSuite / "basic/basn6a08.png");
  const std::vector<std::uint8_t> b = ReadBytes(kSuite / "interlacing/basi3p08.png");
  PngLoadSurfacePtr refA = PngLoadDecode(a);
  PngLoadSurfacePtr refB = PngLoadDecode(b);
  ASSERT_NE(refA, nullptr);
  ASSERT_NE(refB, nullptr);
  auto same = [](const Surface& x, const Surface& y) {
    const std::size_t n = static_cast<std::size_t>(x.GetStride()) * x.GetHeight();
    return x.GetFormat() == y.GetFormat() && std::equal(x.GetBits(), x.GetBits() + n, y.GetBits());
  };
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const std::vector<std::uint8_t>& bytes = t % 2 == 0 ? a : b;
      const Surface& ref = t % 2 == 0 ? *refA : *refB;
      for (int i = 0; i < 40; ++i) {
        PngLoadSurfacePtr s = PngLoadDecode(bytes);
        if (s == nullptr || !same(*s, ref)) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
