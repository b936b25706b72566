// Reads a recorded track file line by line back into position records. A track file comes from
// outside (the user opens any ".trk"), so every number is read by the receiver's rules: a
// position, speed or course that is malformed, not finite or out of range is not valid, and the
// integers are bounded.
//
// A line: "tick, hhmmss, longitude, latitude, course, speed[, status[, HDOP[, satellites]]]".
#pragma once

#include <cstddef>

class PositionRecord;
class StreamReader;

class TrackFileReader {
 public:
  // Longer lines are cut: the rest is read as the next line.
  static constexpr std::size_t kMaxLineBytes = 255;
  static constexpr int kMinFields = 6;
  // Without a status field the line counts as a valid fix; without HDOP this stands, not valid.
  static constexpr float kDefaultHdop = 50.0f;
  // The date every replayed record carries.
  static constexpr int kReplayYear = 2004;
  static constexpr int kReplayMonth = 12;
  static constexpr int kReplayDay = 24;

  enum class Result {
    kFix,      // the record holds the line's fix
    kEnd,      // end of the file (or an empty line): the record is untouched
    kSkipped,  // a line that holds no fix
  };

  // Reads one line byte by byte and parses it into the record.
  static Result ReadRecord(StreamReader& reader, PositionRecord& record);
  // Parses one line (changed in place); false when it has fewer than six fields or its tick or
  // time is no bounded integer.
  static bool ParseLine(char* line, PositionRecord& record);
};
