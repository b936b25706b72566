// Test helper: a receiver's log through a pseudo-terminal into the NMEA device, whose records a
// position manager writes into its track; that track replayed by the track player at a 10 ms
// interval, whose records a second manager writes into a track of its own.
#pragma once

#include <string>
#include <vector>

#include "app/PositionRecord.h"

struct TrackRoundTrip {
  std::vector<PositionRecord> device;  // as the NMEA device reported them
  std::string firstTrack;              // the first manager's track
  std::vector<PositionRecord> replay;  // as the player reported them: two passes and the empty record between
  std::string secondTrack;             // the second manager's track of the replay
};

// Runs in a private device root with a storage card "SD" that has a folder "tracks". Empty when no
// pseudo-terminal could be made.
TrackRoundTrip RunTrackRoundTrip(const std::vector<std::string>& lines);
