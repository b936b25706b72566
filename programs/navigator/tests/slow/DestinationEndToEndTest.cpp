// The destination input in the whole program on the compiled Neubrandenburg map: VelomarApp starts
// headless on a copy of the default device image and ends cleanly; with a stored tour plan of two
// stops in Neubrandenburg in its settings folder it opens on the screen that offers to continue
// the last route instead of the destination start; the destination button shows the destination
// input's start menu and area at every screen size; an external destination file, there at the
// start or written while the program runs and handed over by a second start, is shown and then
// deleted. The pictures are kept in the build folder (destination-e2e-screens/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "destination/stores/CeDatabaseVolume.h"
#include "destination/stores/RecentDestinationsDatabase.h"
#include "destination/tourplan/TourPlanModel.h"
#include "foundation/Stream.h"
#include "platform/Paths.h"
#include "routing/DestinationRecord.h"
#include "support/CompiledExtract.h"
#include "support/TownImage.h"
#include "support/ProgramRun.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char kExtract[] = "neubrandenburg-2016.osm.bz2";

class TextOutput : public StreamWriter {
 public:
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    text.append(static_cast<const char*>(buffer), length);
    count = length;
    return kStreamOk;
  }
  std::string text;
};

DestinationRecord Stop(double latitude, double longitude, const char* city, const char* street) {
  DestinationRecord record;
  record.latitude = latitude;
  record.longitude = longitude;
  record.geocodeType = 1;
  record.SetCity(city);
  record.SetStreet(street);
  return record;
}

// Two stops in Neubrandenburg: the market place, then the station.
std::string TwoStopPlan() {
  TourPlanModel plan;
  plan.SetMode(TourPlanModel::kModeSingle);
  plan.AddEmptyElement();
  plan.AddEmptyElement();
  plan.SetElementAt(0, Stop(53.5575, 13.2615, "Neubrandenburg", "Marktplatz"));
  plan.SetElementAt(1, Stop(53.5627, 13.2786, "Neubrandenburg", "Bahnhofstrasse"));
  TextOutput out;
  plan.WriteXml(out);
  return out.text;
}

class DestinationEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new TownImage("destination-e2e"); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(image_->Ready());
  }

  static inline TownImage* image_ = nullptr;
};


TEST_F(DestinationEndToEndTest, AStoredTourPlanOpensTheContinueScreen) {
  struct Run {
    const char* name;
    bool withPlan;
  };
  Picture pictures[2];
  const Run runs[] = {{"start", false}, {"continue", true}};
  for (int i = 0; i < 2; ++i) {
    const Run& run = runs[i];
    SCOPED_TRACE(run.name);
    const fs::path root = image_->Path().string() + "-" + run.name;
    fs::remove_all(root);
    fs::copy(image_->Path(), root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const fs::path settings = root / "Storage" / "Settings" / "Navigation";
    fs::create_directories(settings);
    if (run.withPlan) std::ofstream(settings / "tourplan.xml", std::ios::binary) << TwoStopPlan();
    const fs::path shot = root / (std::string(run.name) + ".png");
    const fs::path script = root / "run.script";
    // The main menu of 480 x 272: quit at 440,244.
    std::ofstream(script) << "wait 1\nwait 2000\nidle\nshot " << shot.string() << "\ntap 440 244\nwait 3000\n";
    const fs::path errors = root / "errors.txt";
    const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                                 "--screen", "480x272", "--headless", "--script", script.string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vdest", run.name)},
                                240, errors);
    const std::string errorText = FileText(errors);
    EXPECT_EQ(code, 0) << errorText;
    EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
    ASSERT_TRUE(pictures[i].Read(shot));
    const fs::path kept = BesideTestProgram("destination-e2e-screens");
    fs::create_directories(kept);
    fs::copy_file(shot, kept / shot.filename(), fs::copy_options::overwrite_existing);
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // The continue screen's placeholder names another form than the destination start's.
  EXPECT_GT(pictures[1].Differences(pictures[0], 0, 0, 480, 168), 0);
}

// The main menu's destination and map buttons at each size; the main area above the main menu.
struct ScreenSize {
  const char* screen;
  int width, height;
  int destinationX, destinationY;
  int mapX, mapY;
  int mainHeight;
};
const ScreenSize kSizes[] = {{"480x272", 480, 272, 120, 244, 280, 244, 168},
                             {"320x240", 320, 240, 82, 216, 186, 216, 144},
                             {"240x320", 240, 320, 60, 292, 140, 292, 216}};

// A copy of the image for one run, removed when the run is over.
class RunRoot {
 public:
  RunRoot(const fs::path& image, const std::string& name) : path(image.string() + "-" + name) {
    fs::remove_all(path);
    fs::copy(image, path, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  ~RunRoot() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path Program() const { return path / "Storage" / "Velomar" / "VelomarApp.exe"; }
  fs::path Target() const { return path / "My Documents" / "target.kna"; }
  void Keep(const std::string& file) const {
    const fs::path kept = BesideTestProgram("destination-e2e-screens");
    fs::create_directories(kept);
    fs::copy_file(path / file, kept / file, fs::copy_options::overwrite_existing);
  }
  fs::path path;
};

// The market place of Neubrandenburg, as another program hands it over.
void WriteTarget(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "Name:Marktplatz\r\nOrt:Neubrandenburg\r\nB:53.5575\r\nLae:13.2615\r\n";
}

// The program starts on the destination input; from the map, the destination button returns to
// its start: the select menu of the default skin (its plain menu) and the country area.
TEST_F(DestinationEndToEndTest, TheDestinationButtonShowsTheStartAtEverySize) {
  for (const ScreenSize& size : kSizes) {
    SCOPED_TRACE(size.screen);
    RunRoot root(image_->Path(), std::string("button-") + size.screen);
    const std::string shot = std::string("destination-") + size.screen + ".png";
    const fs::path script = root.path / "run.script";
    std::ofstream(script) << "wait 1\nwait 2000\nidle\nshot " << (root.path / "start.png").string() << "\ntap "
                          << size.mapX << " " << size.mapY << "\nwait 500\nidle\nshot "
                          << (root.path / "map.png").string() << "\ntap " << size.destinationX << " "
                          << size.destinationY << "\nwait 500\nidle\nshot " << (root.path / shot).string()
                          << "\nquit\n";
    const fs::path errors = root.path / "errors.txt";
    const int code = RunProgram({root.Program().string(), "--root", root.path.string(), "--screen", size.screen,
                                 "--headless", "--script", script.string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vdest", size.screen)},
                                240, errors);
    const std::string errorText = FileText(errors);
    EXPECT_EQ(code, 0) << errorText;
    EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
    Picture start, map, destination;
    ASSERT_TRUE(start.Read(root.path / "start.png"));
    ASSERT_TRUE(map.Read(root.path / "map.png"));
    ASSERT_TRUE(destination.Read(root.path / shot));
    EXPECT_EQ(destination.width, size.width);
    EXPECT_EQ(destination.height, size.height);
    EXPECT_GT(map.Differences(start, 0, 0, size.width, size.mainHeight), 0) << "the map was shown";
    EXPECT_EQ(destination.Differences(start, 0, 0, size.width, size.mainHeight), 0) << "back at the start";
    root.Keep(shot);
  }
}

TEST_F(DestinationEndToEndTest, AnExternalDestinationIsShownAndItsFileDeleted) {
  Picture plain, atStart;
  for (bool withTarget : {false, true}) {
    SCOPED_TRACE(withTarget ? "with a destination file" : "without");
    RunRoot root(image_->Path(), withTarget ? "external" : "plain");
    if (withTarget) WriteTarget(root.Target());
    const std::string shot = withTarget ? "external-at-start.png" : "plain-start.png";
    const fs::path script = root.path / "run.script";
    std::ofstream(script) << "wait 1\nwait 2000\nidle\nshot " << (root.path / shot).string() << "\nquit\n";
    const fs::path errors = root.path / "errors.txt";
    const int code = RunProgram({root.Program().string(), "--root", root.path.string(), "--screen", "480x272",
                                 "--headless", "--script", script.string()},
                                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                 DeviceNamespace("vdest", withTarget ? "external" : "plain")},
                                240, errors);
    EXPECT_EQ(code, 0) << FileText(errors);
    EXPECT_FALSE(fs::exists(root.Target()));
    ASSERT_TRUE((withTarget ? atStart : plain).Read(root.path / shot));
    if (withTarget) root.Keep(shot);
  }
  EXPECT_GT(atStart.Differences(plain, 0, 0, 480, 168), 0) << "the external destination is shown";

  // Written while the program runs: a second start hands it over and ends at once. The first runs
  // in a window (SDL's dummy driver) and, after its first picture, waits until the test says that
  // the hand-over is done: the second start and the first program's taking of the file may take
  // any time on a busy machine, and a picture taken after a fixed wait could come before them.
  RunRoot root(image_->Path(), "handover");
  const fs::path before = root.path / "before.png";
  const fs::path after = root.path / "external-handed-over.png";
  const fs::path handedOver = root.path / "handed-over.txt";
  const fs::path script = root.path / "run.script";
  std::ofstream(script) << "wait 1\nwait 2000\nidle\nshot " << before.string() << "\nawait " << handedOver.string()
                        << " done 200\nidle\nshot " << after.string() << "\nquit\n";
  const std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                                DeviceNamespace("vdest", "handover")};
  int firstCode = -1;
  std::thread first([&] {
    firstCode = RunProgram(
        {root.Program().string(), "--root", root.path.string(), "--screen", "480x272", "--script", script.string()},
                           environment, 240, root.path / "errors.txt");
  });
  for (int waited = 0; waited < 600 && !fs::exists(before); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const bool firstRuns = fs::exists(before);
  if (firstRuns) {
    WriteTarget(root.Target());
    EXPECT_EQ(RunProgram({root.Program().string(), "--root", root.path.string(), "--screen", "480x272", "--headless"},
                         environment, 60, root.path / "second-errors.txt"),
              0)
        << FileText(root.path / "second-errors.txt");
    // The first program deletes the file in the step that shows its destination.
    for (int waited = 0; waited < 600 && fs::exists(root.Target()); ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::ofstream(handedOver) << "done\n";
  first.join();
  ASSERT_TRUE(firstRuns) << FileText(root.path / "errors.txt");
  EXPECT_EQ(firstCode, 0) << FileText(root.path / "errors.txt");
  EXPECT_FALSE(fs::exists(root.Target()));
  Picture shown, start;
  ASSERT_TRUE(start.Read(before));
  ASSERT_TRUE(shown.Read(after));
  EXPECT_GT(shown.Differences(start, 0, 0, 480, 168), 0) << "the handed-over destination is shown";
  root.Keep(after.filename().string());
}

// Greifstraße 12 as another program hands it over, with its address texts (the file is 8-bit
// text in the device's code page): the external destination's screen shows them as its address
// line. The picture is compared with the reviewed one.
TEST_F(DestinationEndToEndTest, AnExternalDestinationShowsTheTextsOfItsFile) {
  RunRoot root(image_->Path(), "greifstrasse");
  fs::create_directories(root.Target().parent_path());
  std::ofstream(root.Target(), std::ios::binary)
      << "Name:Hauseingang\r\nStrasse:Greifstra\xdf" "e\r\nHausnummer:12\r\nPLZ:17034\r\nOrt:Neubrandenburg\r\n"
         "B:53.5638002\r\nLae:13.2626097\r\n";
  const std::string shot = "external-destination-480x272.png";
  const fs::path script = root.path / "run.script";
  std::ofstream(script) << "wait 1\nwait 2000\nidle\nshot " << (root.path / shot).string() << "\nquit\n";
  const fs::path errors = root.path / "errors.txt";
  const int code = RunProgram({root.Program().string(), "--root", root.path.string(), "--screen", "480x272",
                               "--headless", "--script", script.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vdest", "greifstr")},
                              240, errors);
  const std::string errorText = FileText(errors);
  EXPECT_EQ(code, 0) << errorText;
  EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
  EXPECT_FALSE(fs::exists(root.Target()));
  root.Keep(shot);
  EXPECT_EQ(CheckShotAgainstGolden(root.path / shot, shot, ShotTolerance{}), "");
}

// The newest of the recent destinations in the image's "VM.cdb" (an empty record when none can be
// read), read with the image as device root; the process's device root is restored afterwards.
DestinationRecord NewestRecentDestination(const fs::path& image) {
  const std::string previous = ce::GetDeviceRoot();
  ce::SetDeviceRoot(image.string());
  DestinationRecord newest;
  {
    String path;
    path.AssignWide(u"\\Storage\\Settings\\Navigation\\VM.cdb");
    CeDatabaseVolume volume(path);
    CeDatabaseVolume::UseForTests(&volume);
    RecentDestinationsDatabase recent(nullptr);
    EXPECT_TRUE(recent.Open());
    EXPECT_TRUE(recent.ReadNext(newest));
    recent.Close();
    CeDatabaseVolume::UseForTests(nullptr);
  }
  ce::SetDeviceRoot(previous);
  return newest;
}

// The stored route to Greifstrasse 12, continued by "Yes": the tour calculation starts, and with no
// receiver behind the image's position entry the request waits for a fix under the progress area
// (its GPS icon waiting). The destination went into the recent destinations, and the plan stays.
TEST_F(DestinationEndToEndTest, AContinuedRouteWaitsForAFixUnderTheProgressForm) {
  RunRoot root(image_->Path(), "continued");
  TourPlanModel plan;
  plan.SetMode(TourPlanModel::kModeSearchAround);
  plan.AddEmptyElement();
  plan.AddEmptyElement();
  plan.SetAsPosition(0);
  DestinationRecord greifstrasse = Stop(53.5638002, 13.2626097, "Neubrandenburg", "Greifstra\xdf" "e");
  greifstrasse.SetHouseNumber("12");
  greifstrasse.SetZip("17034");
  greifstrasse.countryCode = 49;
  // The engine's one route request, which found the destination.
  greifstrasse.origin = 7;
  plan.SetElementAt(1, greifstrasse);
  plan.SetCurrentIndex(1);
  TextOutput out;
  plan.WriteXml(out);
  const fs::path settings = root.path / "Storage" / "Settings" / "Navigation";
  std::ofstream(settings / "tourplan.xml", std::ios::binary) << out.text;

  const std::string continueShot = "continue-route-480x272.png";
  const std::string progressShot = "progress-waiting-for-gps-480x272.png";
  const fs::path script = root.path / "run.script";
  // The menu area of 480 x 272: "Yes" at 420,192. The status monitor reports the missing fix after
  // five seconds without one; the calculation starts after that.
  std::ofstream(script) << "wait 1\nwait 6000\nidle\nshot " << (root.path / continueShot).string()
                        << "\ntap 420 192\nwait 3000\nidle\nshot " << (root.path / progressShot).string() << "\nquit\n";
  const fs::path errors = root.path / "errors.txt";
  const int code = RunProgram({root.Program().string(), "--root", root.path.string(), "--screen", "480x272",
                               "--headless", "--script", script.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vdest", "continued")},
                              240, errors);
  const std::string errorText = FileText(errors);
  EXPECT_EQ(code, 0) << errorText;
  EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
  Picture shown, waiting;
  ASSERT_TRUE(shown.Read(root.path / continueShot));
  ASSERT_TRUE(waiting.Read(root.path / progressShot));
  EXPECT_GT(waiting.Differences(shown, 0, 0, 480, 216), 0) << "the progress area follows";
  root.Keep(continueShot);
  root.Keep(progressShot);
  EXPECT_EQ(CheckShotAgainstGolden(root.path / progressShot, progressShot, ShotTolerance{}), "");
  EXPECT_TRUE(fs::exists(settings / "tourplan.xml"));

  // The recent destinations of the image hold the destination.
  const DestinationRecord newest = NewestRecentDestination(root.path);
  EXPECT_STREQ(newest.GetStreet(), "Greifstra\xdf" "e");
  EXPECT_STREQ(newest.GetHouseNumber(), "12");
}

// The keys of the standard keyboard at 480 x 272 (letters, and the digits of its "123" block).
struct TypedAddressKey {
  char key;
  int x, y;
};
std::vector<TypedAddressKey> TypedAddressKeys() {
  std::vector<TypedAddressKey> keys;
  const std::pair<const char*, int> rows[] = {{"qwertzuiop", 90}, {"asdfghjkl", 126}, {"yxcvbnm", 162}};
  for (const auto& [row, y] : rows) {
    for (int i = 0; row[i] != '\0'; ++i) keys.push_back({row[i], 24 + 48 * i, y});
  }
  keys.push_back({'\xdf', 456, 162});  // the small letters' sharp s
  return keys;
}

// Taps the word's letters; the keyboard starts with a capital and goes on in small letters.
std::string TypeOnKeyboard(const std::string& word) {
  static const std::vector<TypedAddressKey> keys = TypedAddressKeys();
  std::string script;
  for (char c : word) {
    const char small = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const TypedAddressKey& key : keys) {
      if (key.key != small) continue;
      script += "tap " + std::to_string(key.x) + " " + std::to_string(key.y) + "\nwait 200\nidle\n";
      break;
    }
  }
  return script;
}

// An address typed as a user types it: the destination button, the country screen's address
// button (300), the city field (401) on the standard keyboard, whose OK goes on to the street and
// then the house number ("123" block); the address's "Next" (58) resolves it to the information
// screen, whose "Next" (58) starts the calculation. Without a receiver behind the image's position
// entry the calculation waits for a fix under the progress form. After the program ends the tour
// plan and the recent destinations hold Greifstraße 12.
TEST_F(DestinationEndToEndTest, ATypedAddressIsResolvedPlannedAndRemembered) {
  RunRoot root(image_->Path(), "typed");
  // The standard input's fields and keyboard (the factory settings choose the assisted input).
  ASSERT_TRUE(WriteImageSettings(root.path, [](SettingsStore& store) {
    return store.WriteString(String(u"CommonSettings"), String(u"InputMethod"), String(u"standardInput"));
  }));
  const std::string addressShot = "typed-address-480x272.png";
  const std::string infoShot = "typed-address-info-480x272.png";
  const std::string progressShot = "typed-address-progress-480x272.png";
  const std::string ok = "tap 448 17\nwait 1000\nidle\n";
  std::string script = "wait 1\nwait 2000\nidle\n";
  script += "tap 120 244\nwait 500\nidle\n";                  // the main menu's destination button
  script += "tap 122 114\nwait 1000\nidle\nwait 1000\nidle\n";  // the country screen's address button
  script += "tap 300 87\nwait 1000\nidle\n";                   // the city field
  script += TypeOnKeyboard("Neubrandenburg") + ok;
  script += TypeOnKeyboard("Greifstra\xdf" "e") + ok;
  script += "tap 120 198\nwait 500\nidle\ntap 24 90\nwait 200\nidle\ntap 72 90\nwait 200\nidle\n" + ok;
  script += "wait 1000\nidle\nshot " + (root.path / addressShot).string() + "\n";
  script += "tap 420 192\nwait 3000\nidle\nwait 3000\nidle\nshot " + (root.path / infoShot).string() + "\n";
  script += "tap 420 192\nwait 3000\nidle\nwait 3000\nidle\nshot " + (root.path / progressShot).string() + "\nquit\n";
  const fs::path scriptFile = root.path / "run.script";
  std::ofstream(scriptFile) << script;
  const fs::path errors = root.path / "errors.txt";
  const int code = RunProgram({root.Program().string(), "--root", root.path.string(), "--screen", "480x272",
                               "--headless", "--script", scriptFile.string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vdest", "typed")},
                              240, errors);
  const std::string errorText = FileText(errors);
  EXPECT_EQ(code, 0) << errorText;
  EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
  for (const std::string& shot : {addressShot, infoShot, progressShot}) {
    ASSERT_TRUE(fs::exists(root.path / shot)) << shot;
    root.Keep(shot);
  }
  // The free input with the typed address, and the information screen of the resolved one.
  EXPECT_EQ(CheckShotAgainstGolden(root.path / addressShot, addressShot, ShotTolerance{}), "");
  EXPECT_EQ(CheckShotAgainstGolden(root.path / infoShot, infoShot, ShotTolerance{}), "");
  // The progress form waits under the GPS icon, as for a continued route.
  EXPECT_EQ(CheckShotAgainstGolden(root.path / progressShot, "progress-waiting-for-gps-480x272.png", ShotTolerance{}),
            "");

  const fs::path settings = root.path / "Storage" / "Settings" / "Navigation";
  ASSERT_TRUE(fs::exists(settings / "tourplan.xml"));
  const std::string plan = FileText(settings / "tourplan.xml");
  EXPECT_NE(plan.find("Greifstra"), std::string::npos) << plan;
  const DestinationRecord newest = NewestRecentDestination(root.path);
  EXPECT_STREQ(newest.GetCity(), "Neubrandenburg");
  EXPECT_STREQ(newest.GetStreet(), "Greifstra\xdf" "e");
  EXPECT_STREQ(newest.GetHouseNumber(), "12");
}

}  // namespace
