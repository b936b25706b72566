// The simulated drive announced: drivelog replays the recorded Neubrandenburg drive through the
// position manager, the engine, guidance, the power-save manager, a language's prompter and the
// sound manager into the WAV sink. Each run's log must hold the notices drivelog prints for the
// plain drive, every announcement its prompter does not leave silent must sound, as a run of its
// own or, made while the run before still plays, after it in that run; recordings must play whole
// and in order after the lead-in, and the volume must follow the speed. The WAV files stay beside the test program for a person to listen to.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/SharedDataFile.h"
#include "tools/tests/support/BesideTestProgram.h"

extern char** environ;

namespace {

constexpr std::size_t kLeadIn = 1543;   // 70 ms at 22050 Hz
constexpr std::int32_t kBase = 0x8000;  // both channels' volume, as drivelog sets them
constexpr double kAudibleRms = 300.0;

std::string DriveVoiceReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a program with its output going to `stdoutFile`; true when it exits 0.
bool RunProgram(const std::vector<std::string>& args, const std::string& stdoutFile) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, (stdoutFile + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using Notice = std::tuple<int, int, int>;  // kind, phrase, type

// The notices of drivelog's ">>" lines.
std::vector<Notice> PrintedNotices(const std::string& log) {
  std::vector<Notice> notices;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(">> notice kind ");
    int kind = 0, phrase = 0, type = 0;
    if (at != std::string::npos &&
        std::sscanf(line.c_str() + at, ">> notice kind %d phrase %d type %d", &kind, &phrase, &type) == 3) {
      notices.emplace_back(kind, phrase, type);
    }
  }
  return notices;
}

struct Announcement {
  Notice notice;
  long long clockS = 0;  // the drive's clock, in seconds of the day
  int speedKmh = 0;
  int volume = 0;
  std::vector<std::string> phrases;  // "wav Audio\x.wav" or "say text", with " (last)"
};

std::vector<Announcement> ReadAnnouncements(const std::string& log) {
  std::vector<Announcement> all;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("    ", 0) == 0) {
      if (!all.empty()) all.back().phrases.push_back(line.substr(4));
      continue;
    }
    Announcement a;
    int kind = 0, phrase = 0, type = 0, h = 0, m = 0, sec = 0;
    if (std::sscanf(line.c_str(), "%d:%d:%d", &h, &m, &sec) == 3) a.clockS = (h * 60LL + m) * 60 + sec;
    if (std::sscanf(line.c_str(), "%*s %d km/h volume %d notice kind %d phrase %d type %d", &a.speedKmh, &a.volume,
                    &kind, &phrase, &type) == 5) {
      a.notice = {kind, phrase, type};
      all.push_back(a);
    }
  }
  return all;
}

// The sink's runs (their first sample, the drive times they opened and were last set a volume,
// which is at their end) and, per run, the voice volumes applied while it was open.
struct SinkRun {
  std::size_t at = 0;
  unsigned long long startMs = 0;
  unsigned long long lastMs = 0;
  std::vector<int> volumes;
};

std::vector<SinkRun> ReadSinkLog(const std::string& log) {
  std::vector<SinkRun> runs;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    unsigned long long at = 0, ms = 0;
    int category = 0, value = 0;
    if (std::sscanf(line.c_str(), "run %llu category %d format %*u/%*u/%*u at %llu", &ms, &category, &at) == 3) {
      runs.push_back({static_cast<std::size_t>(at), ms, ms, {}});
    } else if (std::sscanf(line.c_str(), "volume %llu category %d value %d", &ms, &category, &value) == 3 &&
               !runs.empty() && category == 0) {
      runs.back().volumes.push_back(value);
      runs.back().lastMs = ms;
    }
  }
  return runs;
}

// The samples of a canonical 16-bit mono WAV file (the sink's and the phrase generator's).
std::vector<std::int16_t> WavSamples(const std::string& path) {
  const std::string bytes = DriveVoiceReadFile(path);
  std::vector<std::int16_t> samples;
  if (bytes.size() < 44) return samples;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
  }
  return samples;
}

double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// The host file of a recording the prompter handed over ("wav Audio\x.wav (last)"); its 8-bit
// name in the code pages of the built languages holds no character outside Latin-1.
std::string RecordingFile(const std::string& folder, const std::string& phrase) {
  std::string name = phrase.substr(4);
  if (name.size() > 7 && name.compare(name.size() - 7, 7, " (last)") == 0) name.resize(name.size() - 7);
  std::string host;
  for (unsigned char c : name) {
    if (c == '\\') {
      host += '/';
    } else if (c >= 0x80) {
      host += static_cast<char>(0xC0 | (c >> 6));
      host += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      host += static_cast<char>(c);
    }
  }
  return folder + "/" + host;
}

std::int32_t VolumeFor(std::int32_t base, std::int32_t kmh) {
  const std::int64_t above = std::min<std::int64_t>(kmh - 50, 50);
  std::int64_t volume = base;
  if (volume > 0 && above >= 0) volume = volume * (above * 30 / 50 + 100) / 100;
  return static_cast<std::int32_t>(std::min<std::int64_t>(volume, 0xFFFF));
}

// A volume the base takes at some speed: from the base itself up to 130 % of it.
bool IsSpeedVolume(int volume) {
  for (int kmh = 0; kmh <= 100; ++kmh) {
    if (VolumeFor(kBase, kmh) == volume) return true;
  }
  return false;
}

class DriveVoiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string nmea = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
    if (nmea.empty()) return;
    std::filesystem::create_directories(Out());
    std::vector<std::string> voicegen = {VOICEGEN_PROGRAM, Phrases()};
    for (const char* code : {"de", "gb", "us", "fr", "cz", "dk", "se", "no", "fi", "gr", "pt"}) {
      voicegen.push_back(std::string(VELOMAR_SOURCE_DIR) + "/data/voice/" + code + ".tsv");
    }
    for (const char* code : {"pl", "ru", "tr"}) {
      voicegen.push_back(std::string(VELOMAR_SOURCE_DIR) + "/data/voice/" + code + ".tsv");
    }
    const std::string extract = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
    ready_ = RunProgram(voicegen, Kept("drive-voice-phrases.out")) &&
             RunProgram({DRIVELOG_PROGRAM, extract, "--cache", MapCache()}, Kept("drive-voice-plain.log"));
    if (ready_) plain_ = PrintedNotices(DriveVoiceReadFile(Kept("drive-voice-plain.log")));
  }
  static std::string Kept(const std::string& name) { return BesideTestProgram(name).string(); }
  static std::string MapCache() { return Kept("drive-voice-neubrandenburg.psf"); }
  static std::string Phrases() { return Kept("drive-voice-phrases"); }
  static std::string Out() { return Kept("drive-voice"); }

  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "the drive or the map extract is missing, or the phrases or the map were not made";
  }

  // Runs the announced drive and checks it; the seconds it took.
  void CheckDrive(const std::string& code, bool speech, double& seconds) {
    const std::string name = "drive-" + code + (speech ? "-speech" : "-recordings");
    SCOPED_TRACE(name);
    std::vector<std::string> args = {DRIVELOG_PROGRAM, MapCache(), "--voice", code, "--phrases", Phrases(), "--out", Out()};
    if (speech) args.push_back("--speech");
    const auto start = std::chrono::steady_clock::now();
    const std::string printed = Kept(name + ".stdout");
    EXPECT_TRUE(RunProgram(args, printed)) << DriveVoiceReadFile(printed + ".err");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string base = Out() + "/" + name;

    // One entry per notice posted with the change flag, in order: drivelog's >> lines of the
    // plain drive and of this one.
    const std::vector<Announcement> announcements = ReadAnnouncements(DriveVoiceReadFile(base + ".log"));
    std::vector<Notice> logged;
    for (const Announcement& a : announcements) logged.push_back(a.notice);
    EXPECT_GT(plain_.size(), 20u);
    EXPECT_EQ(logged, plain_);
    EXPECT_EQ(PrintedNotices(DriveVoiceReadFile(printed)), plain_);

    // Every announcement that handed phrases over starts a run of its own (the lead-in, then sound),
    // unless it came while the run before still played: then its recordings follow in that run,
    // after the silence while the run waited for them.
    std::vector<const Announcement*> audible;
    for (const Announcement& a : announcements) {
      if (!a.phrases.empty()) audible.push_back(&a);
    }
    const std::vector<std::int16_t> samples = WavSamples(base + ".wav");
    const std::vector<SinkRun> runs = ReadSinkLog(DriveVoiceReadFile(base + ".sound.log"));
    EXPECT_GT(audible.size(), 20u);
    // The drive time of an announcement: the first one opens the first run.
    const auto driveMs = [&](const Announcement& x) {
      return runs.empty() ? 0LL
                          : static_cast<long long>(runs[0].startMs) + (x.clockS - audible[0]->clockS) * 1000;
    };
    const std::string folder = Phrases() + "/" + code;
    int highest = 0;
    std::size_t next = 0;  // the first announcement of the run
    for (std::size_t i = 0; i < runs.size() && next < audible.size(); ++i) {
      const Announcement& a = *audible[next++];
      SCOPED_TRACE("run " + std::to_string(i) + ": notice kind " + std::to_string(std::get<0>(a.notice)) + " phrase " +
                   std::to_string(std::get<1>(a.notice)));
      const std::size_t end = i + 1 < runs.size() ? runs[i + 1].at : samples.size();
      ASSERT_LE(runs[i].at + kLeadIn, end);
      EXPECT_GT(Rms(samples, runs[i].at + kLeadIn, end), kAudibleRms) << "not audible";
      if (speech) {
        // Utterances are spoken one after the other into the player: an announcement made while
        // the run still speaks (a turn's "now" right after its longer warning that names the road)
        // is said in that run after the one before. Any other opens a run of its own when it is made.
        EXPECT_EQ(static_cast<unsigned long long>(driveMs(a)), runs[i].startMs) << "no run of its own";
        const long long nextStart = i + 1 < runs.size() ? static_cast<long long>(runs[i + 1].startMs) : LLONG_MAX;
        while (next < audible.size() && driveMs(*audible[next]) < nextStart) {
          EXPECT_LE(driveMs(*audible[next]), static_cast<long long>(runs[i].lastMs))
              << "made after the run ended, yet no run of its own";
          ++next;
        }
      }
      if (!speech) {
        EXPECT_TRUE(std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(runs[i].at),
                                samples.begin() + static_cast<std::ptrdiff_t>(runs[i].at + kLeadIn),
                                [](std::int16_t s) { return s == 0; }))
            << "no lead-in";
        // Recordings play whole and in order: the run holds each phrase's samples after the other.
        // A row that names no recording, or a name the loader refuses, adds nothing.
        std::size_t at = runs[i].at + kLeadIn;
        for (const Announcement* joined = &a;; joined = audible[next++]) {
          // A joined announcement starts after the silence the run held while it waited.
          bool afterSilence = joined != &a;
          for (const std::string& phrase : joined->phrases) {
            const std::string file = RecordingFile(folder, phrase);
            if (file.back() == '/' || file.size() < 4 || file.compare(file.size() - 4, 4, ".wav") != 0) continue;
            const std::vector<std::int16_t> recorded = WavSamples(file);
            ASSERT_FALSE(recorded.empty()) << phrase;
            if (afterSilence) {
              std::size_t leading = 0;
              while (leading < recorded.size() && recorded[leading] == 0) ++leading;
              std::size_t sound = at;
              while (sound < end && samples[sound] == 0) ++sound;
              if (sound - at > leading) at = sound - leading;
              afterSilence = false;
            }
            ASSERT_LE(at + recorded.size(), end) << phrase << " cut short";
            // The sink scales by the volume: the loudest sample of each shows where the phrase lies.
            const auto loudest = [](auto from, auto to) {
              return std::distance(from, std::max_element(from, to, [](std::int16_t x, std::int16_t y) {
                                     return std::abs(x) < std::abs(y);
                                   }));
            };
            EXPECT_EQ(loudest(samples.begin() + static_cast<std::ptrdiff_t>(at),
                              samples.begin() + static_cast<std::ptrdiff_t>(at + recorded.size())),
                      loudest(recorded.begin(), recorded.end()))
                << phrase << " out of place";
            at += recorded.size();
          }
          // Sound left in the run is the next announcement's.
          if (next >= audible.size() || std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(std::min(at, end)),
                                                    samples.begin() + static_cast<std::ptrdiff_t>(end),
                                                    [](std::int16_t s) { return s == 0; })) {
            break;
          }
        }
        EXPECT_EQ(at, end) << "the run holds other sound than its phrases";
      }
      // The voice's volume when the notice came is the base raised for the speed; while the run
      // plays, each fix applies the volume of its speed (the device's own volume, restored at the
      // run's end, is the top one).
      EXPECT_EQ(a.volume, VolumeFor(kBase, a.speedKmh));
      std::vector<int> voice;
      for (int v : runs[i].volumes) {
        if (v < 0xFFFE) voice.push_back(v);
      }
      ASSERT_FALSE(voice.empty()) << "no voice volume applied";
      for (int v : voice) EXPECT_TRUE(IsSpeedVolume(v)) << v;
      highest = std::max(highest, *std::max_element(voice.begin(), voice.end()));
    }
    EXPECT_EQ(next, audible.size()) << "announcements without sound";
    EXPECT_GT(highest, kBase) << "the volume never rose with the speed";
  }

  static bool ready_;
  static std::vector<Notice> plain_;
};

bool DriveVoiceTest::ready_ = false;
std::vector<Notice> DriveVoiceTest::plain_;

// The drive keeps to the loaded map from its start to its destination: no notice says that the
// car leaves the map (type 6), neither at the start of the route nor later.
TEST_F(DriveVoiceTest, NoWarningOfLeavingTheMapOnADriveInsideIt) {
  for (const Notice& notice : plain_) {
    EXPECT_NE(std::get<2>(notice), 6) << "kind " << std::get<0>(notice) << " phrase " << std::get<1>(notice);
  }
}

TEST_F(DriveVoiceTest, GermanEnglishAndCzechWholeDrives) {
  const struct {
    const char* code;
    bool speech;
  } runs[] = {{"de", false}, {"de", true}, {"gb", true}, {"cz", false}};
  for (const auto& r : runs) {
    double seconds = 0;
    CheckDrive(r.code, r.speech, seconds);
    std::printf("drive %s %s: %.1f s\n", r.code, r.speech ? "speech" : "recordings", seconds);
  }
}

// The other languages whose prompters are built, from their recordings.
TEST_F(DriveVoiceTest, TheOtherBuiltLanguages) {
  for (const char* code : {"us", "fr", "dk", "se", "no", "fi", "gr", "pt"}) {
    double seconds = 0;
    CheckDrive(code, false, seconds);
    std::printf("drive %s recordings: %.1f s\n", code, seconds);
  }
}

TEST_F(DriveVoiceTest, PolishRussianAndTurkish) {
  for (const char* code : {"pl", "ru", "tr"}) {
    double seconds = 0;
    CheckDrive(code, false, seconds);
    std::printf("drive %s recordings: %.1f s\n", code, seconds);
  }
}

}  // namespace
