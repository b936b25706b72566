// The assisted address input in the headless program at 480 x 272 on the default image (whose
// factory settings choose it) and the compiled Neubrandenburg map, driven by taps alone: the
// destination button, "Address", the city field, N E U B R A N D E N B U R G (a picture after every
// letter), the Neubrandenburg match, G R E I F, the Greifstrasse match, the digits 1 2, the house
// number's match, and the next step, which ends on the progress form waiting for the position
// (the image's position equipment has no receiver). The written tour plan ends at the address. The
// pictures named below are compared with the reviewed ones in programs/navigator/tests/data; all
// are kept in the build folder (assisted-input-e2e/). With the phone keyboard chosen in the settings the
// city field opens the assisted country form of the phone keyboard, and the city is typed by
// multi-tap, each letter's presses followed by the wait for the key's time-out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/SettingsStore.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

// The centre of a letter's key in a block of three rows of keys at 480 x 272.
bool KeyInRows(const char* const (&rows)[3], char letter, int& x, int& y) {
  static const int kRowY[] = {90, 126, 162};
  for (int row = 0; row < 3; ++row) {
    if (const char* at = std::strchr(rows[row], letter)) {
      x = 24 + 48 * static_cast<int>(at - rows[row]);
      y = kRowY[row];
      return true;
    }
  }
  return false;
}

// The letter keys' centres of the keyboard at 480 x 272, three rows of a German keyboard.
bool AssistedKeyAt(char letter, int& x, int& y) {
  static const char* const kRows[] = {"QWERTZUIOP", "ASDFGHJKL", "YXCVBNM"};
  return KeyInRows(kRows, letter, x, y);
}

TEST(AssistedInputHeadlessTest, AnAddressIsTypedByTapsAndItsRouteWaitsForTheFix) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path root = fs::temp_directory_path() / ("velomar-assisted-e2e-" + std::to_string(getpid()));
  fs::remove_all(root);
  ASSERT_TRUE(MakeDefaultDeviceImage(root, map.bytes)) << "the skin generator failed";

  std::ostringstream script;
  std::vector<std::string> shots;
  auto step = [&](int x, int y, int wait, const std::string& shot) {
    script << "tap " << x << " " << y << "\nwait " << wait << "\nidle\n";
    if (!shot.empty()) {
      script << "shot " << (root / shot).string() << "\n";
      shots.push_back(shot);
    }
  };
  auto type = [&](const std::string& text, const std::string& prefix) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      int x = 0, y = 0;
      ASSERT_TRUE(AssistedKeyAt(text[i], x, y)) << text[i];
      step(x, y, 1500, prefix + std::to_string(i + 1) + "-" + text[i] + ".png");
    }
  };
  script << "wait 1\nwait 2000\nidle\n";
  step(120, 244, 800, "");   // the destination button: the country screen
  step(122, 114, 800, "");   // "Address": the free input
  step(290, 87, 1500, "assisted-city-keyboard-480x272.png");
  type("NEUBRANDENBURG", "assisted-city-");
  step(48, 54, 1500, "assisted-street-keyboard-480x272.png");   // the first city match
  type("GREIF", "assisted-street-");
  step(56, 54, 1500, "");    // the first street match
  step(120, 198, 800, "");   // the digits' block
  step(24, 90, 800, "");
  step(72, 90, 800, "assisted-number-12-480x272.png");
  step(336, 54, 3000, "assisted-destination-480x272.png");   // the house number's match
  step(418, 191, 5000, "assisted-progress-480x272.png");     // the next step
  script << "quit\n";
  const fs::path scriptFile = root / "run.script";
  std::ofstream(scriptFile) << script.str();

  const fs::path errors = root / "errors.txt";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", scriptFile.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vassist", "480x272")},
                              300, errors);
  const std::string errorText = FileText(errors);
  EXPECT_EQ(code, 0) << errorText;
  EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;

  // The pictures after single letters are kept, not compared: which of several places of equal
  // rank fill the match buttons, and whether the buttons show the last prefix's matches yet,
  // depends on when the engine's answers come.
  const std::set<std::string> reviewed = {"assisted-city-keyboard-480x272.png", "assisted-number-12-480x272.png",
                                          "assisted-destination-480x272.png", "assisted-progress-480x272.png"};
  const fs::path kept = BesideTestProgram("assisted-input-e2e");
  fs::create_directories(kept);
  for (const std::string& shot : shots) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(fs::exists(root / shot));
    fs::copy_file(root / shot, kept / shot, fs::copy_options::overwrite_existing);
    if (reviewed.count(shot) != 0) {
      EXPECT_EQ(CheckShotAgainstGolden(root / shot, shot, ShotTolerance{}), "");
    }
  }
  // The route's calculation waits for a fix; the plan it was started with ends at the address.
  std::ifstream planFile(root / "Storage" / "Settings" / "Navigation" / "tourplan.xml");
  const std::string plan((std::istreambuf_iterator<char>(planFile)), {});
  EXPECT_NE(plan.find("<Street value=\"Greifstra&#xdf;e\"/>"), std::string::npos) << plan;
  EXPECT_NE(plan.find("<Hnr value=\"12\"/>"), std::string::npos) << plan;
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// The small letters' block at 480 x 272 (Latin-1): the three rows of letters, the dash and the
// blank in the fourth.
bool AssistedSmallKeyAt(char letter, int& x, int& y) {
  static const char* const kRows[] = {"qwertzuiop", "asdfghjkl\xFC", "yxcvbnm\xE4\xF6\xDF"};
  if (letter == '-' || letter == ' ') {
    x = letter == '-' ? 360 : 264;
    y = 198;
    return true;
  }
  return KeyInRows(kRows, letter, x, y);
}

// A street whose name holds a dash and a sharp s, typed as it is written: the dash and the sharp s
// keys lead on where the map's name goes on (its index spells them as a blank and as SS), and the
// match offered is the street.
TEST(AssistedInputHeadlessTest, TheDashAndTheSharpSKeysTypeAStreetAsItIsWritten) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path root = fs::temp_directory_path() / ("velomar-assisted-dash-e2e-" + std::to_string(getpid()));
  fs::remove_all(root);
  ASSERT_TRUE(MakeDefaultDeviceImage(root, map.bytes)) << "the skin generator failed";

  const fs::path readings = root / "readings.txt";
  std::ostringstream script;
  auto step = [&](int x, int y, int wait) { script << "tap " << x << " " << y << "\nwait " << wait << "\nidle\n"; };
  script << "wait 1\nwait 2000\nidle\n";
  step(120, 244, 800);  // the destination button
  step(122, 114, 800);  // "Address"
  step(290, 87, 1500);  // the city field
  for (const char c : std::string("NEUBRANDENBURG")) {
    int x = 0, y = 0;
    ASSERT_TRUE(AssistedKeyAt(c, x, y)) << c;
    step(x, y, 1500);
  }
  step(48, 54, 1500);  // the Neubrandenburg match: the street keyboard
  // The capital, then the small letters the keyboard switches to.
  step(24, 126, 1500);
  const std::string rest = "dolph-kolping-stra\xDF" "e";
  for (std::size_t i = 0; i < rest.size(); ++i) {
    int x = 0, y = 0;
    ASSERT_TRUE(AssistedSmallKeyAt(rest[i], x, y)) << rest[i];
    step(x, y, 1500);
    // What the field shows after the dash and after the sharp s.
    if (i == 5 || i == 18) {
      script << "elements " << readings.string() << " VLMAssistedKeyboard 920\n";
    }
  }
  script << "elements " << readings.string() << " VLMAssistedKeyboard 920 945\n";
  script << "shot " << (root / "assisted-dash-sharp-s.png").string() << "\nquit\n";
  const fs::path scriptFile = root / "run.script";
  std::ofstream(scriptFile) << script.str();

  const fs::path errors = root / "errors.txt";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", scriptFile.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vassistds", "480x272")},
                              300, errors);
  const std::string errorText = FileText(errors);
  EXPECT_EQ(code, 0) << errorText;
  EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
  const fs::path kept = BesideTestProgram("assisted-input-e2e");
  fs::create_directories(kept);
  if (fs::exists(root / "assisted-dash-sharp-s.png")) {
    fs::copy_file(root / "assisted-dash-sharp-s.png", kept / "assisted-dash-sharp-s.png",
                  fs::copy_options::overwrite_existing);
  }
  const std::vector<std::string> lines = FileLines(readings);
  ASSERT_EQ(lines.size(), 3u) << FileText(readings);
  EXPECT_EQ(lines[0], "form=VLMAssistedKeyboard 920=\"Adolph-\"");
  EXPECT_EQ(lines[1], "form=VLMAssistedKeyboard 920=\"Adolph-kolping-stra\xDF\"");
  EXPECT_EQ(lines[2], "form=VLMAssistedKeyboard 920=\"Adolph-kolping-stra\xDF" "e\" 945=\"Adolph-Kolping-Stra\xDF" "e\"");
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

// The phone keyboard's keys at 480 x 272: their letters and centres.
struct AssistedPhoneKey {
  const char* letters;
  int x, y;
};
constexpr AssistedPhoneKey kAssistedPhoneKeys[] = {{"ABC", 72, 90},   {"DEF", 120, 90},  {"GHI", 24, 126},
                                                   {"JKL", 72, 126},  {"MNO", 120, 126}, {"PQRS", 24, 162},
                                                   {"TUV", 72, 162},  {"WXYZ", 120, 162}};

TEST(AssistedInputHeadlessTest, ThePhoneKeyboardTypesTheCityByMultiTap) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path root = fs::temp_directory_path() / ("velomar-assisted-phone-e2e-" + std::to_string(getpid()));
  fs::remove_all(root);
  ASSERT_TRUE(MakeDefaultDeviceImage(root, map.bytes)) << "the skin generator failed";
  ASSERT_TRUE(WriteImageSettings(root, [](SettingsStore& store) {
    return store.WriteString(String(u"CommonSettings"), String(u"Keyboard"), String(u"phonekeyboard")) &&
           store.WriteString(String(u"CommonSettings"), String(u"InputMethod"), String(u"assistedInput"));
  }));

  std::ostringstream script;
  std::vector<std::string> shots;
  script << "wait 1\nwait 2000\nidle\ntap 120 244\nwait 800\nidle\ntap 122 114\nwait 800\nidle\ntap 290 87\nwait 1500\nidle\n";
  const std::string city = "NEUBRANDENBURG";
  for (std::size_t i = 0; i < city.size(); ++i) {
    const AssistedPhoneKey* key = nullptr;
    for (const AssistedPhoneKey& candidate : kAssistedPhoneKeys) {
      if (std::strchr(candidate.letters, city[i]) != nullptr) key = &candidate;
    }
    ASSERT_NE(key, nullptr) << city[i];
    const int presses = static_cast<int>(std::strchr(key->letters, city[i]) - key->letters) + 1;
    for (int press = 0; press < presses; ++press) script << "tap " << key->x << " " << key->y << "\nwait 100\n";
    // Longer than the key's time-out (800 ms): the letter is taken, and the next press of the same
    // key starts a new one.
    const std::string shot = "assisted-phone-" + std::to_string(i + 1) + "-" + city[i] + ".png";
    script << "wait 1200\nidle\nshot " << (root / shot).string() << "\n";
    shots.push_back(shot);
  }
  script << "quit\n";
  const fs::path scriptFile = root / "run.script";
  std::ofstream(scriptFile) << script.str();
  const fs::path errors = root / "errors.txt";
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", scriptFile.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vassistph", "480x272")},
                              300, errors);
  const std::string errorText = FileText(errors);
  EXPECT_EQ(code, 0) << errorText;
  EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
  const fs::path kept = BesideTestProgram("assisted-input-e2e");
  fs::create_directories(kept);
  for (const std::string& shot : shots) {
    SCOPED_TRACE(shot);
    ASSERT_TRUE(fs::exists(root / shot));
    fs::copy_file(root / shot, kept / shot, fs::copy_options::overwrite_existing);
  }
  // The whole name typed, and the one place of that name offered.
  EXPECT_EQ(CheckShotAgainstGolden(root / shots.back(), "assisted-phone-city-480x272.png", ShotTolerance{}), "");
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace
