// The getting-started pages name the navigator's buttons as the navigator shows them: in every
// language the slide about the route names the summary's button that calculates it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The text of a number in a texts file ("  N : "text";"), in the file's code page; empty when absent.
std::string SkinTextOf(const fs::path& file, int number) {
  std::ifstream in(file, std::ios::binary);
  const std::string key = std::to_string(number) + " : \"";
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    const std::size_t end = line.rfind("\";");
    if (end == std::string::npos || end < at + key.size()) return {};
    return line.substr(at + key.size(), end - at - key.size());
  }
  return {};
}

TEST(IntroViewerTexts, TheRouteSlideNamesTheSummarysCalculateButton) {
  constexpr int kRouteSlide = 15832;   // the viewer's slide about starting the route
  constexpr int kCalculateButton = 6070;  // the destination summary's button
  const fs::path source(VELOMAR_SOURCE_DIR);
  int languages = 0;
  for (const auto& folder : fs::directory_iterator(source / "data" / "introviewer" / "res")) {
    const std::string language = folder.path().filename().string();
    SCOPED_TRACE(language);
    const std::string slide = SkinTextOf(folder.path() / "IVTexts.skn", kRouteSlide);
    const std::string button = SkinTextOf(source / "data" / "skin" / "res" / language / "VMTexts.skn", kCalculateButton);
    ASSERT_FALSE(slide.empty());
    ASSERT_FALSE(button.empty());
    EXPECT_NE(slide.find(button), std::string::npos) << slide << " does not name " << button;
    ++languages;
  }
  EXPECT_GE(languages, 2);
}

}  // namespace
