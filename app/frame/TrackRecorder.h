// The track file of the position manager: every real position record as one text line, in a file
// "track<local date>_<local time>.trk" created in the folder "tracks" of the first storage card
// that has one, else of the root. Without such a folder nothing is written, and the creation is
// tried again (with a new time stamp) with the next record. The file stays open, and every further
// record is appended, until the recorder goes. A line that fails to be written whole is cut off
// again before the next one, so the file holds whole lines only (a power cut or a kill can end it
// within its last line, and the next run writes a new file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Types.h"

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
  bool IsOpen() const { return file_ != ce::INVALID_HANDLE_VALUE; }
  // The open file's device path; empty before one was created.
  const std::u16string& GetPath() const { return path_; }

  // The record's line "tick, hhmmss, longitude, latitude, course, speed, status, HDOP,
  // satellites" with its line feed; answers its length.
  static std::size_t FormatLine(const PositionRecord& record, char (&line)[kLineBytes]);

 private:
  bool Create();

  ce::HANDLE file_ = ce::INVALID_HANDLE_VALUE;
  std::u16string path_;
  std::uint64_t end_ = 0;  // bytes of the whole lines written
  bool cut_ = false;       // a write failed: the file is cut back to end_ before the next line
};
