// The device's own keys type on the screen keyboards, in the headless program at 480 x 272 on the
// default image and the compiled Neubrandenburg map: characters typed (as a window's keyboard types
// them) go into the text of the address, the POI name and the save-name keyboards, the backspace
// key deletes the last one and the enter key confirms as the keyboard's OK does. Keys tapped on
// the screen and typed ones mix. A name typed on the save-name keyboard is stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/KeyboardKeys.h"
#include "support/TownImage.h"

namespace {

namespace fs = std::filesystem;

class KeyboardTypingEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("keyboard-typing"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(image_->Ready()); }

  // Runs `steps` (readings go to the file "@READINGS@" names); the readings, in order, and last
  // whether the store of favourites holds `favourite` when the program has ended.
  static std::vector<std::string> Run(const std::string& name, const std::string& steps,
                                      const std::string& favourite = "") {
    std::vector<std::string> readings;
    const auto script = [&](const fs::path& root) {
      std::string body = steps;
      const std::string file = (root / "readings.txt").string();
      for (std::size_t at; (at = body.find("@READINGS@")) != std::string::npos;) body.replace(at, 10, file);
      return "wait 1\nwait 2000\nidle\n" + body + "quit\n";
    };
    const auto keep = [&](const fs::path& root) {
      readings = FileLines(root / "readings.txt");
      if (favourite.empty()) return;
      const std::string store = FileText(root / "Storage" / "Settings" / "Navigation" / "VM.cdb");
      readings.push_back(store.find(favourite) != std::string::npos ? "stored" : "not stored");
    };
    const ImageRun run = RunOnImageCopy(image_->Path(), name, script, {"480x272", "vtype", 240}, keep);
    EXPECT_EQ(run.code, 0) << run.errors;
    ExpectNoSanitizerReports(run.errors);
    return readings;
  }

  static inline TownImage* image_ = nullptr;
};

std::string TypingTap(int x, int y, int wait = 1500) {
  return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait " + std::to_string(wait) + "\nidle\n";
}

std::string TypingLetters(const char* letters) {
  std::string taps;
  for (const char* c = letters; *c; ++c) {
    int x = 0, y = 0;
    if (AddressLetterKey(*c, x, y)) taps += TypingTap(x, y, 800);
  }
  return taps;
}

std::string TypingType(const std::string& text) { return "type \"" + text + "\"\nwait 1500\nidle\n"; }
std::string TypingKey(const std::string& name, int wait = 1500) {
  return "key " + name + "\nwait " + std::to_string(wait) + "\nidle\n";
}

TEST_F(KeyboardTypingEndToEndTest, TheAddressKeyboardsTypeDeleteAndConfirm) {
  const std::string readCity = "elements @READINGS@ VLMAssistedCountryKeyboard 920\n";
  const std::string readStreet = "elements @READINGS@ VLMAssistedKeyboard 905 920\n";
  // The city: typed, one letter deleted, one tapped on the screen ("R"), one typed again; enter
  // takes the first match as OK does, and the street keyboard asks for the street.
  const std::string steps = TypingTap(120, 244, 800) + TypingTap(122, 114, 800) + TypingTap(290, 87) + TypingType("Neubr") + readCity +
                            TypingKey("back") + readCity + TypingTap(168, 90) + TypingType("a") + readCity + TypingKey("enter", 2500) +
                            readStreet + TypingType("kath") + readStreet;
  const std::vector<std::string> readings = Run("address", steps);
  ASSERT_EQ(readings.size(), 5u);
  EXPECT_EQ(readings[0], "form=VLMAssistedCountryKeyboard 920=\"Neubr\"");
  EXPECT_EQ(readings[1], "form=VLMAssistedCountryKeyboard 920=\"Neub\"");
  EXPECT_EQ(readings[2], "form=VLMAssistedCountryKeyboard 920=\"NeubRa\"");
  EXPECT_EQ(readings[3], "form=VLMAssistedKeyboard 905=\"Street\" 920=\"\"");
  EXPECT_EQ(readings[4], "form=VLMAssistedKeyboard 905=- 920=\"kath\"");
}

TEST_F(KeyboardTypingEndToEndTest, ThePoiNameKeyboardTypesAndConfirms) {
  const std::string steps = TypingTap(120, 244, 800) + TypingTap(397, 114, 800) + TypingTap(122, 114) + TypingTap(250, 89) + TypingType("Post") +
                            "elements @READINGS@ VLMContInputKeyboard 920\n" + TypingKey("enter") +
                            "elements @READINGS@ POINameDestinationArea 615\n";
  const std::vector<std::string> readings = Run("poi-name", steps);
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0], "form=VLMContInputKeyboard 920=\"Post\"");
  EXPECT_EQ(readings[1], "form=POINameDestinationArea 615=\"Post\"");
}

TEST_F(KeyboardTypingEndToEndTest, TheSaveNameKeyboardTypesDeletesAndStores) {
  // An address confirmed by taps (Neubrandenburg, Katharinenstrasse 1), then its Save.
  const std::string taps = TypingTap(120, 244, 800) + TypingTap(122, 114, 800) + TypingTap(290, 87) +
                           TypingLetters("NEUBRANDENBURG") + TypingTap(56, 54) + TypingLetters("KATH") +
                           TypingTap(56, 54) + TypingTap(24, 90, 800) + TypingTap(336, 54, 3000);
  const std::string read = "elements @READINGS@ VLMKeyboard 920\n";
  const std::string steps = taps + TypingTap(242, 141) + TypingType("Work2") + TypingKey("back") + read +
                            TypingKey("enter", 2000);
  const std::vector<std::string> readings = Run("save-name", steps, "Work");
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0], "form=VLMKeyboard 920=\"Work\"");
  EXPECT_EQ(readings[1], "stored");
}

// What a name holds besides letters: a street typed at once with its dashes and its sharp s (the
// keys of the screen type them, and so does the computer's keyboard) finds the street, and its
// count and keys are those of the whole name, not of a search that answered while the next letter
// was already being looked up; a letter that leads nowhere, typed once the search has answered, is
// refused as its disabled key is; a favourite's name keeps its blank, and the stored list's Delete
// asks about that favourite, with its coordinates.
TEST_F(KeyboardTypingEndToEndTest, DashesBlanksAndTheSharpSAreTypedAndDisabledLettersRefused) {
  const std::string readStreet = "elements @READINGS@ VLMAssistedKeyboard 920 906 945\n";
  const std::string street = TypingTap(120, 244, 800) + TypingTap(122, 114, 800) + TypingTap(290, 87) +
                             TypingLetters("NEUBRANDENBURG") + TypingTap(56, 54) +
                             TypingType("salvador-allende-stra\u00dfe") + readStreet + TypingType("q") + readStreet;
  const std::vector<std::string> streetReadings = Run("street-signs", street);
  ASSERT_EQ(streetReadings.size(), 2u);
  EXPECT_EQ(streetReadings[0],
            "form=VLMAssistedKeyboard 920=\"salvador-allende-stra\xDF" "e\" 906=\"1 match\" 945=\"Salvador-Allende-Stra\xDF"
            "e\"");
  EXPECT_EQ(streetReadings[1], streetReadings[0]) << "the q key is disabled";

  const std::string taps = TypingTap(120, 244, 800) + TypingTap(122, 114, 800) + TypingTap(290, 87) +
                           TypingLetters("NEUBRANDENBURG") + TypingTap(56, 54) + TypingLetters("KATH") +
                           TypingTap(56, 54) + TypingTap(24, 90, 800) + TypingTap(336, 54, 3000);
  // Back to the house number, its Cancel to the address form, its stored destinations, and the
  // Delete of their menu.
  const std::string toDelete = TypingTap(298, 191) + TypingTap(395, 17) + TypingTap(298, 26) + TypingTap(298, 191);
  const std::vector<std::string> nameReadings =
      Run("save-name-blank", taps + TypingTap(242, 141) + TypingType("Fasan Zwoelf") +
                                 "elements @READINGS@ VLMKeyboard 920\n" + TypingKey("enter", 2000) + toDelete +
                                 "elements @READINGS@ DestinationDeleteArea 67 3 5\n",
          "Fasan Zwoelf");
  ASSERT_EQ(nameReadings.size(), 3u);
  EXPECT_EQ(nameReadings[0], "form=VLMKeyboard 920=\"Fasan Zwoelf\"");
  // Katharinenstrasse 1 in Neubrandenburg, in degrees.
  EXPECT_EQ(nameReadings[1].rfind("form=DestinationDeleteArea 67=\"Fasan Zwoelf\" 3=\"53.55", 0), 0u) << nameReadings[1];
  EXPECT_NE(nameReadings[1].find(" 5=\"13.26"), std::string::npos) << nameReadings[1];
  EXPECT_EQ(nameReadings[2], "stored");
}

}  // namespace
