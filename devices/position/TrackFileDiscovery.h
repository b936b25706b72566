// Lists the recorded tracks: the "*.trk" files in "tracks\" of each storage card, then of the
// program folder, each named by its full path. (The open-file screen lists another folder, the
// program folder's "Tracks\" with its subfolders; the two lists are kept apart.)
#pragma once

#include "devices/position/PosDeviceDiscovery.h"

class TrackFileDiscovery : public PosDeviceDiscovery {
 public:
  int Discover() override;
};
