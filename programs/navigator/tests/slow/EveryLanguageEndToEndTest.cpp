// Every language of the default image (each folder of the program's res\ that holds the
// navigator's texts), in the headless program at 480 x 272 on the compiled Neubrandenburg map:
// - the main menu, the settings' two pages, the address keyboard, the destination summary and the
//   turn-by-turn view of a drive show every text whole and apart from the others (the program's
//   "textfit" check, against what the British English screens already show), no element lacks a
//   text the English screens show, the main menu speaks the language's own words, and the still
//   screens look as their reviewed pictures (programs/navigator/tests/data/languages/, one per
//   screen and language);
// - the language screen, reached by taps from the main menu of another language, switches to the
//   language: the program ends with 99, the device restarts it, and its main menu shows the
//   language's texts.
// The pictures and the texts of each run are kept in the build folder (every-language/).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/LanguageTable.h"
#include "settings/SelectLanguage.h"
#include "support/DeviceProcesses.h"
#include "support/DriveImageTest.h"
#include "support/ScreenTextsFile.h"
#include "support/TextFitFile.h"

namespace {

namespace fs = std::filesystem;

// A language's texts file by number, each text as the file's bytes (the language's code page).
std::map<int, std::string> LanguageTextsOf(const fs::path& file) {
  static const std::regex kLine(R"re(^\s*(\d+)\s*:\s*"(.*)";\s*$)re");
  std::map<int, std::string> texts;
  std::smatch match;
  for (const std::string& line : FileLines(file)) {
    if (std::regex_match(line, match, kLine)) texts[std::stoi(match[1])] = match[2];
  }
  return texts;
}

struct ImageLanguage {
  std::string code;
  std::uint32_t index = 0;
};

// The languages whose folder below the program's res\ holds the navigator's texts, by index.
std::vector<ImageLanguage> LanguagesOfImage(const fs::path& program) {
  std::vector<ImageLanguage> languages;
  for (std::uint32_t index = 1; index <= LanguageTable::kLastIndex; ++index) {
    const String code(kEncodingNarrow, LanguageTable::FolderCode(index));
    if (code.IsEmpty()) continue;
    if (fs::exists(program / "res" / code.GetNarrow() / "VMTexts.skn")) languages.push_back({code.GetNarrow(), index});
  }
  return languages;
}

struct EveryLanguageSettings {
  static constexpr char kName[] = "everylanguage";
  static bool Write(SettingsAccess&) { return true; }
};

class EveryLanguageEndToEndTest : public DriveImageTest<EveryLanguageSettings> {
 protected:
  static fs::path Program() { return image_->Path() / "Storage" / "Velomar"; }
  static bool SetLanguage(const fs::path& root, std::uint32_t index) {
    return WriteImageSettings(root, [index](SettingsStore& store) {
      return store.WriteDword(String(u"CommonSettings"), String(u"LangID"), index);
    });
  }
};

// The stops of the layout run in the order it reaches them; all but the moving turn-by-turn view
// are compared with reviewed pictures.
const char* const kLayoutStops[] = {"main-menu", "settings", "settings-more", "address-keyboard",
                                    "destination-summary", "turn-by-turn"};
constexpr std::size_t kReviewedStops = 5;

// The keyboard's letter keys at 480 x 272 (the same keyboard in every language): three rows of 48
// pixels a key.
void KeyOfLetter(char letter, int& x, int& y) {
  static const char* const kRows[] = {"QWERTZUIOP", "ASDFGHJKL", "YXCVBNM"};
  for (int row = 0; row < 3; ++row) {
    if (const char* at = std::strchr(kRows[row], letter)) {
      x = 24 + 48 * static_cast<int>(at - kRows[row]);
      y = 90 + 36 * row;
    }
  }
}

std::string LayoutScript(const fs::path& root, const std::string& drive) {
  std::ostringstream s;
  auto stop = [&](const char* name) {
    s << "idle\nshot " << (root / (std::string(name) + ".png")).string() << "\ntextfit " << (root / "fit.txt").string()
      << " " << name << "\nscreentexts " << (root / "texts.txt").string() << " " << name << "\n";
  };
  auto tap = [&](int x, int y, int waitMs) { s << "tap " << x << " " << y << "\nwait " << waitMs << "\nidle\n"; };
  auto type = [&](const char* letters) {
    for (const char* c = letters; *c; ++c) {
      int x = 0, y = 0;
      KeyOfLetter(*c, x, y);
      tap(x, y, 1000);
    }
  };
  // The program starts on the destination input; the bar's "Menu" shows the main menu.
  s << "wait 1\nwait 2000\nidle\n";
  tap(40, 244, 800);
  stop("main-menu");
  // The settings' first page, its "More".
  s << "key hk4\nwait 800\n";
  stop("settings");
  tap(416, 124, 800);
  stop("settings-more");
  // Destination, "Address", the city field's keyboard; a city and a street from their first
  // matches, house number 1 and the number keyboard's OK: the summary.
  s << "key hk1\nwait 800\nidle\n";
  tap(122, 114, 800);
  tap(290, 87, 1500);
  stop("address-keyboard");
  type("NEUB");
  tap(56, 54, 1500);
  type("KURZ");
  tap(56, 54, 1500);
  tap(24, 90, 800);
  tap(448, 17, 3000);
  stop("destination-summary");
  // The car's drive and a route: the navigation menu's turn-by-turn view on the way.
  s << "drive " << drive << "\nroute 53.43074 13.12780\nwait 20000\nkey hk2\nwait 800\nidle\n";
  tap(40, 191, 1500);
  stop("turn-by-turn");
  s << "quit\n";
  return s.str();
}

// A "textfit" line without its texts: the kind and the elements ("cut MMDestination").
std::string ProblemKey(const std::string& line) {
  static const std::regex kQuoted(R"re( "[^"]*")re");
  return std::regex_replace(line, kQuoted, "");
}

// British English is the skin's own language: its screens are the measure, and a text of another
// language may take no more room than the English one took on the same screen.
TEST_F(EveryLanguageEndToEndTest, EveryScreenShowsItsTextsWholeInEveryLanguage) {
  std::vector<ImageLanguage> languages = LanguagesOfImage(Program());
  ASSERT_GE(languages.size(), 2u);
  ASSERT_EQ(languages.front().index, LanguageTable::kGb);
  std::map<std::string, std::set<std::string>> english;  // the problem keys of each stop
  std::map<std::string, std::set<std::string>> englishEmpty;  // the texts the English screens lack
  const fs::path kept = BesideTestProgram("every-language");
  fs::create_directories(kept);
  for (const ImageLanguage& language : languages) {
    SCOPED_TRACE(language.code);
    const std::vector<std::string> shots(std::begin(kLayoutStops), std::end(kLayoutStops));
    const DriveRun run = Run(
        "layout-" + language.code,
        [&](const fs::path& root) {
          EXPECT_TRUE(SetLanguage(root, language.index));
          return LayoutScript(root, drive_);
        },
        shots, "480x272", {"fit.txt", "texts.txt"});
    ASSERT_EQ(run.code, 0) << run.errors;
    const auto fit = TextFitByStop(run.files.at("fit.txt"));
    for (const char* stop : kLayoutStops) {
      SCOPED_TRACE(stop);
      ASSERT_TRUE(fit.count(stop)) << "never checked";
      std::string problems;
      for (const std::string& line : fit.at(stop)) {
        if (language.index == LanguageTable::kGb) {
          english[stop].insert(ProblemKey(line));
        } else if (!english[stop].count(ProblemKey(line))) {
          problems += line + "\n";
        }
      }
      EXPECT_TRUE(problems.empty()) << problems;
      std::error_code failed;
      fs::copy_file(run.shots.at(stop), kept / (language.code + "-" + stop + ".png"), fs::copy_options::overwrite_existing,
                    failed);
    }
    // No element lacks a text that the English screens show.
    for (const auto& [stop, lines] : ReadScreenTexts(run.files.at("texts.txt"))) {
      SCOPED_TRACE(stop);
      for (const std::string& line : lines) {
        if (line.find("=<empty textid ") == std::string::npos) continue;
        if (language.index == LanguageTable::kGb) {
          englishEmpty[stop].insert(line);
        } else {
          EXPECT_TRUE(englishEmpty[stop].count(line)) << "no text: " << line;
        }
      }
    }
    // The main menu speaks the language's own words.
    const std::map<int, std::string> own = LanguageTextsOf(Program() / "res" / language.code / "VMTexts.skn");
    const std::string texts = FileText(run.files.at("texts.txt"));
    EXPECT_NE(texts.find("=\"" + own.at(2631) + "\""), std::string::npos) << texts;
    for (std::size_t i = 0; i < kReviewedStops; ++i) {
      const std::string stop = kLayoutStops[i];
      EXPECT_EQ(CheckShotAgainstGolden(run.shots.at(stop), "languages/" + stop + "-" + language.code + ".png", {}), "");
    }
  }
}

// The language screen at 480 x 272: the second settings page and its language tile, the list's
// first row, its confirm button (also the restart screen's "Restart now"), and the bar's menu and
// quit buttons.
constexpr int kElMoreX = 416, kElMoreY = 124, kElLanguageX = 180, kElLanguageY = 43;
constexpr int kElFirstRowX = 100, kElFirstRowY = 48, kElChooseX = 406, kElChooseY = 60;
constexpr int kElMenuX = 40, kElMenuY = 244, kElQuitX = 440, kElQuitY = 244;

TEST_F(EveryLanguageEndToEndTest, TheLanguageScreenSwitchesToEachLanguage) {
  const std::vector<ImageLanguage> languages = LanguagesOfImage(Program());
  ASSERT_GE(languages.size(), 2u);
  const fs::path kept = BesideTestProgram("every-language");
  fs::create_directories(kept);
  for (const ImageLanguage& language : languages) {
    SCOPED_TRACE(language.code);
    // The device starts in British English, or, to switch to British English, in the language
    // after it; the list names the installed languages in the starting language's texts.
    const ImageLanguage& from = language.index != LanguageTable::kGb ? languages.front() : languages.back();
    ASSERT_NE(from.index, language.index);
    const std::map<int, std::string> fromTexts = LanguageTextsOf(Program() / "res" / from.code / "VMTexts.skn");
    std::vector<NumberedText> listed;
    for (const ImageLanguage& installed : languages) {
      const auto text = fromTexts.find(15600 + static_cast<int>(installed.index));
      ASSERT_NE(text, fromTexts.end()) << "the list names " << installed.code;
      listed.push_back({static_cast<int>(installed.index), text->second.substr(text->second.find(',') + 1)});
    }
    SelectLanguage::SortByName(listed);
    const auto row = std::find_if(listed.begin(), listed.end(),
                                  [&](const NumberedText& entry) { return entry.value == static_cast<int>(language.index); });

    const std::string name = "switch-" + language.code;
    const fs::path root = image_->Path().string() + "-" + name;
    fs::remove_all(root);
    fs::copy(image_->Path(), root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    ASSERT_TRUE(SetLanguage(root, from.index));
    auto tap = [](int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; };
    const fs::path list = root / "list.png", menu = root / "menu.png", texts = root / "texts.txt";
    std::string choose = "key hk4\nidle\n" + tap(kElMoreX, kElMoreY) + tap(kElLanguageX, kElLanguageY) +
                         tap(kElFirstRowX, kElFirstRowY);
    for (auto at = listed.begin(); at != row; ++at) choose += "key down\nidle\n";
    choose += "shot " + list.string() + "\n" + tap(kElChooseX, kElChooseY) + tap(kElChooseX, kElChooseY) +
              "wait 3000\nquit 1\n";
    const fs::path scripts = root / "scripts";
    fs::create_directories(scripts);
    std::ofstream(scripts / "VelomarApp.1.script") << "wait 1\nwait 2000\nidle\n" << choose;
    std::ofstream(scripts / "VelomarApp.2.script") << "wait 1\nwait 2000\nidle\n" << tap(kElMenuX, kElMenuY)
                                                    << "shot " << menu.string()
                                                    << "\nscreentexts " << texts.string() << " menu\n"
                                                    << tap(kElQuitX, kElQuitY);
    const std::string device = DeviceNamespace("veverylanguage", language.code);
    const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--headless", "--root",
                                 root.string(), "--screen", "480x272", "--scripts", scripts.string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", device}, 120, root / "errors.txt");
    for (int i = 0; i < 1200 && !fs::exists(texts); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (int i = 0; i < 300 && DeviceProcessRuns(device); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(code, 99) << FileText(root / "errors.txt");
    const std::map<int, std::string> own = LanguageTextsOf(Program() / "res" / language.code / "VMTexts.skn");
    const std::string shown = FileText(texts);
    EXPECT_NE(shown.find("=\"" + own.at(2631) + "\""), std::string::npos) << "the language's own main menu:\n" << shown;
    const std::string settings = ImageSettingsFileText(root);
    char value[16];
    std::snprintf(value, sizeof value, "%08x", language.index);
    EXPECT_NE(settings.find(std::string("\"LangID\"=dword:") + value), std::string::npos) << settings;
    std::error_code failed;
    fs::copy_file(list, kept / (name + "-list.png"), fs::copy_options::overwrite_existing, failed);
    fs::copy_file(menu, kept / (name + "-menu.png"), fs::copy_options::overwrite_existing, failed);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
}

}  // namespace
