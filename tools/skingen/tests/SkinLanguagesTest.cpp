// The languages of the default skin: every language folder holds the texts of the English one
// (a missing number is listed by name), the time zone texts name the zones that have rules, and
// every text of every form, in every language, fits its element with the bitmap fonts at each
// screen size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/LanguageTable.h"
#include "foundation/MapNameText.h"
#include "foundation/SkinManager.h"
#include "graphics/render/CombinedRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Text.h"
#include "platform/tests/support/DefaultSkinCopy.h"
#include "skin/SkinElement.h"
#include "skin/SkinFont.h"
#include "skin/SkinFormNode.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinResourcePath.h"
#include "skin/SkinTextFormat.h"
#include "skin/TextFit.h"
#include "skin/TimeZoneRule.h"
#include "tools/skinform/SkinFormSession.h"
#include "tools/skingen/SkinGenerator.h"

namespace fs = std::filesystem;

namespace {

const std::string kSkinLanguagesSources = std::string(VELOMAR_SOURCE_DIR) + "/data/skin";

std::string ReadLatin1File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The texts of a language's VMTexts.skn by number.
std::map<int, std::string> LanguageTexts(const std::string& code) {
  std::map<int, std::string> texts;
  std::istringstream in(ReadLatin1File(fs::path(kSkinLanguagesSources) / "res" / code / "VMTexts.skn"));
  const std::regex line(R"re(^\s*(\d+)\s*:\s*"(.*)";\s*$)re");
  std::string text;
  while (std::getline(in, text)) {
    std::smatch match;
    if (std::regex_match(text, match, line)) texts[std::stoi(match[1])] = match[2];
  }
  return texts;
}

// The language folders of the default skin.
std::vector<std::string> LanguageCodes() {
  std::vector<std::string> codes;
  for (const auto& entry : fs::directory_iterator(fs::path(kSkinLanguagesSources) / "res")) {
    if (entry.is_directory()) codes.push_back(entry.path().filename().string());
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The names of the forms in VMForms.skn: the blocks at the first level inside "Forms".
std::vector<std::string> SkinFormNames() {
  std::vector<std::string> names;
  std::istringstream in(ReadLatin1File(fs::path(kSkinLanguagesSources) / "VMForms.skn"));
  const std::regex head(R"(^  ([A-Za-z_][A-Za-z0-9_]*)\s*$)");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    if (std::regex_match(line, match, head)) names.push_back(match[1]);
  }
  return names;
}

// The texts of the turn-by-turn screen's road boxes that take the most room, in the screen's code
// page: the longest street names of the default map (as the map spells them, in capitals), alone
// and after their road number as the screens join them (the number, " / " and the street; the
// map's own number and name with its backslash, shown as a blank), the next road also after
// "B104 > " (a direction) and the arrival message.
struct TurnByTurnRoadTexts {
  std::vector<std::string> current, next;
};

TurnByTurnRoadTexts LongestTurnByTurnRoadTexts(const std::string& arrival) {
  const std::vector<std::string> streets = {"GESCHWISTER-SCHOLL-STRA\xDF" "E", "WERNER-VON-SIEMENS-STRA\xDF" "E",
                                            "LUDWIG-VAN-BEETHOVEN-RING", "ENGELBERT-HUMPERDINCK-WEG",
                                            "HINTER DER GR\xDCNEN STRA\xDF" "E", "FELDWEG TROLLENHAGEN - NEVERIN",
                                            "DEMMINER STRA\xDF" "E"};
  // The widest of the default map's numbered roads with a name, by their number and name.
  const std::vector<std::pair<std::string, std::string>> numbered = {
      {"B104", "NEUBRANDENBURGER STRA\xDF" "E"}, {"K38", "NEUBRANDENBURGER STRA\xDF" "E"},
      {"L331", "TESCHENDORFER CHAUSSEE"},       {"L33", "QUASTENBERGER SIEDLUNG"},
      {"B104", "STAVENHAGENER STRA\xDF" "E"},    {"K35", "FRITSCHESHOFER STRA\xDF" "E"}};
  TurnByTurnRoadTexts texts;
  texts.next.push_back(arrival);
  for (const std::string& street : streets) {
    texts.current.push_back(ScreenTextOfMapName(street));
    texts.next.push_back(ScreenTextOfMapName(street));
    texts.next.push_back(ScreenTextOfMapName("B104 > " + street));
  }
  for (const auto& [number, name] : numbered) {
    for (const std::string& joined : {number + " / " + name, number + "\\" + name}) {
      texts.current.push_back(ScreenTextOfMapName(joined));
      texts.next.push_back(ScreenTextOfMapName(joined));
    }
  }
  return texts;
}

}  // namespace

// Numbers the English texts have and another language lacks are listed, so that whoever adds
// English texts sees which to translate.
TEST(SkinLanguagesTest, EveryLanguageHoldsTheNumbersOfTheEnglishTexts) {
  const std::map<int, std::string> english = LanguageTexts("gb");
  ASSERT_GT(english.size(), 400u);
  const std::vector<std::string> codes = LanguageCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), "de"), codes.end());
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    const std::map<int, std::string> texts = LanguageTexts(code);
    std::string missing, extra;
    for (const auto& [number, text] : english) {
      if (!texts.count(number)) missing += "\n  " + std::to_string(number) + " : \"" + text + "\";";
    }
    for (const auto& [number, text] : texts) {
      if (!english.count(number)) extra += " " + std::to_string(number);
    }
    EXPECT_TRUE(missing.empty()) << "res/" << code << "/VMTexts.skn lacks these texts of res/gb:" << missing;
    EXPECT_TRUE(extra.empty()) << "res/" << code << "/VMTexts.skn has numbers that res/gb lacks:" << extra;
  }
}

// A language's files are bytes in its own code page (the device shows them under that page). A
// file saved in UTF-8 or in another language's page holds bytes the page leaves unassigned, or
// other letters: every byte must be one of the page's characters, and the main menu's title reads
// as the language writes it.
TEST(SkinLanguagesTest, EveryLanguagesFilesAreWrittenInItsCodePage) {
  const std::map<std::string, std::u16string> mainMenu = {{"tr", u"Ana men\u00FC"},
                                                          {"pl", u"Menu g\u0142\u00F3wne"},
                                                          {"cz", u"Hlavn\u00ED menu"},
                                                          {"ru", u"\u0413\u043B\u0430\u0432\u043D\u043E\u0435 \u043C\u0435\u043D\u044E"},
                                                          {"gr", u"\u039A\u03CD\u03C1\u03B9\u03BF \u03BC\u03B5\u03BD\u03BF\u03CD"}};
  const std::string data = std::string(VELOMAR_SOURCE_DIR) + "/data";
  const std::pair<const char*, const char*> files[] = {
      {"skin", "VMTexts.skn"}, {"shell", "SHTexts.skn"}, {"introviewer", "IVTexts.skn"}};
  std::set<std::string> titled;
  for (std::uint32_t index = 1; index <= LanguageTable::kLastIndex; ++index) {
    const std::string code = LanguageTable::FolderCode(index).GetNarrow();
    const ce::WCHAR* high = ce::FindCodePageHighHalf(LanguageTable::CodePage(index));
    ASSERT_NE(high, nullptr) << code;
    auto decode = [high](const std::string& bytes) {
      std::u16string text;
      for (unsigned char byte : bytes) text += byte < 0x80 ? char16_t(byte) : char16_t(high[byte - 0x80]);
      return text;
    };
    for (const auto& [program, name] : files) {
      const fs::path path = fs::path(data) / program / "res" / code / name;
      if (!fs::exists(path)) continue;
      SCOPED_TRACE(path.string());
      const std::u16string text = decode(ReadLatin1File(path));
      for (std::size_t at = 0; at < text.size(); ++at) {
        const char16_t c = text[at];
        const bool unassigned = (c >= 0x80 && c < 0xA0) || (c >= 0xE000 && c < 0xF900);
        EXPECT_FALSE(unassigned) << "a byte the code page does not assign, character " << at;
      }
      const auto title = mainMenu.find(code);
      if (title == mainMenu.end() || std::string(program) != "skin") continue;
      EXPECT_NE(text.find(u"2630 : \"" + title->second + u"\";"), std::u16string::npos);
      titled.insert(code);
    }
  }
  EXPECT_EQ(titled.size(), mainMenu.size());
}

// The languages of another alphabet show no English word a driver reads: a text equal to the
// English one with Latin words in it was forgotten ("Sim" on the navigation menu, "Germany" as the
// address's country). Only what is no word of a language is left: names the program reads back
// (the keyboard, the view to show), the language list's own names, the serial ports and what is
// written in capitals everywhere ("GPS", "OK").
TEST(SkinLanguagesTest, TheGreekAndRussianTextsLeaveNoEnglishWordUntranslated) {
  const std::map<int, std::string> english = LanguageTexts("gb");
  const auto kept = [](int number) {
    return number == 999 || number == 7010 || (number >= 15601 && number <= 15617) ||
           (number >= 15910 && number <= 15917);
  };
  const std::regex word("[a-z]{2}");
  for (const std::string code : {"gr", "ru"}) {
    SCOPED_TRACE(code);
    std::string left;
    for (const auto& [number, text] : LanguageTexts(code)) {
      // A country's name ("01#Deutschland"), which each language spells in its own way.
      const bool country = number > 5000 && number < 5100 && text.find('#') != std::string::npos;
      const auto original = english.find(number);
      if (kept(number) || original == english.end() || (original->second != text && !country)) continue;
      if (std::regex_search(text, word)) left += "\n  " + std::to_string(number) + " : \"" + text + "\";";
    }
    EXPECT_TRUE(left.empty()) << "res/" << code << "/VMTexts.skn keeps these English texts:" << left;
  }
}

// The event descriptions the traffic list, the message view and the voice fill with the length of
// the message's stretch ("12 km ", always with its blank), or with nothing when the message has no
// length, as most have. Both ways, every language's text reads whole: no blank at its ends or
// doubled, none before a punctuation mark, no punctuation left at its start (a text built around
// the length, as "... in %s" or "%s ahead: ...", leaves its preposition or colon hanging).
TEST(SkinLanguagesTest, EveryTrafficEventDescriptionReadsWholeWithAndWithoutALength) {
  std::vector<int> descriptions;
  {
    std::istringstream in(ReadLatin1File(fs::path(kSkinLanguagesSources) / "tti" / "tti.te"));
    const std::string events((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex description(R"(<description>(\d+)</description>)");
    for (std::sregex_iterator at(events.begin(), events.end(), description), end; at != end; ++at) {
      descriptions.push_back(std::stoi((*at)[1]));
    }
  }
  ASSERT_GE(descriptions.size(), 19u);
  const auto faultOf = [](const std::string& text) -> std::string {
    if (text.empty()) return "empty";
    if (text.front() == ' ' || text.back() == ' ') return "a blank at an end";
    if (text.find("  ") != std::string::npos) return "a doubled blank";
    for (const char mark : {':', ',', '.', ';'}) {
      if (text.front() == mark || text.back() == mark) return std::string("a '") + mark + "' at an end";
      if (text.find(std::string(" ") + mark) != std::string::npos) return std::string("a blank before '") + mark + "'";
    }
    return "";
  };
  for (const std::string& code : LanguageCodes()) {
    const std::map<int, std::string> texts = LanguageTexts(code);
    for (const int number : descriptions) {
      const auto text = texts.find(number);
      ASSERT_NE(text, texts.end()) << code << " " << number;
      for (const char* length : {"", "12 km "}) {
        char out[256];
        FormatSkinText(out, sizeof out, text->second.c_str(), {length});
        const std::string shown = out;
        EXPECT_EQ(faultOf(shown), "") << "res/" << code << "/VMTexts.skn " << number << " shows \"" << shown << "\"";
        if (*length != '\0') {
          EXPECT_NE(shown.find("12 km"), std::string::npos) << code << " " << number << " shows \"" << shown << "\"";
        }
      }
    }
  }
}

// The zone lists read "index,name" texts; the index must be one of the built-in rules, and every
// rule has its text, in every language.
TEST(SkinLanguagesTest, TheZoneTextsNameExactlyTheZonesWithRules) {
  struct Range {
    int first, last;
  };
  const Range zoneRanges[] = {{15620, 15623}, {15630, 15637}, {15640, 15642}};
  std::set<int> presets;
  for (int index = -5; index < 100; ++index) {
    TimeZoneRule rule;
    rule.bias = 99999;
    rule.SetPreset(index);
    if (rule.bias != 99999) presets.insert(index);
  }
  ASSERT_EQ(presets.size(), 15u);
  for (const std::string& code : LanguageCodes()) {
    SCOPED_TRACE(code);
    const std::map<int, std::string> texts = LanguageTexts(code);
    std::set<int> named;
    for (const Range& range : zoneRanges) {
      for (int id = range.first; id <= range.last; ++id) {
        const auto text = texts.find(id);
        ASSERT_NE(text, texts.end()) << id;
        const std::size_t comma = text->second.find(',');
        ASSERT_NE(comma, std::string::npos) << text->second;
        const int index = std::stoi(text->second.substr(0, comma));
        EXPECT_TRUE(presets.count(index)) << id << " names zone " << index << ", which has no rule";
        EXPECT_TRUE(named.insert(index).second) << "zone " << index << " twice";
      }
    }
    EXPECT_EQ(named, presets);
    // The daylight modes of the time zone manager: by the rules, summer time, winter time.
    for (int mode = 0; mode < 3; ++mode) {
      const auto text = texts.find(15650 + mode);
      ASSERT_NE(text, texts.end());
      EXPECT_EQ(text->second.substr(0, 2), std::to_string(mode) + ",");
    }
  }
}

// ---- Texts in their elements.

// How a text lies in a box: on one line, or broken at blanks into lines no wider than the box.
struct TextInBox {
  int widest = 0;  // the widest line
  int lines = 0;
  bool fits = false;
};

struct SkinLanguageCase {
  SkinScreenSize size;
  std::string language;
};

class SkinLanguagesOnDevice : public ::testing::TestWithParam<SkinLanguageCase> {
 protected:
  void SetUp() override {
    ResetSkinFileSearch();
    std::string error;
    const std::string program = ce::MapDevicePath(u"\\Storage\\Velomar");
    ASSERT_TRUE(CopyDefaultSkin(program));
    session_ = std::make_unique<SkinFormSession>(GetParam().size.width, GetParam().size.height);
    ASSERT_TRUE(session_->LoadSkin("VMSkin.skn", "res\\" + GetParam().language + "\\", &error)) << error;
    manager_ = session_->Manager();
    frame_ = static_cast<SkinFrameImpl*>(manager_->GetMainFrame());
    surface_.reset(CreateDibSurface(100, 100, PixelFormats::kRgb565));
    renderer_ = CreateCombinedRenderer(surface_.get());
    renderer_->Begin();
  }

  void TearDown() override {
    if (renderer_) {
      renderer_->End();
      renderer_->Release();
    }
    session_.reset();
    ResetSkinFileSearch();
  }

  int WidthOf(SkinFont* font, const std::string& text) {
    int width = 0, height = 0;
    font->Measure(renderer_, 0, text.c_str(), width, height);
    return width;
  }

  // A text without word breaks is one line, centred or clipped in its height by the element: only
  // its width counts. Broken lines must fit the height together.
  TextInBox LayOut(SkinFont* font, const std::string& text, const SkinRect& box, bool wordBreak) {
    std::vector<std::string> lines;
    if (!wordBreak) {
      lines.push_back(text);
    } else {
      std::istringstream words(text);
      std::string word, line;
      while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && WidthOf(font, longer) > box.Width()) {
          lines.push_back(line);
          line = word;
        } else {
          line = longer;
        }
      }
      if (!line.empty()) lines.push_back(line);
    }
    TextInBox layout;
    layout.lines = static_cast<int>(lines.size());
    for (const std::string& line : lines) layout.widest = std::max(layout.widest, WidthOf(font, line));
    layout.fits = layout.widest <= box.Width() && (!wordBreak || layout.lines * font->GetHeight() <= box.Height());
    return layout;
  }

  // The lines of a text as the element's layout breaks it: a line wider than the box breaks after
  // the last break character that keeps it within the box (or after the first one when none
  // does), the break character stays on the line, and the next line loses its leading blanks.
  std::vector<std::string> BreakLines(SkinFont* font, std::string text, int width, const std::string& breaks,
                                      int maxLines) {
    std::vector<std::string> lines;
    while (!breaks.empty() && WidthOf(font, text) > width && (maxLines == 0 || int(lines.size()) + 1 < maxLines)) {
      std::size_t cut = std::string::npos;
      for (std::size_t at = 0; at + 1 < text.size(); ++at) {
        if (breaks.find(text[at]) == std::string::npos) continue;
        if (cut == std::string::npos || WidthOf(font, text.substr(0, at + 1)) <= width) cut = at;
        if (WidthOf(font, text.substr(0, at + 1)) > width) break;
      }
      if (cut == std::string::npos) break;
      lines.push_back(text.substr(0, cut + 1));
      text = text.substr(text.find_first_not_of(' ', cut + 1) == std::string::npos ? text.size()
                                                                                   : text.find_first_not_of(' ', cut + 1));
    }
    if (!text.empty()) lines.push_back(text);
    return lines;
  }

  static std::string Describe(const TextInBox& layout, const SkinRect& box) {
    return std::to_string(layout.lines) + " line(s), the widest " + std::to_string(layout.widest) + " in a box of " +
           std::to_string(box.Width()) + " x " + std::to_string(box.Height());
  }

  ce::TestDeviceRoot device_;
  std::unique_ptr<SkinFormSession> session_;
  SkinManager* manager_ = nullptr;
  SkinFrameImpl* frame_ = nullptr;
  SurfacePtr surface_;
  Renderer* renderer_ = nullptr;
};

// Every text fits its element. Where the English text itself overflows (the layout's fault, listed
// for whoever mends the layout), the language's text takes no more room than the English one.
TEST_P(SkinLanguagesOnDevice, EveryTextOfEveryFormFitsItsElement) {
  const std::map<int, std::string> english = LanguageTexts("gb");
  const bool isEnglish = GetParam().language == "gb";
  int checked = 0;
  std::string englishOverflows;
  for (const std::string& name : SkinFormNames()) {
    auto* form = static_cast<SkinFormNode*>(frame_->FindFormNode(name.c_str()));
    ASSERT_NE(form, nullptr) << name;
    for (const auto& element : form->GetElementNodes()) {
      // The element's text, or the texts of its states (N-state buttons).
      for (const std::string property : {"textid", "textid1", "textid2", "textid3", "textid4", "textid5",
                                         "textid6"}) {
        const std::string id = element->GetProperty(property.c_str());
        // An element the layout leaves no room (at most a pixel) shows nothing of its text.
        if (id.empty() || !element->hasRect || element->rect.Width() <= 1 || element->rect.Height() <= 1) continue;
        const int number = std::stoi(id);
        const char* text = manager_->GetText(number);
        if (!text || !*text) continue;
        SkinFont* font = manager_->GetFont(element->font < 0 ? 0 : element->font);
        ASSERT_NE(font, nullptr) << name << " " << element->name;
        const SkinRect box = element->hasTextRect ? element->textRect : element->rect;
        const bool wordBreak = std::string(element->GetProperty("wordbreak")) == "yes";
        const std::string where = name + " " + element->name + " text " + id;
        ++checked;
        const TextInBox layout = LayOut(font, text, box, wordBreak);
        const auto original = english.find(number);
        const TextInBox reference =
            original == english.end() ? TextInBox{} : LayOut(font, original->second, box, wordBreak);
        if (!reference.fits) englishOverflows += "\n  " + where + ": " + Describe(reference, box);
        if (layout.fits || isEnglish) continue;
        if (reference.fits) {
          ADD_FAILURE() << where << " \"" << text << "\": " << Describe(layout, box);
        } else {
          EXPECT_TRUE(layout.widest <= std::max(reference.widest, box.Width()) && layout.lines <= reference.lines)
              << where << " \"" << text << "\" takes more room than the English text, which already overflows: "
              << Describe(layout, box) << " against " << Describe(reference, box);
        }
      }
    }
  }
  EXPECT_GT(checked, 50);
  if (isEnglish && !englishOverflows.empty()) {
    std::cout << "English texts wider than their elements (" << GetParam().size.width << "x" << GetParam().size.height
              << "):" << englishOverflows << std::endl;
  }
}

// The skin in the fonts of the language's code page, as the device shows it (the Cyrillic and
// Greek letters have glyphs of their own widths).
class SkinLanguagesInTheirFonts : public SkinLanguagesOnDevice {
 protected:
  void SetUp() override {
    for (std::uint32_t index = 1; index <= LanguageTable::kLastIndex; ++index) {
      if (LanguageTable::FolderCode(index).GetNarrow() == GetParam().language) ce::SetACP(LanguageTable::CodePage(index));
    }
    SkinLanguagesOnDevice::SetUp();
  }
  void TearDown() override {
    SkinLanguagesOnDevice::TearDown();
    ce::SetACP(kLatinCodePage);
  }
  static constexpr unsigned kLatinCodePage = 1252;

  struct Labels {
    const char* formPart;  // every form whose name holds this
    std::set<int> texts;   // empty: every text of the form
  };
  // Fails for each of the labels that its element does not show whole; gives the number checked.
  int CheckLabelsWhole(const Labels& wanted) {
    int checked = 0;
    for (const std::string& name : SkinFormNames()) {
      if (name.find(wanted.formPart) == std::string::npos) continue;
      auto* form = static_cast<SkinFormNode*>(frame_->FindFormNode(name.c_str()));
      if (form == nullptr) {
        ADD_FAILURE() << name;
        continue;
      }
      for (const auto& element : form->GetElementNodes()) {
        // The element's text, or the texts of its states (N-state buttons).
        for (const char* property : {"textid", "textid1", "textid2", "textid3", "textid4"}) {
          const std::string id = element->GetProperty(property);
          if (id.empty() || !element->hasRect) continue;
          const int number = std::stoi(id);
          if (!wanted.texts.empty() && wanted.texts.count(number) == 0) continue;
          const char* text = manager_->GetText(number);
          if (!text || !*text) continue;
          SkinFont* font = manager_->GetFont(element->font < 0 ? 0 : element->font);
          if (font == nullptr) {
            ADD_FAILURE() << name << " " << element->name << ": no font";
            continue;
          }
          const SkinRect box = element->hasTextRect ? element->textRect : element->rect;
          const TextInBox layout = LayOut(font, text, box, std::string(element->GetProperty("wordbreak")) == "yes");
          ++checked;
          EXPECT_TRUE(layout.fits) << name << " " << element->name << " text " << id << " \"" << text
                                   << "\": " << Describe(layout, box);
        }
      }
    }
    return checked;
  }
};

// The labels a user must read to go on show whole in every language, whatever the English text
// does: the keyboards' Cancel and OK.
TEST_P(SkinLanguagesInTheirFonts, TheKeyboardsCancelAndOkShowTheirLabelsWhole) {
  EXPECT_GT(CheckLabelsWhole({"Keyboard", {2620, 2621}}), 10);
}

// The navigation menu's six narrow buttons (turn-by-turn, overview, guidance menu, GPS,
// simulation, and the route update with its off-route state) show every label whole.
TEST_P(SkinLanguagesInTheirFonts, TheNavigationMenusButtonsShowTheirLabelsWhole) {
  EXPECT_EQ(CheckLabelsWhole({"NavigationMenu", {}}), 7);
}

// The map menus' tabs (view, destination, route, settings; one word each), the go-to view's
// buttons and the zoom buttons of the menus over the map show their labels whole in every
// language (a narrow screen's zoom buttons break "Zoom in" into two lines).
TEST_P(SkinLanguagesInTheirFonts, TheMapMenusTabsAndGoToButtonsShowTheirLabelsWhole) {
  const struct {
    Labels labels;
    int elements;  // at least
  } cases[] = {{{"MapMenu", {17012, 17003, 17014, 17015}}, 6 * 4},
               {{"GotoView", {17002, 17003, 17004, 17005, 2658, 17038}}, 6},
               {{"Map", {2655, 2656}}, 4 * 2}};
  for (const auto& c : cases) EXPECT_GE(CheckLabelsWhole(c.labels), c.elements) << c.labels.formPart;
}

// The entries that the choice screens read from the texts fit their lists' rows.
TEST_P(SkinLanguagesOnDevice, TheChoicesOfTheLanguageKeyboardAndZoneListsFitTheirRows) {
  struct List {
    const char* form;
    const char* element;
    std::vector<std::pair<int, int>> ranges;
  };
  const List lists[] = {
      {"SelectLanguage", "LanguageTextListBox", {{15601, 15617}}},
      {"SelectKeyboard", "KeyboardList", {{20460, 20461}}},
      {"SelectTimeZone", "TimeZoneList", {{15620, 15623}, {15630, 15637}, {15640, 15642}}},
      {"SelectTimeZoneAndDayLight", "TimeZoneDlList", {{15620, 15623}, {15630, 15637}, {15640, 15642}}},
      {"DayLightPopup", "DayLightEntries", {{15650, 15652}}},
  };
  for (const List& list : lists) {
    auto* form = static_cast<SkinFormNode*>(frame_->FindFormNode(list.form));
    ASSERT_NE(form, nullptr) << list.form;
    const SkinNode* node = nullptr;
    for (const auto& element : form->GetElementNodes()) {
      if (std::string(element->name) == list.element) node = element.get();
    }
    ASSERT_NE(node, nullptr) << list.element;
    SkinFont* font = manager_->GetFont(node->font < 0 ? 0 : node->font);
    ASSERT_NE(font, nullptr);
    // A row is the list's width less its border on both sides.
    const int border = std::atoi(node->GetProperty("border"));
    const int row = node->rect.Width() - 2 * border;
    for (const auto& [first, last] : list.ranges) {
      for (int id = first; id <= last; ++id) {
        const char* text = manager_->GetText(id);
        ASSERT_NE(text, nullptr) << id;
        const char* comma = std::strchr(text, ',');
        ASSERT_NE(comma, nullptr) << text;
        EXPECT_LE(WidthOf(font, comma + 1), row) << list.element << " text " << id << " \"" << comma + 1 << "\"";
      }
    }
  }
}

// The road boxes of the turn-by-turn screen and the road strip at the bottom of the map: what a
// driver must read there is shown whole, the arrival message and the long names of the default
// map's streets with and without their road number, in the language's code page (the Cyrillic and
// Greek pages spell the sharp s "SS"), broken into lines as the element breaks them (after a break
// character, which stays on the first line). The map's strip shows the next road when there is
// one, else the current road, so it takes the next road's texts.
TEST_P(SkinLanguagesInTheirFonts, TheRoadBoxesShowTheArrivalMessageAndLongStreetNamesWhole) {
  const char* arrival = manager_->GetText(20100);
  ASSERT_TRUE(arrival && *arrival);
  const TurnByTurnRoadTexts texts = LongestTurnByTurnRoadTexts(arrival);
  struct Box {
    const char* form;
    const char* element;
    const std::vector<std::string>& texts;
  };
  const Box boxes[] = {{"TurnByTurnArea", "CurrentRoad", texts.current},
                       {"TurnByTurnArea", "NextRoad", texts.next},
                       {"MapViewArea", "RoadText", texts.next}};
  for (const Box& box : boxes) {
    auto* form = static_cast<SkinFormNode*>(frame_->FindFormNode(box.form));
    ASSERT_NE(form, nullptr) << box.form;
    const SkinNode* node = nullptr;
    for (const auto& element : form->GetElementNodes()) {
      if (std::string(element->name) == box.element) node = element.get();
    }
    ASSERT_NE(node, nullptr) << box.element;
    SkinFont* font = manager_->GetFont(node->font < 0 ? 0 : node->font);
    ASSERT_NE(font, nullptr);
    const SkinRect rect = node->hasTextRect ? node->textRect : node->rect;
    const std::string wordBreak = node->GetProperty("wordbreak");
    const std::string breakChars = node->GetProperty("wordbreakchars");
    const std::string breaks = wordBreak != "yes" ? "" : breakChars.empty() ? " " : breakChars;
    const int maxLines = std::atoi(node->GetProperty("maxnumoftextlines"));
    for (const std::string& text : box.texts) {
      const std::vector<std::string> lines = BreakLines(font, text, rect.Width(), breaks, maxLines);
      int widest = 0;
      for (const std::string& line : lines) widest = std::max(widest, WidthOf(font, line));
      const int height = static_cast<int>(lines.size()) * font->GetHeight();
      EXPECT_TRUE(widest <= rect.Width() && height <= rect.Height())
          << box.form << " " << box.element << " \"" << text << "\": " << lines.size() << " line(s) of "
          << font->GetHeight() << " pixels, the widest " << widest << ", in a box of " << rect.Width() << " x "
          << rect.Height();
    }
  }
}

// The same texts on the turn-by-turn screen as the skin draws it, laid out by the road boxes
// themselves: each shows whole inside its box and covers no other text of the screen.
TEST_P(SkinLanguagesInTheirFonts, TheTurnByTurnScreenDrawsItsLongestRoadTextsWhole) {
  std::string error;
  // The program's own element classes (the progress box, the traffic warning) are not made here;
  // the form is shown without them.
  session_->ShowForm({"TurnByTurnArea", 102}, &error);
  SkinElement* screen = manager_->FindNodeElement("TurnByTurnArea");
  ASSERT_NE(screen, nullptr) << error;
  const char* arrival = manager_->GetText(20100);
  ASSERT_TRUE(arrival && *arrival);
  const TurnByTurnRoadTexts texts = LongestTurnByTurnRoadTexts(arrival);
  const std::pair<int, const std::vector<std::string>*> boxes[] = {{49, &texts.current}, {50, &texts.next}};
  for (const auto& [id, shown] : boxes) {
    SkinElement* box = manager_->FindElementInForm("TurnByTurnArea", id);
    ASSERT_TRUE(box != nullptr && box->GetName() != nullptr) << id;
    box->SetVisible(true, true, false);
    int placed = 0;
    for (const std::string& text : *shown) {
      box->SetText(text.c_str(), false);
      TextPlacement placement;
      placed += PlaceElementText(*box, placement) ? 1 : 0;
      for (const std::string& problem : TextFitProblems(*screen)) {
        if (problem.find(std::string(" ") + box->GetName() + " ") != std::string::npos) ADD_FAILURE() << problem;
      }
    }
    EXPECT_EQ(placed, static_cast<int>(shown->size())) << id;
    box->SetText("", false);
  }
}

// The map's road strip (element 56) as the skin draws it, with the same texts as the turn-by-turn
// screen's next road: each shows whole inside the strip, and its lines cover no other element over
// the map (the road marks beside it, the scale, the time and distance boxes, the buttons) nor any
// other text. The map itself lies beneath all of them, and the map menus (and the menu of an item
// tapped on the map) open over it with the guidance boxes hidden: they are hidden here.
TEST_P(SkinLanguagesInTheirFonts, TheMapsRoadStripDrawsItsLongestTextsWholeBesideTheOtherElements) {
  std::string error;
  // The program's own element classes (the map, the scale, the progress box) are not made here;
  // the form is shown without them, and their places come from the form's description.
  session_->ShowForm({"MapViewArea", 102}, &error);
  SkinElement* screen = manager_->FindNodeElement("MapViewArea");
  ASSERT_NE(screen, nullptr) << error;
  auto* form = static_cast<SkinFormNode*>(frame_->FindFormNode("MapViewArea"));
  ASSERT_NE(form, nullptr);
  const SkinNode* strip = nullptr;
  std::vector<const SkinNode*> neighbours;
  for (const auto& element : form->GetElementNodes()) {
    const std::string name = element->name;
    if (name == "RoadText") strip = element.get();
    const bool menu = name.rfind("MapMenu", 0) == 0 || name == "DynamicMapItemSelectionMenu";
    if (menu) {
      if (SkinElement* shown = manager_->FindNodeElement(element->GetProperty("form"))) shown->SetVisible(false, true, false);
    }
    if (name != "RoadText" && name != "MapView" && !menu && element->hasRect) neighbours.push_back(element.get());
  }
  ASSERT_NE(strip, nullptr);
  EXPECT_GT(neighbours.size(), 10u);
  const char* arrival = manager_->GetText(20100);
  ASSERT_TRUE(arrival && *arrival);
  const TurnByTurnRoadTexts texts = LongestTurnByTurnRoadTexts(arrival);
  SkinElement* box = manager_->FindElementInForm("MapViewArea", 56);
  ASSERT_TRUE(box != nullptr && box->GetName() != nullptr);
  box->SetVisible(true, true, false);
  // The form's descriptions place the elements in the form; the strip's own place gives the shift
  // to the screen.
  const SkinRect stripOnScreen = box->RectToScreen(box->GetLocalRect());
  const int dx = stripOnScreen.x1 - strip->rect.x1, dy = stripOnScreen.y1 - strip->rect.y1;
  int placed = 0;
  for (const std::string& text : texts.next) {
    box->SetText(text.c_str(), false);
    TextPlacement placement;
    if (!PlaceElementText(*box, placement)) continue;
    ++placed;
    EXPECT_TRUE(placement.fits) << "\"" << text << "\" covers " << placement.ink << " beyond the strip "
                                << stripOnScreen;
    for (const SkinNode* neighbour : neighbours) {
      EXPECT_FALSE(placement.ink.Overlaps(neighbour->rect.Shifted(dx, dy)))
          << "\"" << text << "\" covers " << placement.ink << ", over " << neighbour->name << " "
          << neighbour->rect.Shifted(dx, dy);
    }
    for (const std::string& problem : TextFitProblems(*screen)) {
      if (problem.find(" RoadText ") != std::string::npos) ADD_FAILURE() << problem;
    }
  }
  EXPECT_EQ(placed, static_cast<int>(texts.next.size()));
  box->SetText("", false);
}

std::vector<SkinLanguageCase> SkinLanguageCases() {
  std::vector<SkinLanguageCase> cases;
  for (const SkinScreenSize& size : DefaultSkinSizes()) {
    for (const std::string& code : LanguageCodes()) cases.push_back({size, code});
  }
  return cases;
}

std::string SkinLanguageCaseName(const ::testing::TestParamInfo<SkinLanguageCase>& info) {
  return std::to_string(info.param.size.width) + "x" + std::to_string(info.param.size.height) + "_" +
         info.param.language;
}

INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, SkinLanguagesOnDevice, ::testing::ValuesIn(SkinLanguageCases()),
                         SkinLanguageCaseName);
INSTANTIATE_TEST_SUITE_P(SizesAndLanguages, SkinLanguagesInTheirFonts, ::testing::ValuesIn(SkinLanguageCases()),
                         SkinLanguageCaseName);
