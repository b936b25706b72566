// The tour a new driver takes, as one run of the device from power-on on the default device image
// (set up, 480 x 272, headless, a script per program): the start screen's "Navigation" starts the
// navigator; its main menu, the settings and every settings screen; an address typed on the
// computer's keyboard (Neubrandenburg, Marktplatz, 1, each confirmed by Return), the route
// calculated from a drive down Stargarder Strasse that the recorded fixes of
// tests/data/tour-stargarder-strasse.nmea make; the navigation menu's screens and the guidance
// menu; the map, dragged by a finger; the drive to its end, where the guidance has arrived and has
// spoken, each announcement after the device's audio manager (running from power-on, as ./run.sh
// starts it) gave the navigator the focus. Every stop is a reviewed picture (tests/data/tour/), and no screen shows a format or a
// text prefix that was meant to be filled or cut, a placeholder, or an empty text where the skin
// names one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/AudioManagerProcess.h"
#include "support/CompiledExtract.h"
#include "support/DefaultDeviceImage.h"
#include "support/ProgramRun.h"
#include "support/ScreenTextsFile.h"
#include "tools/tests/support/BesideTestProgram.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTourDrive[] = "tour-stargarder-strasse.nmea";
// A clock in the status bar and the time left may move between runs by a minute.
constexpr ShotTolerance kTourTolerance{0, 0.02};

// The navigator's script, with a picture and the screen's texts at every stop. Taps and keys wait
// as a person would between them; headless the letters are typed by the script's "type" and "key".
// In a window the taps, typing, keys and drags are a person's at the window (xdotool's
// synthetic mouse and keys): the script says where it is ("clock" appends a line to the ready
// file), and waits until the test has acted ("await" on the go file, "[n]" for the nth action).
class TourScript {
 public:
  TourScript(const fs::path& out, bool windowed) : out_(out), windowed_(windowed) {}

  TourScript& Tap(int x, int y, int waitMs = 800) {
    Act("tap " + std::to_string(x) + " " + std::to_string(y),
        {"mousemove", "--window", "%1", std::to_string(x), std::to_string(y), "click", "1"});
    return Line("wait " + std::to_string(waitMs)).Line("idle");
  }
  // A hard key ("hk2": F2 at the window).
  TourScript& Key(const std::string& name) {
    Act("key " + name, {"mousemove", "--window", "%1", "240", "2", "key", "F" + name.substr(2)});
    return Line("wait 800").Line("idle");
  }
  // A finger pressed at the first point, moved through the others and lifted at the last.
  TourScript& Drag(const std::vector<std::pair<int, int>>& points) {
    std::string lines;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::string at = std::to_string(points[i].first) + " " + std::to_string(points[i].second);
      lines += (i == 0 ? "press " : i + 1 == points.size() ? "release " : "move ") + at + (i + 1 == points.size() ? "" : "\n");
      words.insert(words.end(), {"mousemove", "--window", "%1", std::to_string(points[i].first),
                                 std::to_string(points[i].second)});
      if (i == 0) words.insert(words.end(), {"mousedown", "1"});
    }
    words.insert(words.end(), {"mouseup", "1"});
    Act(lines, words);
    return *this;
  }
  TourScript& Line(const std::string& line) {
    text_ += line + "\n";
    return *this;
  }
  // In a window: the script waits while the test does something else at the window (an action
  // without xdotool words); headless nothing.
  TourScript& Pause() {
    if (windowed_) Act("", {});
    return *this;
  }
  // Letters typed on the computer's keyboard into the focused window: the screen keyboard's text
  // takes them as its own keys would.
  TourScript& Type(const std::string& letters) {
    Act("type \"" + letters + "\"", {"mousemove", "--window", "%1", "240", "2", "windowfocus", "--sync", "%1", "type",
                                      "--delay", "120", letters});
    return Line("wait 1500").Line("idle");
  }
  // The computer's Return key: the screen keyboard's OK.
  TourScript& Return(int waitMs = 1500) {
    Act("key enter", {"mousemove", "--window", "%1", "240", "2", "windowfocus", "--sync", "%1", "key", "Return"});
    return Line("wait " + std::to_string(waitMs)).Line("idle");
  }
  TourScript& Stop(const std::string& name) {
    text_ += "idle\nshot " + (out_ / (name + ".png")).string() + "\nscreentexts " + (out_ / "texts.txt").string() +
             " " + name + "\n";
    stops_.push_back(name);
    return *this;
  }
  const std::string& Text() const { return text_; }
  const std::vector<std::string>& Stops() const { return stops_; }
  // In a window: each action's xdotool words after "search --class VelomarApp".
  const std::vector<std::vector<std::string>>& Actions() const { return actions_; }
  fs::path ReadyFile() const { return out_ / "ready.txt"; }
  fs::path GoFile() const { return out_ / "go.txt"; }

 private:
  void Act(const std::string& lines, const std::vector<std::string>& xdotool) {
    if (!windowed_) {
      Line(lines);
      return;
    }
    Line("clock " + ReadyFile().string()).Line("await " + GoFile().string() + " [" + std::to_string(actions_.size()) + "] 120");
    actions_.push_back(xdotool);
  }

  fs::path out_;
  bool windowed_;
  std::string text_;
  std::vector<std::string> stops_;
  std::vector<std::vector<std::string>> actions_;
};

// What a driver must never read: a format left unfilled ("%s", "%1;"), an entry's state prefix
// ("0#Your position"), a placeholder screen, and an element that names a text it does not show.
std::string TourTextFault(const std::string& line) {
  static const std::regex kFormat("%[0-9a-zA-Z(]");
  static const std::regex kStatePrefix("=\"-?[0-9]+#");
  if (line.find("=<empty textid") != std::string::npos) return "an empty text";
  if (std::regex_search(line, kStatePrefix)) return "a state prefix";
  if (line.find("%") != std::string::npos && std::regex_search(line, kFormat)) return "a format";
  if (line.find("not available yet") != std::string::npos) return "a placeholder";
  return {};
}

// A virtual X server of the test's own (Xvfb picks a free display and tells it), ended with the
// test; its screen is readable as an XWD file in the given folder. Empty display when Xvfb, xdotool
// or xmessage is missing or the server does not come up.
class TourXServer {
 public:
  explicit TourXServer(const fs::path& screenFolder) : screenFolder_(screenFolder) {
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool") || !fs::exists("/usr/bin/xmessage")) return;
    fs::create_directories(screenFolder);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string folder = screenFolder.string();
    const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", "3",   "-screen",      "0", "800x600x24",
                          "-nolisten",     "tcp",        "-fbdir", folder.c_str(), nullptr};
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string number;
    char c = 0;
    while (spawned == 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    if (spawned != 0) pid_ = 0;
    if (!number.empty()) display_ = ":" + number;
  }
  ~TourXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(screenFolder_, ignored);
  }
  const std::string& Display() const { return display_; }
  // The screen's pixels in the rectangle, as a picture; empty when the screen file cannot be read.
  Picture Screen(int x, int y, int width, int height) const {
    Picture picture;
    const std::string file = FileText(screenFolder_ / "Xvfb_screen0");
    auto word = [&](std::size_t at) {
      const auto* b = reinterpret_cast<const unsigned char*>(file.data()) + 4 * at;
      return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 | b[2] << 8 | b[3];
    };
    // The XWD header: its size, the picture's size at 4 and 5, 32 bits a pixel (11) in the least
    // significant byte first (7), the line's bytes at 12, the colour table's entries at 19.
    if (file.size() < 100 || word(11) != 32 || word(7) != 0) return picture;
    const std::size_t start = word(0) + 12 * static_cast<std::size_t>(word(19));
    const std::size_t line = word(12);
    if (x < 0 || y < 0 || x + width > static_cast<int>(word(4)) || y + height > static_cast<int>(word(5)) ||
        start + line * word(5) > file.size()) {
      return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        const char* pixel = file.data() + start + line * (y + row) + 4 * static_cast<std::size_t>(x + column);
        std::uint8_t* out = &picture.rgb[(static_cast<std::size_t>(row) * width + column) * 3];
        out[0] = static_cast<std::uint8_t>(pixel[2]);
        out[1] = static_cast<std::uint8_t>(pixel[1]);
        out[2] = static_cast<std::uint8_t>(pixel[0]);
      }
    }
    return picture;
  }

 private:
  fs::path screenFolder_;
  pid_t pid_ = 0;
  std::string display_;
};

// The tour headless on the test clock, or in windows on a virtual X server, on the real clock, with
// a person's mouse and keys.
class TourEndToEnd : public ::testing::TestWithParam<bool> {};

TEST_P(TourEndToEnd, ANewDriverTypesAnAddressDrivesThereAndSeesEveryScreenWhole) {
  const bool windowed = GetParam();
  std::unique_ptr<TourXServer> server;
  if (windowed) {
    server = std::make_unique<TourXServer>(fs::temp_directory_path() / ("velomar-tour-screen-" + std::to_string(getpid())));
    if (server->Display().empty()) GTEST_SKIP() << "no Xvfb with xdotool here";
  }
  const std::string mode = windowed ? "windowed" : "headless";
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path image = fs::temp_directory_path() / ("velomar-tour-" + std::to_string(getpid()) + "-" + mode);
  fs::remove_all(image);
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  const fs::path program = image / "Storage" / "Velomar";
  fs::create_symlink(VELOMAR_START_SHELL, program / "StartShell.exe");
  // The skin's British voice speaks the phrase generator's recordings.
  ASSERT_EQ(RunProgram({VOICEGEN_PATH, (program / "res").string(), std::string(VELOMAR_SOURCE_DIR) + "/data/voice/gb.tsv"},
                       {}, 120),
            0);
  const fs::path shots = image / "shots";
  const fs::path scripts = image / "scripts";
  fs::create_directories(shots);
  fs::create_directories(scripts);

  // In a window the sound goes to the device's sound file as it does headless.
  if (windowed) std::ofstream(image / ".device", std::ios::app) << "\nwave out = file\n";
  // The start screen's navigation button (in a window the test's tap); the shell ends 7 s after it
  // started the navigator.
  std::ofstream(scripts / "StartShell.1.script") << "wait 1\nidle\nshot " << (shots / "01-start-screen.png").string()
                                                 << (windowed ? "\nwait 30000\n" : "\ntap 83 154\nidle\nwait 8000\n");
  TourScript tour(shots, windowed);
  tour.Line("wait 1").Line("wait 2000").Stop("02-first-screen").Key("hk5").Stop("03-main-menu");
  // The settings, page by page, each screen left by its back button.
  // In a window another window covers the navigator's and goes again: the navigator's shows its
  // screen again at once.
  tour.Key("hk4").Stop("10-settings").Pause();
  // Each screen's tile and its Back (the web favourites' stands beside its Next); the Back returns
  // to the page, where the next tile is tapped.
  const struct {
    const char* name;
    int x, y;
    int backX;
  } firstPage[] = {{"11-audio", 60, 44, 420},          {"12-gps-receiver", 180, 44, 420},
                   {"13-map-display", 298, 44, 420},   {"22-on-board-maps", 60, 124, 420},
                   {"23-web-favourites", 180, 124, 300}, {"14-about", 298, 124, 420}},
    secondPage[] = {{"16-time-zone", 60, 44, 420},     {"17-language", 180, 44, 420},
                    {"18-map-regions", 298, 44, 420},  {"19-keyboard", 415, 44, 420},
                    {"20-speed-warning", 60, 124, 420}, {"21-connection", 180, 124, 420},
                    {"24-routes-abroad", 298, 124, 420}};
  for (const auto& screen : firstPage) tour.Tap(screen.x, screen.y).Stop(screen.name).Tap(screen.backX, 191);
  tour.Tap(415, 124).Stop("15-more-settings");
  for (const auto& screen : secondPage) tour.Tap(screen.x, screen.y).Stop(screen.name).Tap(screen.backX, 191);
  // The address: the destination button, "Address", the city's keyboard; the city, the street and
  // the house number typed on the computer's keyboard, each confirmed by Return (the first match
  // of the city and of the street, the house number's match).
  // The country's list opens over the screen's buttons and closes with the country chosen.
  tour.Key("hk5").Tap(120, 244).Stop("30-country").Tap(240, 55).Stop("30-country-list").Tap(240, 82);
  tour.Tap(122, 114).Stop("31-address").Tap(290, 87, 1500);
  tour.Type("neubrandenburg").Stop("32-city").Return().Type("marktplatz").Stop("33-street").Return();
  tour.Type("1").Stop("34-house-number").Return(3000).Stop("35-summary");
  // The fixes start with the calculation; the car stands for 8 s, then drives at 18 km/h.
  const fs::path drive = fs::path(VELOMAR_SOURCE_DIR) / "programs" / "navigator" / "tests" / "data" / kTourDrive;
  const fs::path guidance = shots / "guidance.txt";
  tour.Line("drive " + drive.string()).Tap(48, 140, 4000).Stop("36-route").Line("guidance " + guidance.string());
  // The navigation menu and its screens, then the guidance menu.
  tour.Key("hk2").Stop("40-navigation");
  const struct {
    const char* name;
    int x;
  } navigation[] = {{"41-turn-by-turn", 40}, {"42-route-overview", 118}, {"43-gps", 274}, {"44-simulation", 352},
                    {"45-guidance-menu", 196}};
  for (const auto& screen : navigation) tour.Tap(screen.x, 191, 1500).Stop(screen.name).Key("hk2");
  // The map, and a finger dragging it to the right.
  tour.Tap(280, 244, 2000).Stop("50-map");
  tour.Drag({{240, 100}, {250, 104}, {280, 110}, {320, 120}}).Line("wait 1500").Stop("51-map-dragged");
  // The rest of the drive: the car stands at its end.
  tour.Line("wait 70000").Stop("60-arrived").Line("guidance " + guidance.string()).Line("quit");
  std::ofstream(scripts / "VelomarApp.1.script") << tour.Text();

  const std::string device = DeviceNamespace("vtour", mode);
  // The device's audio manager runs from power-on, as ./run.sh starts it: the navigator asks it for
  // the focus before each announcement.
  AudioManagerProcess audioManager;
  ASSERT_TRUE(audioManager.Start({"--namespace", device.substr(device.find('=') + 1)}));
  std::vector<std::string> shell{(program / "StartShell.exe").string(), "--root", image.string(), "--screen",
                                 "480x272", "--scripts", scripts.string()};
  std::vector<std::string> environment{device};
  if (windowed) {
    environment.insert(environment.end(), {"DISPLAY=" + server->Display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"});
  } else {
    shell.push_back("--headless");
  }
  const fs::path errors = image / "shell.errors.txt";
  int shellCode = -2;
  std::thread shellRun([&] { shellCode = RunProgram(shell, environment, 240, errors); });
  if (windowed) {
    // The person at the window: the start screen's navigation button, then each action when the
    // navigator's script stands at it.
    auto xdotool = [&](const std::string& windowClass, std::vector<std::string> words) {
      words.insert(words.begin(), {"/usr/bin/xdotool", "search", "--sync", "--class", windowClass});
      return RunProgram(words, {"DISPLAY=" + server->Display()}, 60) == 0;
    };
    auto within = [](int seconds, const std::function<bool()>& done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
      while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return done();
    };
    EXPECT_TRUE(within(60, [&] { return fs::exists(shots / "01-start-screen.png"); })) << FileText(errors);
    EXPECT_TRUE(xdotool("StartShell", {"mousemove", "--window", "%1", "83", "154", "click", "1"}));
    for (std::size_t n = 0; n < tour.Actions().size(); ++n) {
      SCOPED_TRACE("action " + std::to_string(n));
      if (!within(180, [&] { return FileLines(tour.ReadyFile()).size() > n; })) {
        ADD_FAILURE() << "the navigator's script did not get to the action";
        break;
      }
      if (tour.Actions()[n].empty()) {
        EXPECT_TRUE(xdotool("VelomarApp", {"windowmove", "%1", "0", "0"}));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // xmessage's window over the navigator's for two seconds.
        EXPECT_NE(RunProgram({"/usr/bin/xmessage", "-geometry", "480x272+0+0", "-timeout", "2", "cover"},
                             {"DISPLAY=" + server->Display()}, 30),
                  -1);
        // The navigator paints what the cover hid once its window is uncovered, however long that takes.
        Picture shown, shot;
        ASSERT_TRUE(shot.Read(shots / "10-settings.png"));
        within(60, [&] {
          shown = server->Screen(0, 0, 480, 272);
          return CompareShots(shown, shot, 8).Accepts(kTourTolerance);
        });
        EXPECT_TRUE(CompareShots(shown, shot, 8).Accepts(kTourTolerance))
            << CompareShots(shown, shot, 8) << "; the uncovered window, kept as uncovered.png";
        shown.Write(shots / "uncovered.png");
      } else {
        EXPECT_TRUE(xdotool("VelomarApp", tour.Actions()[n]));
      }
      std::ofstream(tour.GoFile(), std::ios::app) << "[" << n << "]\n";
    }
  }
  shellRun.join();
  ASSERT_EQ(shellCode, 0) << FileText(errors);
  for (int i = 0; i < 3000 && DeviceProgramRuns(device); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_FALSE(DeviceProgramRuns(device)) << "the navigator did not end";
  audioManager.Stop();

  const fs::path kept = BesideTestProgram("tour-" + mode);
  fs::create_directories(kept);
  for (const auto& entry : fs::directory_iterator(shots)) {
    fs::copy_file(entry.path(), kept / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  const fs::path goldens = fs::path(VELOMAR_SOURCE_DIR) / "programs" / "navigator" / "tests" / "data" / "tour";
  EXPECT_EQ(CheckShotAgainstGolden(shots / "01-start-screen.png", "01-start-screen.png", {}, goldens), "");
  const std::map<std::string, std::vector<std::string>> texts = ReadScreenTexts(shots / "texts.txt");
  for (const std::string& stop : tour.Stops()) {
    SCOPED_TRACE(stop);
    ASSERT_TRUE(fs::exists(shots / (stop + ".png"))) << "the tour did not get here";
    // In a window the drive runs on the real clock: the pictures of the map and the guidance are
    // taken at other places of the drive, and only the screens before it are the reviewed ones.
    if (!windowed || stop < "36") {
      EXPECT_EQ(CheckShotAgainstGolden(shots / (stop + ".png"), stop + ".png", kTourTolerance, goldens), "");
    }
    // The README shows the moving map during guidance: the tour keeps that picture current too.
    if (!windowed && stop == "50-map") {
      EXPECT_EQ(CheckShotAgainstGolden(shots / (stop + ".png"), "moving-map.png", kTourTolerance,
                                       fs::path(VELOMAR_SOURCE_DIR) / "docs" / "pictures" / "tour"),
                "");
    }
    ASSERT_EQ(texts.count(stop), 1u);
    for (const std::string& line : texts.at(stop)) EXPECT_EQ(TourTextFault(line), "") << line;
  }

  // The address typed on the computer's keyboard is the destination shown.
  const std::vector<std::string>& summary = texts.at("35-summary");
  EXPECT_NE(std::find(summary.begin(), summary.end(), "InfoText=\"Marktplatz 1^n^17033 Neubrandenburg\""), summary.end());

  // The route was guided to its end, where the destination counts as reached, and the guidance
  // spoke on the way, at the approach and at the arrival (the image has no start chime), each
  // announcement after the audio manager gave the navigator the focus.
  const std::vector<std::string> readings = FileLines(guidance);
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_NE(readings.back().find("arrived=1"), std::string::npos) << readings.back();
  std::size_t runs = 0;
  for (const std::string& line : FileLines(image / "sound.log")) runs += line.rfind("run ", 0) == 0 ? 1 : 0;
  std::printf("%s tour: %zu announcements heard on the drive, %zu focus grants of the audio manager\n", mode.c_str(),
              runs, audioManager.LinesStartingWith("focus 2").size());
  EXPECT_GE(runs, 2u) << FileText(image / "sound.log");
  EXPECT_EQ(audioManager.LinesStartingWith("focus 2").size(), runs) << FileText(image / "sound.log");
  if (fs::exists(image / "sound.log")) {
    fs::copy_file(image / "sound.log", kept / "sound.log", fs::copy_options::overwrite_existing);
  }
  // The dragged map moved: the two pictures of the map area differ.
  Picture before, after;
  ASSERT_TRUE(before.Read(shots / "50-map.png"));
  ASSERT_TRUE(after.Read(shots / "51-map-dragged.png"));
  EXPECT_GT(after.Differences(before, 0, 40, 480, 100), 4000);
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

INSTANTIATE_TEST_SUITE_P(Modes, TourEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Window" : "Headless"; });

// The German driver's audio screen: every text of it is the German skin's, the amplifier switch's
// too ("Verstärker", in the skin's code page).
TEST(TourGermanEndToEnd, TheGermanAudioScreenSpeaksGerman) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_TRUE(map.error.empty()) << map.error;
  const fs::path image = fs::temp_directory_path() / ("velomar-tour-german-" + std::to_string(getpid()));
  fs::remove_all(image);
  ASSERT_TRUE(MakeDefaultDeviceImage(image, map.bytes));
  ASSERT_TRUE(WriteImageSettings(image, [](SettingsStore& store) {
    return store.WriteDword(String(u"CommonSettings"), String(u"LangID"), 3);
  }));
  const fs::path scripts = image / "scripts";
  fs::create_directories(scripts);
  TourScript tour(image, false);
  tour.Line("wait 1").Line("wait 2000").Key("hk4").Tap(82, 43).Stop("audio-de").Line("quit");
  std::ofstream(scripts / "VelomarApp.1.script") << tour.Text();
  const std::vector<std::string> navigator{(image / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root",
                                           image.string(), "--screen", "480x272", "--headless", "--scripts",
                                           scripts.string()};
  const fs::path errors = image / "errors.txt";
  ASSERT_EQ(RunProgram(navigator, {DeviceNamespace("vtour", "german")}, 120, errors), 0) << FileText(errors);
  const std::vector<std::string> texts = ReadScreenTexts(image / "texts.txt")["audio-de"];
  const auto signal = std::find_if(texts.begin(), texts.end(), [](const std::string& line) { return line.rfind("AuSignal=", 0) == 0; });
  ASSERT_NE(signal, texts.end());
  EXPECT_EQ(signal->rfind("AuSignal=\"Verst\xE4rker: ", 0), 0u) << *signal;
  EXPECT_NE(std::find(texts.begin(), texts.end(), "SpeechButton=\"Stimme\""), texts.end()) << "the German audio screen";
  std::error_code ignored;
  fs::remove_all(image, ignored);
}

}  // namespace
