// A long drive through the whole program: VelomarApp headless on a copy of the default device image
// with the compiled Neubrandenburg map, the British recordings and the simulated FM receiver. Each
// hour of driving plays the longest recorded drive, far off the map, then asks for a new route
// across Neubrandenburg and plays the simulated car's drive along it (the device switches between
// the map and the turn-by-turn view by itself, and speaks its announcements); a traffic message
// arrives every five minutes and ends by its duration or by a cancellation. So the first hour
// already meets all that the later ones do: the jump back onto the map, a new route and the guided
// drive. At the end of every hour the script holds the program while the test reads the process's
// memory, threads and open handles from /proc: from the end of the first hour on, the threads and
// the handles never grow and the memory grows by less than 2 %, and from the end of the second by
// less than 1 %; the program ends without a sanitizer report (a leak included, in the sanitizer
// build).
//
// Three hours of driving by default (about a minute): the first, and two to show that nothing grows
// after it. VELOMAR_LONG_DRIVE_HOURS asks for more (bench/long-drive.sh runs eight and prints the
// figures), VELOMAR_LONG_DRIVE_PROGRAM for another build's program.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/SettingsStoreAccess.h"
#include "support/ProgramRun.h"
#include "support/TmcMapImage.h"
#include "support/TownImage.h"
#include "tools/SharedDataFile.h"

namespace {

namespace fs = std::filesystem;

constexpr char kLongDriveSim[] = "nmea/drives/neubrandenburg-sim-car38.nmea";
constexpr char kLongDriveRecorded[] = "nmea/drives/bradford-2008-car.nmea";
constexpr int kHourMs = 3600 * 1000;

// What /proc says of a process.
struct ProcessFigures {
  long rssKb = -1;   // VmRSS
  long peakKb = -1;  // VmHWM
  int threads = -1;  // entries of /proc/<pid>/task
  int handles = -1;  // entries of /proc/<pid>/fd
};

long StatusKb(const std::string& status, const std::string& name) {
  const std::size_t at = status.find("\n" + name + ":");
  return at == std::string::npos ? -1 : std::strtol(status.c_str() + at + name.size() + 2, nullptr, 10);
}

int Entries(const fs::path& folder) {
  std::error_code error;
  int count = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
  return error ? -1 : count;
}

ProcessFigures ReadProcessFigures(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  const std::string status = "\n" + FileText(proc / "status");
  ProcessFigures figures;
  figures.rssKb = StatusKb(status, "VmRSS");
  figures.peakKb = StatusKb(status, "VmHWM");
  figures.threads = Entries(proc / "task");
  figures.handles = Entries(proc / "fd");
  return figures;
}

std::string Describe(const ProcessFigures& f) {
  std::ostringstream text;
  text << "VmRSS " << f.rssKb << " kB, VmHWM " << f.peakKb << " kB, " << f.threads << " threads, " << f.handles
       << " open handles";
  return text.str();
}

int LongDriveHours() {
  const char* text = std::getenv("VELOMAR_LONG_DRIVE_HOURS");
  const int hours = text != nullptr ? std::atoi(text) : 3;
  return hours >= 3 ? hours : 3;
}

// VELOMAR_LONG_DRIVE_PROGRAM names another build's VelomarApp to run (the sanitizer build's, whose
// leak check at exit then covers the whole drive); false when it cannot be linked in.
bool UseProgramOfTheEnvironment(const fs::path& program) {
  const char* other = std::getenv("VELOMAR_LONG_DRIVE_PROGRAM");
  if (other == nullptr || *other == '\0') return true;
  std::error_code error;
  fs::remove(program / "VelomarApp.exe", error);
  fs::create_symlink(fs::absolute(other), program / "VelomarApp.exe", error);
  return !error && fs::exists(program / "VelomarApp.exe");
}

class LongDriveEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The map's own TMC table gives the messages their locations.
    image_ = new fs::path(fs::temp_directory_path() / ("velomar-long-drive-" + std::to_string(getpid())));
    bool made = false;
    const std::optional<TmcDerivedTable> table = MakeTmcMapImage(*image_, 4, made);
    if (!table) return;
    table_ = new TmcDerivedTable(*table);
    const fs::path program = *image_ / "Storage" / "Velomar";
    imageMade_ =
        made &&
        WriteImageSettings(*image_, [](SettingsStore& store) {
          SettingsStoreAccess settings(&store);
          // At the simulated drive's start, the receiver simulated, the views switched by the device.
          return WriteDriveStart(settings) && settings.WriteString(u"CommonSettings", u"RdsTmcPort", u"simulation") &&
                 settings.WriteDword(u"RouteOptions", u"AutoSwitchToRasterMap", 0);
        }) &&
        UseProgramOfTheEnvironment(program) && AddStartChime(*image_) &&
        RunProgram({VOICEGEN_PATH, (program / "res").string(), std::string(VELOMAR_SOURCE_DIR) + "/data/voice/gb.tsv"},
                   {}, 600) == 0;
  }
  static void TearDownTestSuite() {
    if (image_ != nullptr) {
      std::error_code ignored;
      fs::remove_all(*image_, ignored);
    }
    delete image_;
    delete table_;
    image_ = nullptr;
    table_ = nullptr;
  }
  void SetUp() override {
    sim_ = FindSharedDataFile(VELOMAR_SOURCE_DIR, kLongDriveSim);
    recorded_ = FindSharedDataFile(VELOMAR_SOURCE_DIR, kLongDriveRecorded);
    if (sim_.empty() || recorded_.empty()) GTEST_SKIP() << "the NMEA drives are missing";
    if (table_ == nullptr) GTEST_SKIP() << "the map extract is missing or did not compile with one TMC table";
    ASSERT_TRUE(imageMade_) << "the skin generator, the settings or the phrase generator failed";
  }

  // The receiver's scenario: a station with TMC, then every five minutes a message on the next of
  // four locations of the map's table that lasts a quarter of an hour by its duration code, every
  // third one cancelled after half the interval.
  static std::string Scenario(int hours) {
    std::ostringstream scenario;
    scenario << "station 945 4 5 NDR 2\nwait 500\nready\nwait 1500\nprovider VLM TMC\n";
    for (int k = 0; k < hours * 12; ++k) {
      const unsigned location = table_->locations[static_cast<std::size_t>(k % 4)].code;
      scenario << "tmc ltc=" << int{table_->tmcCountry} << " ltn=" << int{table_->tableNumber} << " loc=" << location
               << " ext=1 dir=" << (k % 2) << " dur=1 kind=2 events=" << (k % 2 == 0 ? "101:0" : "401:0") << "\n"
               << "wait 150000\n";
      if (k % 3 == 0) scenario << "cancel " << location << "\n";
      scenario << "wait 150000\n";
    }
    return scenario.str();
  }

  // Each hour: the recorded drive, then the simulated one with a new route along it, read every ten
  // minutes; at the end of each hour the program is held while the test reads its figures. The route
  // is asked for half a minute into the drive: after the jump from the recorded drive far away,
  // the position takes a few fixes to be trusted, and a route asked for before starts nowhere.
  std::string Script(int hours, const fs::path& readings, const fs::path& traffic, const fs::path& marks,
                     const fs::path& go) const {
    std::ostringstream script;
    script << "wait 1\nwait 2000\ntap 280 244\n";
    for (int hour = 1; hour <= hours; ++hour) {
      int spent = 0;
      script << "drive " << recorded_ << "\nwait 1160000\n";
      spent += 1160000;
      script << "drive " << sim_ << "\nwait 30000\nroute 53.43074 13.12780 traffic\n";
      spent += 30000;
      for (int reading = 0; reading < 3; ++reading) {
        script << "wait 600000\nguidance " << readings.string() << "\ntmc " << traffic.string() << "\n";
        spent += 600000;
      }
      script << "wait " << (kHourMs - spent) << "\n";
      script << "guidance " << marks.string() << "\nawait " << go.string() << " measured-after-" << hour
             << "-hours 3600\n";
    }
    script << "quit\n";
    return script.str();
  }

  std::string sim_;
  std::string recorded_;
  static TmcDerivedTable* table_;
  static fs::path* image_;
  static bool imageMade_;
};

TmcDerivedTable* LongDriveEndToEndTest::table_ = nullptr;
fs::path* LongDriveEndToEndTest::image_ = nullptr;
bool LongDriveEndToEndTest::imageMade_ = false;

TEST_F(LongDriveEndToEndTest, MemoryThreadsAndHandlesStayFlatOverHoursOfDriving) {
  const int hours = LongDriveHours();
  const fs::path root = *image_;
  const fs::path readings = root / "guidance.txt";
  const fs::path traffic = root / "traffic.txt";
  const fs::path marks = root / "marks.txt";
  const fs::path go = root / "go.txt";
  std::ofstream(root / ".device") << "libraries = gpstmc.dll\ngpstmc scenario = tmc.scn\n";
  std::ofstream(root / "tmc.scn") << Scenario(hours + 1);
  std::ofstream(root / "script.txt") << Script(hours, readings, traffic, marks, go);
  std::ofstream(go).flush();

  // Whenever the script has left a mark, the figures of that point; then the script goes on.
  std::vector<ProcessFigures> figures;
  std::vector<double> realSeconds;
  const auto started = std::chrono::steady_clock::now();
  const auto watch = [&](pid_t pid) {
    if (FileLines(marks).size() <= figures.size()) return;
    figures.push_back(ReadProcessFigures(pid));
    realSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    std::ofstream(go, std::ios::app) << "measured-after-" << figures.size() << "-hours\n";
  };
  const int code = RunProgram({(root / "Storage" / "Velomar" / "VelomarApp.exe").string(), "--root", root.string(),
                               "--screen", "480x272", "--headless", "--script", (root / "script.txt").string()},
                              {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DeviceNamespace("vlong", "drive")},
                              hours * 3600, root / "errors.txt", watch);
  const std::string errors = FileText(root / "errors.txt");
  ASSERT_EQ(code, 0) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;

  // Guidance followed each hour's route, and the device spoke.
  const std::vector<std::string> lines = FileLines(readings);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(hours * 3)) << errors;
  for (int hour = 0; hour < hours; ++hour) {
    SCOPED_TRACE("hour " + std::to_string(hour + 1));
    EXPECT_NE(lines[static_cast<std::size_t>(hour * 3)].find("guidance-active=1 on-route=1"), std::string::npos)
        << lines[static_cast<std::size_t>(hour * 3)];
  }
  // The radio's messages reached the engine's store and left it again.
  const std::vector<std::string> stored = FileLines(traffic);
  ASSERT_EQ(stored.size(), lines.size());
  std::set<std::string> held;
  for (const std::string& line : stored) held.insert(line.substr(line.find("locations=")));
  EXPECT_EQ(held.count("locations="), 0u) << "a message at every reading";
  EXPECT_GE(held.size(), 3u) << "the messages changed";
  const std::string sound = FileText(root / "sound.log");
  std::size_t spoken = 0;
  for (std::size_t at = sound.find("run "); at != std::string::npos; at = sound.find("run ", at + 1)) ++spoken;
  EXPECT_GE(spoken, static_cast<std::size_t>(hours * 5)) << "announcements were played";

  // The figures of every hour: from the end of the first on, nothing may grow.
  ASSERT_EQ(figures.size(), static_cast<std::size_t>(hours));
  for (std::size_t hour = 0; hour < figures.size(); ++hour) {
    std::printf("after %zu hour%s of driving (%.0f s): %s\n", hour + 1, hour == 0 ? "" : "s", realSeconds[hour],
                Describe(figures[hour]).c_str());
  }
  const ProcessFigures& first = figures[0];
  const ProcessFigures& second = figures[1];
  const ProcessFigures& last = figures.back();
  const auto growthFrom = [](const ProcessFigures& from, const ProcessFigures& to) {
    return 100.0 * static_cast<double>(to.rssKb - from.rssKb) / static_cast<double>(from.rssKb);
  };
  const auto growth = [&](const ProcessFigures& to) { return growthFrom(first, to); };
  std::printf("growth after the first hour: VmRSS %+.2f %%, threads %+d, handles %+d\n", growth(last),
              last.threads - first.threads, last.handles - first.handles);
  std::printf("growth after the second hour: VmRSS %+.2f %%\n", growthFrom(second, last));
  std::fflush(stdout);
  ASSERT_GT(first.rssKb, 0);
  ASSERT_GT(first.threads, 0);
  ASSERT_GT(first.handles, 0);
  // Another build's program (the sanitizer build's) holds freed memory in its quarantine: its
  // memory says nothing of the program's own.
  const char* other = std::getenv("VELOMAR_LONG_DRIVE_PROGRAM");
  const bool ownMemory = other == nullptr || *other == '\0';
  for (std::size_t hour = 1; hour < figures.size(); ++hour) {
    SCOPED_TRACE("after " + std::to_string(hour + 1) + " hours");
    if (ownMemory) {
      EXPECT_LT(growth(figures[hour]), 2.0);
      // Past the first hour's step the memory stays flat: a growth of some kilobytes an hour
      // crosses this within a day of driving.
      EXPECT_LT(growthFrom(second, figures[hour]), 1.0);
    }
    EXPECT_LE(figures[hour].threads, first.threads);
    EXPECT_LE(figures[hour].handles, first.handles);
  }
}

}  // namespace
