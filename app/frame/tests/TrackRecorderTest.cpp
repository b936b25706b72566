// The track file under failing writes and kills: it holds whole record lines only.
#include "app/frame/TrackRecorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/PositionRecord.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/tests/support/SaveFaults.h"

namespace {

std::string TrackText(const std::u16string& devicePath) {
  std::ifstream in(ce::MapDevicePath(devicePath), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

PositionRecord TrackRecord(std::uint32_t tick) {
  PositionRecord record;
  record.tick = tick;
  record.fixStatus = 2;
  record.longitude = 13.26;
  record.latitude = 53.55;
  return record;
}

std::string TrackLine(std::uint32_t tick) {
  char line[TrackRecorder::kLineBytes];
  return std::string(line, TrackRecorder::FormatLine(TrackRecord(tick), line));
}

class TrackRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ce::CreateDirectory(u"\\tracks", nullptr)); }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
};

// A failed write leaves part of a line behind; the next record must not be glued onto it. While
// the disk stays full even the cut fails, and the next record after it makes the cut first.
TEST_F(TrackRecorderTest, AFailedWriteIsCutOffBeforeTheNextLine) {
  struct Case {
    const char* what;
    ce::DWORD error;
    bool once;
  };
  const Case cases[] = {
      {"one I/O error", ce::ERROR_WRITE_FAULT, true},
      {"a full disk, half the line written", ce::ERROR_DISK_FULL, true},
      {"a full disk that stays full", ce::ERROR_DISK_FULL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrackRecorder recorder;
    ASSERT_TRUE(recorder.Record(TrackRecord(1)));
    ASSERT_TRUE(recorder.Record(TrackRecord(2)));
    ce::SetFileFaultAtCall(1, c.error, c.once);
    EXPECT_FALSE(recorder.Record(TrackRecord(3)));
    if (!c.once) {
      EXPECT_FALSE(recorder.Record(TrackRecord(4))) << "the cut fails as well";
    }
    ce::SetFileFaultAtCall(ce::kNoWriteFault, ce::ERROR_SUCCESS);
    EXPECT_TRUE(recorder.Record(TrackRecord(5)));
    EXPECT_EQ(TrackText(recorder.GetPath()), TrackLine(1) + TrackLine(2) + TrackLine(5));
  }
}

// A recording killed at every write of its lines, before it and midway through: every finished line
// is one the recorder wrote, in order, the lines recorded before are all there, and only the very
// last can end within its line (the kill came amid its write). A new run starts a new file.
TEST_F(TrackRecorderTest, AKilledRecordingLeavesItsLinesWhole) {
  const savefaults::FaultSeam seam = savefaults::DeviceFileSeam();
  std::u16string path;
  std::vector<std::string> names;
  {
    TrackRecorder probe;
    ASSERT_TRUE(probe.Record(TrackRecord(0)));
    seam.arm(ce::kNoWriteFault, ce::ERROR_SUCCESS, false);
    ASSERT_TRUE(probe.Record(TrackRecord(1)));
    ASSERT_TRUE(probe.Record(TrackRecord(2)));
    names = savefaults::CountedCallNames(seam);
    seam.disarm();
    path = probe.GetPath();
  }
  ASSERT_EQ(savefaults::Phases(names), std::vector<std::string>{"write"}) << "each line is one write";

  // The child's recorder is made in the child: every child starts the file anew (the clock stands
  // still, so the name is the same).
  TrackRecorder* recorder = nullptr;
  for (const savefaults::KillPoint& point : savefaults::KillPoints(names)) {
    SCOPED_TRACE("killed " + point.phase);
    savefaults::KillChildAt(
        seam, point,
        [&] {
          recorder = new TrackRecorder;
          recorder->Record(TrackRecord(0));
        },
        [&] { return recorder->Record(TrackRecord(1)) && recorder->Record(TrackRecord(2)); });
    const std::string text = TrackText(path);
    std::size_t at = 0;
    std::uint32_t whole = 0;
    for (std::uint32_t tick = 0; at < text.size(); ++tick) {
      const std::string line = TrackLine(tick);
      const std::string found = text.substr(at, line.size());
      if (at + line.size() > text.size()) {
        EXPECT_EQ(found, line.substr(0, found.size())) << "the last line is no beginning of its record";
      } else {
        ASSERT_EQ(found, line) << "line " << tick;
        ++whole;
      }
      at += line.size();
    }
    EXPECT_EQ(whole, point.call == 0 ? 3u : point.call) << "the lines recorded before the kill";
  }
}

}  // namespace
