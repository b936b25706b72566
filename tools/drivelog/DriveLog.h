// The log of a drive for a person: one line when the guidance state changes (or every so often
// while it does not), the notices spoken, the recalculations and the arrival, in the order of the
// fixes, each with the fix's time of day. Road names are written as the map holds them (device
// text); the program turns the whole log into UTF-8 as it prints it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/drivelog/DriveSession.h"

class DriveLog {
 public:
  // Seconds after which an unchanged state is printed again.
  static constexpr std::int64_t kRepeatSeconds = 30;

  // Writes the whole log of the recorded drive.
  static void Write(std::ostream& out, const std::vector<DriveStep>& steps, const std::vector<DriveNotice>& notices,
                    const std::vector<DriveReroute>& reroutes);

  // Pieces of a line.
  static std::string TimeOfDay(std::int64_t timeMs);
  static std::string FollowStateText(int state);
  // A manoeuvre from its family and exit sector ("turn left", "roundabout", ...).
  static std::string ManoeuvreText(int family, int exit);
  static std::string RequestText(int state, int step);
  static std::string NoticeText(const DriveNotice& notice);

  // The speed bands of the timing table.
  static constexpr int kFirstBandKmh = 30;
  static constexpr int kLastBandKmh = 130;
  static constexpr int kBandKmh = 20;
  // The warning a driver needs before a manoeuvre.
  static constexpr double kLeastSeconds = 4.0;
  // Seconds of driving from the notice to the manoeuvre at the notice's speed; -1 when unknown or
  // standing.
  static double SecondsBefore(const DriveNotice& notice);
  // The notice that says "now" for a manoeuvre.
  static bool IsLastAnnouncement(const DriveNotice& notice);
  // How many seconds before its manoeuvre each last announcement made at a speed in [low, high)
  // came; manoeuvres already less than kLeastSeconds away when they became the next one are left
  // out.
  static std::vector<double> LastAnnouncementSeconds(const std::vector<DriveStep>& steps,
                                                     const std::vector<DriveNotice>& notices, double lowKmh,
                                                     double highKmh);
  // For each speed band, how many seconds before its manoeuvre the last announcement came: the
  // count, the least, the median and the mean.
  static void WriteTiming(std::ostream& out, const std::vector<DriveStep>& steps,
                          const std::vector<DriveNotice>& notices);
};
