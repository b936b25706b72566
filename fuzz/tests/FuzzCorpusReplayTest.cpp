// Every harness once over every file of its seed corpus (and the map harness over the damaged maps
// of the shared data): a reader fault found by fuzzing shows here, in the ordinary sanitizer build,
// as a sanitizer report or a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "tools/SharedDataFile.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.' && entry.path().extension() != ".md") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzCorpusReplayTest : public testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzCorpusReplayTest, EveryCorpusFileReadsWithoutAFault) {
  const FuzzTarget& target = GetParam();
  std::vector<fs::path> files = FilesIn(fs::path(VELOMAR_SOURCE_DIR) / "fuzz/corpus" / target.name);
  EXPECT_FALSE(files.empty()) << "no seed corpus for " << target.name;
  if (std::string(target.name) == "map_region_file") {
    const std::string folder = FindSharedDataFile(VELOMAR_SOURCE_DIR, "bad-maps");
    ASSERT_FALSE(folder.empty()) << "the shared data lie beside the checkout";
    const std::vector<fs::path> bad = FilesIn(folder);
    EXPECT_GE(bad.size(), 3u) << "the damaged maps of the shared data";
    files.insert(files.end(), bad.begin(), bad.end());
  }
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Harnesses, FuzzCorpusReplayTest, testing::ValuesIn(FuzzTargets()),
                         [](const testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace
