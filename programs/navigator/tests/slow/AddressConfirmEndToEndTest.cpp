// A typed address confirmed every way a driver confirms it, in the headless program at 480 x 272 on
// the default image and the compiled Neubrandenburg map: the city and the street typed letter by
// letter on the keyboard and taken from the first match, then the house number confirmed by the
// match row's OK; the street and the number each confirmed by the keyboard's own OK; or the number
// keyboard cancelled and the address screen's Next. Each way ends on a summary naming the street
// (and the number) whose Calculate calculates the route, and a drive from up the street to the
// house is guided and, to a house number, reaches the arrival, where the map names the destination
// and the voice says so. On the way: the keyboards' prompts, the match
// buttons naming whole streets from the first one, the number keyboard refusing a symbol, and the
// address screen showing the chosen street, not the letters typed. Pictures: build folder,
// address-confirm/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/TextFunctions.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/KeyboardKeys.h"
#include "support/ProgramRun.h"
#include "support/StandingNmea.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

struct GeoPoint {
  double latitude, longitude;
};

// An NMEA log (RMC and GGA each second) of a car standing five seconds at the first point, driving
// through the points at 20 km/h and standing thirty seconds at the last.
std::string DriveLog(const std::vector<GeoPoint>& points) {
  constexpr double kSpeed = 20 / 3.6;
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kMetresPerDegree = 111320;
  struct Fix {
    GeoPoint at;
    double speed, course;
  };
  auto course = [&](const GeoPoint& a, const GeoPoint& b) {
    const double dy = (b.latitude - a.latitude) * kMetresPerDegree;
    const double dx = (b.longitude - a.longitude) * kMetresPerDegree * std::cos(a.latitude * kPi / 180);
    return std::pair<double, double>{std::hypot(dx, dy), std::fmod(std::atan2(dx, dy) * 180 / kPi + 360, 360)};
  };
  std::vector<Fix> fixes(5, Fix{points.front(), 0, course(points[0], points[1]).second});
  for (std::size_t i = 1; i < points.size(); ++i) {
    const auto [metres, heading] = course(points[i - 1], points[i]);
    const int steps = std::max(1, static_cast<int>(metres / kSpeed));
    for (int k = 1; k <= steps; ++k) {
      const double f = static_cast<double>(k) / steps;
      fixes.push_back({{points[i - 1].latitude + (points[i].latitude - points[i - 1].latitude) * f,
                        points[i - 1].longitude + (points[i].longitude - points[i - 1].longitude) * f},
                       kSpeed,
                       heading});
    }
  }
  for (int i = 0; i < 30; ++i) fixes.push_back({points.back(), 0, fixes.back().course});
  const auto sentence = Sentence;
  const auto degrees = NmeaDegrees;
  std::string log;
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    const int t = 12 * 3600 + static_cast<int>(i);
    char time[24];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", t / 3600, t / 60 % 60, t % 60);
    const std::string where = degrees(fixes[i].at.latitude, 2) + ",N," + degrees(fixes[i].at.longitude, 3) + ",E";
    char motion[48];
    std::snprintf(motion, sizeof motion, "%.2f,%.1f", fixes[i].speed * 3600 / 1852, fixes[i].course);
    log += sentence("GPRMC," + std::string(time) + ",A," + where + "," + motion + ",010524,,,A");
    log += sentence("GPGGA," + std::string(time) + "," + where + ",1,08,0.9,40.0,M,39.0,M,,");
  }
  return log;
}

// How the street and the number are confirmed.
enum class Way { kMatches, kKeyboardOk, kAddressScreenNext };

const char* WayName(Way way) {
  switch (way) {
    case Way::kMatches: return "matches";
    case Way::kKeyboardOk: return "keyboard-ok";
    case Way::kAddressScreenNext: return "address-next";
  }
  return "";
}

struct Address {
  const char* name;
  const char* city;     // the letters typed
  const char* street;   // the letters typed
  const char* number;   // digits, or "(" for the symbol key
  const char* shownStreet;  // what the summary and the address screen name (code page 1252)
  const char* place;        // the summary's second line
  std::vector<GeoPoint> drive;  // up the street to the house
};

// The number block's keys: the digits in the first row, "(" in the second.
void NumberKey(char key, int& x, int& y) {
  y = key == '(' ? 126 : 90;
  x = key == '(' ? 312 : key == '0' ? 456 : 24 + 48 * (key - '1');
}

// The 16-bit samples of a WAV file's data chunk; empty when it has none.
std::vector<std::int16_t> WaveSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto word = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  std::vector<std::int16_t> samples;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::size_t size = word(at + 4);
    if (bytes.compare(at, 4, "data") == 0) {
      for (std::size_t i = at + 8; i + 1 < bytes.size() && i + 1 < at + 8 + size; i += 2) {
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    static_cast<unsigned char>(bytes[i + 1]) << 8));
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

// Whether a run of the device's sound (after its lead-in of 70 ms of silence) is the recording
// of the program's British voice named `phrase`, at whatever volume it was played.
bool Played(const fs::path& root, const std::string& phrase) {
  constexpr std::size_t kLeadIn = 1543;
  const std::vector<std::int16_t> recording = WaveSamples(root / "Storage" / "Velomar" / "res" / "gb" / "Audio" / phrase);
  const std::vector<std::int16_t> sound = WaveSamples(root / "sound.wav");
  if (recording.empty()) return false;
  for (const std::string& line : FileLines(root / "sound.log")) {
    // run <tick> category <instance> format <rate>/<bits>/<channels> at <sample offset>
    const std::size_t at = line.rfind(" at ");
    if (line.rfind("run ", 0) != 0 || at == std::string::npos) continue;
    const std::size_t start = std::stoul(line.substr(at + 4)) + kLeadIn;
    if (start + recording.size() > sound.size()) continue;
    double both = 0, heard = 0, recorded = 0;
    for (std::size_t i = 0; i < recording.size(); ++i) {
      both += static_cast<double>(sound[start + i]) * recording[i];
      heard += static_cast<double>(sound[start + i]) * sound[start + i];
      recorded += static_cast<double>(recording[i]) * recording[i];
    }
    if (heard > 0 && both / std::sqrt(heard * recorded) > 0.99) return true;
  }
  return false;
}

class AddressConfirmEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    map_ = new CompiledExtract(CompileExtract("neubrandenburg-2016.osm.bz2"));
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-address-confirm-" + std::to_string(getpid())));
    imageMade_ = map_->error.empty() && MakeDefaultDeviceImage(*image_, map_->bytes) &&
                 RunProgram({VOICEGEN_PATH, (*image_ / "Storage" / "Velomar" / "res").string(),
                             std::string(VELOMAR_SOURCE_DIR) + "/data/voice/gb.tsv"},
                            {}, 120) == 0;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*image_, ignored);
    delete image_;
    delete map_;
  }
  void SetUp() override {
    ASSERT_TRUE(map_->error.empty()) << map_->error;
    ASSERT_TRUE(imageMade_) << "the skin or the voice generator failed";
  }

  struct Run {
    std::vector<std::string> readings;  // the lines of the elements and guidance readings
    bool arrivalSpoken = false;          // the arrival's recording was played
  };

  // Types the address the given way, reads the screens on the way, calculates and drives.
  static Run TypeAndDrive(const Address& address, Way way) {
    const std::string name = std::string(address.name) + "-" + WayName(way);
    const fs::path root = image_->string() + "-" + name;
    fs::remove_all(root);
    fs::copy(*image_, root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path readings = root / "readings.txt";
    std::ostringstream script;
    std::vector<std::string> shots;
    auto tap = [&](int x, int y, int wait, const std::string& shot = "") {
      script << "tap " << x << " " << y << "\nwait " << wait << "\nidle\n";
      if (shot.empty()) return;
      script << "shot " << (root / (shot + ".png")).string() << "\n";
      shots.push_back(shot + ".png");
    };
    auto read = [&](const std::string& form, const std::string& ids) {
      script << "elements " << readings.string() << " " << form << " " << ids << "\n";
    };
    auto type = [&](const char* letters) {
      for (const char* c = letters; *c; ++c) {
        int x = 0, y = 0;
        if (AddressLetterKey(*c, x, y)) tap(x, y, 1500);
      }
    };
    script << "wait 1\nwait 2000\nidle\n";
    tap(120, 244, 800);  // the destination button: the country
    tap(122, 114, 800);  // "Address"
    tap(290, 87, 1500);  // the city field's keyboard
    type(address.city);
    read("VLMAssistedCountryKeyboard", "940 941 942");  // 1: the city matches
    tap(56, 54, 1500);                                   // the first city match
    read("VLMAssistedKeyboard", "905");                   // 2: the street keyboard's prompt
    type(address.street);
    read("VLMAssistedKeyboard", "945 946 947");  // 3: the street matches
    tap(way == Way::kKeyboardOk ? 448 : 56, way == Way::kKeyboardOk ? 17 : 54, 1500, name + "-number-keyboard");
    read("VLMContInputKeyboard", "905");  // 4: the number keyboard's prompt
    if (way == Way::kAddressScreenNext) {
      tap(388, 17, 1500, name + "-address-screen");  // the number keyboard's Cancel
      read("FreeTargetArea", "611");                  // 5: the street field
      tap(418, 191, 3000);                            // Next
    } else {
      for (const char* c = address.number; *c; ++c) {
        int x = 0, y = 0;
        NumberKey(*c, x, y);
        tap(x, y, 800);
      }
      read("VLMContInputKeyboard", "920");  // 5: the number typed
      tap(way == Way::kKeyboardOk ? 448 : 336, way == Way::kKeyboardOk ? 17 : 54, 3000);
    }
    script << "shot " << (root / (name + "-summary.png")).string() << "\n";
    shots.push_back(name + "-summary.png");
    read("AmbiguityListEntryInfoArea", "1");  // 6: the summary
    tap(48, 140, 2000);                       // Calculate
    const fs::path log = root / "drive.nmea";
    std::ofstream(log) << DriveLog(address.drive);
    script << "drive " << log.string() << "\n";
    // 7 and on: the guidance every five seconds of the drive; last, the map's road texts.
    for (int i = 0; i < 14; ++i) script << "wait 5000\nidle\nguidance " << readings.string() << "\n";
    read("MapViewArea", "50 56");
    script << "shot " << (root / (name + "-end.png")).string() << "\nquit\n";
    shots.push_back(name + "-end.png");
    std::ofstream(root / "run.script") << script.str();

    const fs::path errors = root / "errors.txt";
    const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                                 "--screen", "480x272", "--headless", "--script", (root / "run.script").string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vaddr", name)}, 300,
                                errors);
    const std::string errorText = FileText(errors);
    EXPECT_EQ(code, 0) << errorText;
    EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
    const fs::path kept = BesideTestProgram("address-confirm");
    fs::create_directories(kept);
    for (const std::string& shot : shots) {
      if (fs::exists(root / shot)) fs::copy_file(root / shot, kept / shot, fs::copy_options::overwrite_existing);
    }
    Run run;
    run.readings = FileLines(readings);
    run.arrivalSpoken = Played(root, "destreached.wav");
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return run;
  }

  static CompiledExtract* map_;
  static fs::path* image_;
  static bool imageMade_;
};

CompiledExtract* AddressConfirmEndToEndTest::map_ = nullptr;
fs::path* AddressConfirmEndToEndTest::image_ = nullptr;
bool AddressConfirmEndToEndTest::imageMade_ = false;

// The text of element id in an elements reading ("" for none, "-" for an element not shown).
std::string Shown(const std::string& line, int id) {
  const std::string key = " " + std::to_string(id) + "=";
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const std::string rest = line.substr(at + key.size());
  if (rest.rfind("-", 0) == 0) return "-";
  const std::size_t end = rest.find('"', 1);
  return end == std::string::npos ? "" : rest.substr(1, end - 1);
}

bool StartsWithNoCase(const std::string& text, const std::string& start) {
  return text.size() >= start.size() &&
         CompareTextsNoCaseN(text.c_str(), start.c_str(), static_cast<int>(start.size())) == 0;
}

TEST_F(AddressConfirmEndToEndTest, EveryWayOfConfirmingAnAddressCalculatesAndArrives) {
  const Address addresses[] = {
      // The house stands back from the road, more than the 40 m at which the car counts as near
      // it: the arrival is where the route ends on Stargarder Strasse.
      {"marktplatz", "NEUBRANDENBURG", "MARKTPLATZ", "(1", "Marktplatz", "17033 Neubrandenburg",
       {{53.560468, 13.26132}, {53.55912, 13.261203}, {53.558222, 13.261175}, {53.55775, 13.261158}}},
      {"kurze-strasse", "NEUBRANDENBURG", "KURZE", "1", "Kurze Stra\xdf" "e", "17034 Neubrandenburg",
       {{53.580035, 13.2807}, {53.58002, 13.2813}, {53.580013, 13.28185}, {53.580007, 13.28211}, {53.579991, 13.282946}}},
      {"alter-damm", "WULKENZIN", "ALTERDAMM", "13", "Alter Damm", "17039 Wulkenzin",
       {{53.5454, 13.16877}, {53.544962, 13.168753}, {53.54417, 13.168742}, {53.543603, 13.168721}, {53.5434, 13.168721}}},
  };
  for (const Address& address : addresses) {
    for (Way way : {Way::kMatches, Way::kKeyboardOk, Way::kAddressScreenNext}) {
      SCOPED_TRACE(std::string(address.name) + " by " + WayName(way));
      const Run run = TypeAndDrive(address, way);
      ASSERT_GE(run.readings.size(), 7u);
      const std::string& cities = run.readings[0];
      for (int id : {940, 941, 942}) {
        const std::string city = Shown(cities, id);
        if (city != "-") {
          EXPECT_TRUE(StartsWithNoCase(city, address.city)) << "a match of the whole text: " << cities;
        }
      }
      EXPECT_EQ(Shown(run.readings[1], 905), "Street") << "the street keyboard's prompt";
      // The button may break the name between its words ("^b^").
      std::string firstStreet = Shown(run.readings[2], 945);
      for (std::size_t at; (at = firstStreet.find("^b^")) != std::string::npos;) firstStreet.replace(at, 3, "");
      EXPECT_EQ(firstStreet, address.shownStreet) << "the first match button names the street whole";
      EXPECT_EQ(Shown(run.readings[3], 905), "House number");
      // With the typed number: the digits the number keyboard took, the symbol refused.
      std::string number;
      for (const char* c = address.number; *c; ++c) number += *c == '(' ? "" : std::string(1, *c);
      const std::string summary = Shown(run.readings[5], 1);
      if (way == Way::kAddressScreenNext) {
        EXPECT_EQ(Shown(run.readings[4], 611), address.shownStreet) << "the address screen names the chosen street";
        EXPECT_EQ(summary, std::string(address.shownStreet) + "^n^" + address.place);
      } else {
        EXPECT_EQ(Shown(run.readings[4], 920), number);
        EXPECT_EQ(summary, std::string(address.shownStreet) + " " + number + "^n^" + address.place);
      }
      // The route is calculated and guides; the drive ends at the house with guidance over.
      bool guided = false;
      for (std::size_t i = 6; i < run.readings.size(); ++i) {
        guided = guided || run.readings[i].find("guidance-active=1 on-route=1") != std::string::npos;
      }
      EXPECT_TRUE(guided) << "no route guided the drive";
      // A street without its number is a destination somewhere along it, not at the house.
      if (way == Way::kAddressScreenNext) continue;
      const std::string& arrival = run.readings[run.readings.size() - 2];
      EXPECT_NE(arrival.find("arrived=1"), std::string::npos) << arrival;
      EXPECT_TRUE(run.arrivalSpoken) << "the arrival was not announced";
      // The road box names the destination (the next road's text, or the one road shown alone).
      const std::string& road = run.readings.back();
      EXPECT_TRUE(Shown(road, 50) == "You have reached your destination." ||
                  Shown(road, 56) == "You have reached your destination.")
          << road;
    }
  }
}

}  // namespace
