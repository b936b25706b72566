// A drive through the whole program beside the device's audio manager, as ./run.sh powers the
// device on: the audio manager (a process of the device) runs before the navigator starts, the
// navigator registers on its channel "Navigation" and asks it for the focus before each
// announcement. The same drive on the same image without an audio manager is the measure: every
// announcement it played is played beside the audio manager too, each after the focus was given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/AudioManagerProcess.h"
#include "support/TownImage.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSuite[] = "vamdrive";

// A drive to arrival: its recorded fixes, where it ends and how long it takes.
struct AnnouncedDrive {
  const char* name;
  const char* file;  // below the source folder
  const char* destination;
  int milliseconds;
};

// The tour's drive down Stargarder Strasse (it stands for 8 s first), and the demo's drive across
// the town, 37 minutes with its turns.
const AnnouncedDrive kAnnouncedDrives[] = {
    {"short", "programs/navigator/tests/data/tour-stargarder-strasse.nmea", "53.557750 13.261158", 130000},
    {"town", "data/drives/neubrandenburg-sim-car38.nmea", "53.43074 13.12780", 2260000},
};

struct DriveHeard {
  ImageRun run;
  std::vector<std::string> guidance;
  std::vector<std::string> soundRuns;  // the sound log's "run" lines
};

class AudioManagerDriveEndToEndTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    image_ = new TownImage("amdrive");
    voiced_ = image_->Ready() &&
              RunProgram({VOICEGEN_PATH, (image_->Path() / "Storage" / "Velomar" / "res").string(),
                          std::string(VELOMAR_SOURCE_DIR) + "/data/voice/gb.tsv"},
                         {}, 120) == 0;
  }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(image_->Ready());
    ASSERT_TRUE(voiced_) << "the phrase generator made the British recordings";
  }

  // Routes to the drive's end, drives it to arrival on the test clock and reads the guidance there.
  static DriveHeard Drive(const AnnouncedDrive& drive, const std::string& name) {
    DriveHeard heard;
    const auto script = [&drive](const fs::path& root) {
      std::ostringstream text;
      text << "wait 1\nwait 2000\nroute " << drive.destination << "\ndrive "
           << (fs::path(VELOMAR_SOURCE_DIR) / drive.file).string() << "\nwait " << drive.milliseconds
           << "\nidle\nguidance " << (root / "guidance.txt").string() << "\nquit\n";
      return text.str();
    };
    const auto keep = [&](const fs::path& root) {
      heard.guidance = FileLines(root / "guidance.txt");
      for (const std::string& line : FileLines(root / "sound.log")) {
        if (line.rfind("run ", 0) == 0) heard.soundRuns.push_back(line);
      }
      KeepBesideTestProgram(root / "sound.log", "amdrive-" + std::string(drive.name) + "-" + name + ".sound.log");
    };
    heard.run = RunOnImageCopy(image_->Path(), std::string(drive.name) + "-" + name, script, {"480x272", kSuite, 900}, keep);
    return heard;
  }

  static inline TownImage* image_ = nullptr;
  static inline bool voiced_ = false;
};

TEST_F(AudioManagerDriveEndToEndTest, EveryAnnouncementIsPlayedBesideTheAudioManager) {
  for (const AnnouncedDrive& drive : kAnnouncedDrives) {
    SCOPED_TRACE(drive.name);
    const DriveHeard alone = Drive(drive, "alone");
    ASSERT_EQ(alone.run.code, 0) << alone.run.errors;
    ASSERT_EQ(alone.guidance.size(), 1u);
    EXPECT_NE(alone.guidance[0].find("arrived=1"), std::string::npos) << alone.guidance[0];
    ASSERT_GE(alone.soundRuns.size(), 2u) << "the drive is announced on the way and at the arrival";

    // The audio manager as ./run.sh starts it: in the device's namespace, before the navigator.
    AudioManagerProcess manager;
    ASSERT_TRUE(manager.Start({"--namespace", std::string(kSuite) + "-" + std::to_string(getpid()) + "-" +
                                                  drive.name + "-manager"}));
    const DriveHeard beside = Drive(drive, "manager");
    manager.Stop();
    ASSERT_EQ(beside.run.code, 0) << beside.run.errors;
    ExpectNoSanitizerReports(beside.run.errors);
    ASSERT_EQ(beside.guidance.size(), 1u);
    EXPECT_NE(beside.guidance[0].find("arrived=1"), std::string::npos) << beside.guidance[0];
    EXPECT_EQ(manager.LinesStartingWith("recv Register from 2").size(), 1u) << "the navigator registered";
    std::printf("%s drive: %zu announcements played alone, %zu beside the audio manager\n", drive.name,
                alone.soundRuns.size(), beside.soundRuns.size());
    EXPECT_EQ(beside.soundRuns.size(), alone.soundRuns.size()) << "every announcement was played";
    // Each run of sound had the focus, and gave it back.
    EXPECT_EQ(manager.LinesStartingWith("focus 2").size(), beside.soundRuns.size());
    EXPECT_EQ(manager.LinesStartingWith("focus none").size(), beside.soundRuns.size());
  }
}

}  // namespace
