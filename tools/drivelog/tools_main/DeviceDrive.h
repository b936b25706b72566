// The drive of an NMEA log as the program receives it: the log goes through a pseudo-terminal
// into the program's NMEA device, and its valid position records become the drive's fixes.
#pragma once

#include <string>

class DriveTrack;

// False (with the reason in `error`) when the log cannot be played or gives no valid fix.
bool ReadDriveThroughDevice(const std::string& path, DriveTrack& track, std::string& error);
