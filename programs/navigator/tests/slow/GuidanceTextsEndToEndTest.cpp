// The guidance texts a driver reads, through the whole program: VelomarApp headless at 480 x 272 on
// a copy of the default device image with the compiled Neubrandenburg map, the car's NMEA drive
// replayed along its route to the end.
// - The arrival time over the map and on the turn-by-turn screen keeps its minute: read every
//   second, it never goes back to a minute it had left (the time left comes in whole minutes while
//   the clock runs on in seconds).
// - Under the Russian and the Greek screens the turn-by-turn view, its road boxes and its sign,
//   spells the map's names in the screens' code page ("STRASSE", never the page's own letter at the
//   sharp s's place, "STRAЯE") and shows a road's number and name with a blank between, never the
//   map's backslash ("B96\FRIEDRICH-ENGELS-RING").
// - In English and German the turn-by-turn screen shows its road names and the arrival message
//   whole and apart from the other texts ("DEMMINER STR" and "You have reached yo" were all a
//   driver read of them), and its sign shows its names whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/LanguageTable.h"
#include "foundation/String.h"
#include "support/DriveImageTest.h"
#include "support/ElementReadings.h"

namespace {

namespace fs = std::filesystem;

struct GuidanceTextsSettings {
  static constexpr char kName[] = "guidancetexts";
  static bool Write(SettingsAccess&) { return true; }
};

using GuidanceTextsEndToEndTest = DriveImageTest<GuidanceTextsSettings>;

// The texts of one element in the order read, without repeats in a row; empty and hidden readings
// left out.
std::vector<std::string> ShownInTurn(const std::vector<std::string>& lines, int id) {
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    const std::string text = ElementReading(line, id);
    if (text.empty() || text == "-") continue;
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  return shown;
}

// A text that comes back after another was shown: "2:42 pm" after "2:41 pm" after "2:42 pm".
std::string ComesBack(const std::vector<std::string>& shown) {
  for (std::size_t i = 2; i < shown.size(); ++i) {
    for (std::size_t j = 0; j + 1 < i; ++j) {
      if (shown[j] == shown[i]) return shown[j] + " again after " + shown[i - 1];
    }
  }
  return "";
}

TEST_F(GuidanceTextsEndToEndTest, TheArrivalTimeKeepsItsMinute) {
  const DriveRun run = Run(
      "arrival",
      [&](const fs::path& root) {
        std::ostringstream lines;
        // The main menu's map button (280, 244); on the map, the navigation button (200, 244).
        lines << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << drive_ << "\nwait 30000\n";
        for (int i = 0; i < 150; ++i) lines << "wait 1000\nmapview " << (root / "map.txt").string() << "\n";
        lines << "shot " << (root / "map.png").string() << "\ntap 200 244\nwait 1500\n";
        for (int i = 0; i < 150; ++i) {
          lines << "wait 1000\nelements " << (root / "turns.txt").string() << " TurnByTurnArea 55\n";
        }
        lines << "shot " << (root / "turns.png").string() << "\nquit\n";
        return lines.str();
      },
      {"map", "turns"}, "480x272", {"map.txt", "turns.txt"});
  ASSERT_EQ(run.code, 0) << run.errors;
  for (const char* file : {"map.txt", "turns.txt"}) {
    SCOPED_TRACE(file);
    const std::vector<std::string> shown = ShownInTurn(FileLines(run.files.at(file)), 55);
    ASSERT_FALSE(shown.empty()) << "no arrival time was shown";
    EXPECT_EQ(ComesBack(shown), "");
  }
}

// Whether a byte of the Cyrillic page stands right beside a Latin letter, as the map's sharp s
// drawn in that page's byte does ("STRA" 0xDF "E").
bool MixesScripts(const std::string& text) {
  auto latin = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (std::size_t i = 1; i < text.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i - 1]);
    const auto b = static_cast<unsigned char>(text[i]);
    if ((latin(a) && b >= 0xC0) || (a >= 0xC0 && latin(b))) return true;
  }
  return false;
}

// The language's index in the language table (0 when it has none).
std::uint32_t LanguageIndex(const char* code) {
  for (std::uint32_t index = 1; index <= LanguageTable::kLastIndex; ++index) {
    if (std::string(LanguageTable::FolderCode(index).GetNarrow()) == code) return index;
  }
  return 0;
}

// The sign's text in a "screentexts" reading of the turn-by-turn screen; empty when not shown.
std::vector<std::string> SignTexts(const std::vector<std::string>& lines) {
  static constexpr char kSign[] = "SignPostText=\"";
  std::vector<std::string> texts;
  for (const std::string& line : lines) {
    if (line.rfind(kSign, 0) == 0 && line.size() > sizeof kSign) {
      texts.push_back(line.substr(sizeof kSign - 1, line.size() - sizeof kSign));
    }
  }
  return texts;
}

// Under the Russian and the Greek screens the road boxes and the sign of the turn-by-turn screen
// spell the map's names in the screens' code page.
TEST_F(GuidanceTextsEndToEndTest, RussianAndGreekTurnByTurnScreensSpellTheMapsNames) {
  for (const char* code : {"ru", "gr"}) {
    SCOPED_TRACE(code);
    const std::uint32_t language = LanguageIndex(code);
    ASSERT_NE(language, 0u);
    const DriveRun run = Run(
        std::string("spelt-") + code,
        [&](const fs::path& root) {
          EXPECT_TRUE(WriteImageSettings(root, [language](SettingsStore& store) {
            return store.WriteDword(String(u"CommonSettings"), String(u"LangID"), language);
          }));
          std::ostringstream lines;
          lines << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << drive_
                << "\nwait 2000\ntap 200 244\nwait 1500\n";
          for (int i = 0; i < 500; ++i) {
            lines << "wait 5000\nelements " << (root / "turns.txt").string() << " TurnByTurnArea 49 50\n"
                  << "screentexts " << (root / "sign.txt").string() << "\n";
            if (i == 130) lines << "shot " << (root / "turns.png").string() << "\n";
          }
          lines << "quit\n";
          return lines.str();
        },
        {"turns"}, "480x272", {"turns.txt", "sign.txt"});
    ASSERT_EQ(run.code, 0) << run.errors;
    int names = 0;
    for (const std::string& line : FileLines(run.files.at("turns.txt"))) {
      for (int id : {49, 50}) {
        const std::string text = ElementReading(line, id);
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find('\\'), std::string::npos) << "the map's backslash";
        EXPECT_FALSE(MixesScripts(text)) << "a letter of the page inside a map name";
        if (text.find("STRASSE") != std::string::npos) ++names;
      }
    }
    EXPECT_GT(names, 10) << "the drive's streets with a sharp s were never shown";
    int signs = 0;
    for (const std::string& text : SignTexts(FileLines(run.files.at("sign.txt")))) {
      SCOPED_TRACE(text);
      EXPECT_EQ(text.find('\\'), std::string::npos) << "the map's backslash on the sign";
      EXPECT_FALSE(MixesScripts(text)) << "a letter of the page inside a name on the sign";
      if (text.find("STRASSE") != std::string::npos) ++signs;
    }
    EXPECT_GT(signs, 10) << "the sign never showed a street with a sharp s";
  }
}

// The road boxes of the turn-by-turn screen over a whole drive to the arrival, in English and in
// German: every reading of the screen's text fit finds the current and the next road whole and
// apart from the other texts, the arrival message among them. The screen is read every five
// seconds, and every second over the drive's last minutes, as the message shows only until the
// guidance ends.
TEST_F(GuidanceTextsEndToEndTest, TheTurnByTurnScreenShowsItsRoadsAndTheArrivalWhole) {
  struct Language {
    const char* code;
    const char* arrival;
  };
  for (const Language& language : {Language{"gb", "You have reached your destination."},
                                   Language{"de", "Sie haben Ihr Ziel erreicht."}}) {
    const char* code = language.code;
    SCOPED_TRACE(code);
    const std::uint32_t index = LanguageIndex(code);
    ASSERT_NE(index, 0u);
    const DriveRun run = Run(
        std::string("roads-") + code,
        [&](const fs::path& root) {
          EXPECT_TRUE(WriteImageSettings(root, [index](SettingsStore& store) {
            return store.WriteDword(String(u"CommonSettings"), String(u"LangID"), index);
          }));
          std::ostringstream lines;
          lines << "wait 1\nwait 2000\ntap 280 244\nroute 53.43074 13.12780\ndrive " << drive_
                << "\nwait 2000\ntap 200 244\nwait 1500\n";
          for (int i = 0; i < 800; ++i) {
            lines << (i < 400 ? "wait 5000" : "wait 1000") << "\nelements " << (root / "turns.txt").string()
                  << " TurnByTurnArea 49 50\ntextfit " << (root / "fit.txt").string() << " TurnByTurnArea\n";
            if (i == 130) lines << "shot " << (root / "turns.png").string() << "\n";
          }
          lines << "shot " << (root / "arrived.png").string() << "\nquit\n";
          return lines.str();
        },
        {"turns", "arrived"}, "480x272", {"turns.txt", "fit.txt"});
    ASSERT_EQ(run.code, 0) << run.errors;
    const std::vector<std::string> next = ShownInTurn(FileLines(run.files.at("turns.txt")), 50);
    EXPECT_GT(next.size(), 2u) << "the next roads were hardly shown";
    EXPECT_NE(std::find(next.begin(), next.end(), language.arrival), next.end()) << "the arrival message was not shown";
    int roads = 0;
    for (const std::string& line : FileLines(run.files.at("fit.txt"))) {
      // A road's text cut by its box, or laid over another text.
      EXPECT_EQ(line.find("CurrentRoad \""), std::string::npos) << line;
      EXPECT_EQ(line.find("NextRoad \""), std::string::npos) << line;
      EXPECT_NE(line.rfind("cut SignPostText", 0), 0u) << line;
      if (line == "--") ++roads;
    }
    EXPECT_GT(roads, 100) << "the screen's texts were hardly read";
  }
}

}  // namespace
