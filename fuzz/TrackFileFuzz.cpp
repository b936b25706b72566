// A track file as the user may open one: every line through the track reader, as the track player
// reads it.
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/PositionRecord.h"
#include "devices/position/TrackFileReader.h"
#include "foundation/tests/support/ScriptedReader.h"
#include "fuzz/FuzzTargets.h"

// A value that is kept is a finite number within its range.
int FuzzTrackFile(const std::uint8_t* data, std::size_t size) {
  ScriptedReader input(std::string(reinterpret_cast<const char*>(data), size));
  // Each read takes at least one byte, so the file ends after at most size + 1 reads.
  for (std::size_t reads = 0; reads <= size; ++reads) {
    PositionRecord r;
    const TrackFileReader::Result result = TrackFileReader::ReadRecord(input, r);
    if (result == TrackFileReader::Result::kEnd && input.Exhausted()) break;
    if (result != TrackFileReader::Result::kFix) continue;
    if (!std::isfinite(r.latitude) || !std::isfinite(r.longitude) || !std::isfinite(r.course) ||
        !std::isfinite(r.speed) || !std::isfinite(r.hdop) || !(std::fabs(r.latitude) <= 90.0) ||
        !(std::fabs(r.longitude) <= 180.0) || !(std::fabs(r.course) <= 360.0) ||
        (r.fixStatus != PositionRecord::kNoFix && r.fixStatus != PositionRecord::kValidFix) ||
        (r.satellitesValid && (r.satellites < 0 || r.satellites > 255))) {
      std::abort();
    }
  }
  return 0;
}
