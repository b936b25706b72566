// The drive of an NMEA log as the program receives it: the log goes through a pseudo-terminal
// into the program's NMEA device, and its valid position records become the drive's fixes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app/PositionRecord.h"

class DriveTrack;

// False (with the reason in `error`) when the log cannot be played or gives no valid fix. With
// `kept`, the device's record of each fix is kept under the fix's time.
bool ReadDriveThroughDevice(const std::string& path, DriveTrack& track, std::string& error,
                            std::map<std::int64_t, PositionRecord>* kept = nullptr);
