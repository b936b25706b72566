// The track file of the position manager: every real position record as one text line, in a file
// "track<local date>_<local time>.trk" created in the folder "tracks" of the first storage card
// that has one, else of the root. Without such a folder nothing is written, and the creation is
// tried again (with a new time stamp) with the next record. The file stays open, and every further
// record is appended, until the recorder goes.
#pragma once

#include <cstddef>
#include <string>

class File;
class PositionRecord;

class TrackRecorder {
 public:
  // A line holds at most this many characters with its line feed (every number of a record that a
  // device reports fits; larger ones are cut).
  static constexpr std::size_t kLineBytes = 256;

  TrackRecorder() = default;
  ~TrackRecorder();
  TrackRecorder(const TrackRecorder&) = delete;
  TrackRecorder& operator=(const TrackRecorder&) = delete;

  // Creates the file when none is open, then appends the record's line; false when no file could
  // be created or the line was not written whole.
  bool Record(const PositionRecord& record);
  bool IsOpen() const { return file_ != nullptr; }
  // The open file's device path; empty before one was created.
  const std::u16string& GetPath() const { return path_; }

  // The record's line "tick, hhmmss, longitude, latitude, course, speed, status, HDOP,
  // satellites" with its line feed; answers its length.
  static std::size_t FormatLine(const PositionRecord& record, char (&line)[kLineBytes]);

 private:
  bool Create();

  File* file_ = nullptr;
  std::u16string path_;
};
