/*
 * Turns NMEA text into a list of timed fixes, resamples that list at a steady speed and writes it
 * back as NMEA. Reading checks each line's frame and checksum, splits it at the commas and parses
 * the fields; an RMC sentence makes a fix and a following GGA sentence only adds its satellite
 * count. Parsed and resampled fixes both enter through Append, which keeps the times strictly
 * growing across midnight. The writer puts RMC before GGA with the same time text, the order the
 * reader needs to pair them.
 */
#include "tools/drivelog/DriveTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

namespace {

constexpr double kKnotsToKmh = 1.852;
// Distances treat the Earth as a sphere of this radius.
constexpr double kEarthRadiusMetres = 6371000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;

std::vector<std::string> Fields(const std::string& body) {
  std::vector<std::string> fields;
  std::string field;
  std::stringstream in(body);
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline yields nothing after a final comma, so the empty last field is added here: "a,b,"
  // gives three fields. Without it the field counts tested in ReadText would come out one short.
  if (!body.empty() && body.back() == ',') fields.emplace_back();
  return fields;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The sentence between '$' and '*' when the checksum (if any) matches; empty otherwise.
std::string SentenceBody(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  if (line.empty() || line[0] != '$' || line.size() > DriveTrack::kMaxLineLength) return std::string();
  const std::size_t star = line.find('*');
  if (star == std::string::npos) return line.substr(1);
  // Exactly two characters must follow the star; the trailing line ends and blanks are already
  // gone.
  if (star + 3 != line.size()) return std::string();
  const int high = HexDigit(line[star + 1]);
  const int low = HexDigit(line[star + 2]);
  if (high < 0 || low < 0) return std::string();
  unsigned sum = 0;
  // The checksum is the XOR of the characters strictly between '$' and '*'. The unsigned char cast
  // keeps bytes above 127 from being sign-extended, so the sum stays within 0 to 255.
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  if (sum != static_cast<unsigned>(high * 16 + low)) return std::string();
  return line.substr(1, star - 1);
}

// The whole text must be a number: strtod has to stop at the terminator, and "nan" or "inf" is
// refused. A failed call may still have changed value, so callers must not use it then.
bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(value);
}

// ddmm.mmmm (or dddmm.mmmm) with its hemisphere letter.
bool ParseAngle(const std::string& text, const std::string& hemisphere, double limit, double& degrees) {
  double raw = 0;
  if (!ParseNumber(text, raw) || raw < 0) return false;
  // The hundreds are whole degrees and the rest is minutes: 4807.038 gives 48 and 7.038, so
  // 48.1173 degrees.
  const double whole = std::floor(raw / 100.0);
  const double minutes = raw - whole * 100.0;
  if (minutes >= 60.0) return false;
  degrees = whole + minutes / 60.0;
  if (degrees > limit) return false;
  if (hemisphere == "S" || hemisphere == "W") {
    degrees = -degrees;
  } else if (hemisphere != "N" && hemisphere != "E") {
    return false;
  }
  return true;
}

bool ParseTime(const std::string& text, DriveFix& fix) {
  double raw = 0;
  if (text.size() < 6 || !ParseNumber(text, raw) || raw < 0) return false;
  const int hour = std::atoi(text.substr(0, 2).c_str());
  const int minute = std::atoi(text.substr(2, 2).c_str());
  // Taking hour and minute off the full number leaves the seconds with their fraction: 123519.50
  // gives 19.5 and a time of 45319500 ms. Digits missing before the point make this negative or
  // too large, and the check below refuses it. Values from 60 up to 61 pass, which leaves room for
  // a leap second.
  const double seconds = raw - hour * 10000.0 - minute * 100.0;
  if (hour > 23 || minute > 59 || seconds < 0 || seconds >= 61) return false;
  fix.timeMs = (hour * 3600LL + minute * 60LL) * 1000LL + std::llround(seconds * 1000.0);
  return true;
}

// Expects ddmmyy and reads the year as 2000 to 2099. The day is checked against 31 whatever the
// month, and the fix's date fields are written even when the result is false.
bool ParseDate(const std::string& text, DriveFix& fix) {
  if (text.size() != 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  fix.day = std::atoi(text.substr(0, 2).c_str());
  fix.month = std::atoi(text.substr(2, 2).c_str());
  fix.year = 2000 + std::atoi(text.substr(4, 2).c_str());
  return fix.day >= 1 && fix.day <= 31 && fix.month >= 1 && fix.month <= 12;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const DriveFix& f) {
  return os << "fix{" << f.timeMs << " ms " << f.position << " " << f.speedKmh << " km/h " << f.course << " deg "
            << f.satellites << " sat}";
}

double GroundMetres(const GeoCoord& a, const GeoCoord& b) {
  const double lat1 = a.latitude * kDegToRad;
  const double lat2 = b.latitude * kDegToRad;
  const double dLat = lat2 - lat1;
  const double dLon = (b.longitude - a.longitude) * kDegToRad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Haversine formula. Rounding can lift the root slightly above 1 for opposite points, where asin
  // would return NaN, hence the min.
  return 2.0 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

// The initial course of the great circle from a to b. atan2 takes the east part first and the
// north part second, so 0 is north and 90 east; western courses come out negative and are moved up
// by 360.
double CourseDegrees(const GeoCoord& a, const GeoCoord& b) {
  const double lat1 = a.latitude * kDegToRad;
  const double lat2 = b.latitude * kDegToRad;
  const double dLon = (b.longitude - a.longitude) * kDegToRad;
  const double y = std::sin(dLon) * std::cos(lat2);
  const double x = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(dLon);
  double course = std::atan2(y, x) / kDegToRad;
  if (course < 0) course += 360.0;
  return course;
}

bool DriveTrack::Read(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    error_ = "cannot open " + path;
    return false;
  }
  return ReadText(in);
}

void DriveTrack::Clear() {
  fixes.clear();
  error_.clear();
  // A day offset left from an earlier log would shift every time of the next one.
  dayOffset_ = 0;
}

bool DriveTrack::Append(DriveFix fix) {
  // Midnight passes: the times keep growing.
  if (!fixes.empty() && fix.timeMs + dayOffset_ < fixes.back().timeMs - 12LL * 3600 * 1000) {
    // Only a drop of more than 12 hours counts as midnight; smaller steps back are left to the
    // check below. After 23:59:59 (86399000) a time of 0 becomes 86400000, one second later.
    dayOffset_ += 24LL * 3600 * 1000;
  }
  fix.timeMs += dayOffset_;
  if (!fixes.empty() && fix.timeMs <= fixes.back().timeMs) return false;  // repeated or backwards
  fixes.push_back(fix);
  return true;
}

bool DriveTrack::ReadText(std::istream& in) {
  Clear();
  std::string line;
  std::string lastRmcTime;
  while (std::getline(in, line)) {
    const std::string body = SentenceBody(line);
    // Also drops the empty body of a refused line, so f[0] exists below.
    if (body.size() < 6) continue;
    const std::vector<std::string> f = Fields(body);
    // The last three letters name the sentence whatever the talker prefix, so GPRMC and GNRMC are
    // read alike.
    const std::string type = f[0].size() >= 5 ? f[0].substr(f[0].size() - 3) : std::string();
    if (type == "RMC") {
      if (f.size() < 10 || f[2] != "A") continue;
      DriveFix fix;
      double lat = 0, lon = 0;
      if (!ParseTime(f[1], fix) || !ParseAngle(f[3], f[4], 90.0, lat) || !ParseAngle(f[5], f[6], 180.0, lon)) continue;
      double knots = 0, course = 0;
      // An unusable speed or course becomes 0 and the fix is kept, while a bad time, position or
      // date discards it.
      if (!ParseNumber(f[7], knots) || knots < 0 || knots > 1000) knots = 0;
      if (!ParseNumber(f[8], course) || course < 0 || course >= 360.0) course = 0;
      if (!ParseDate(f[9], fix)) continue;
      fix.position = GeoCoord(lat, lon);
      fix.speedKmh = knots * kKnotsToKmh;
      fix.course = course;
      if (!Append(fix)) continue;
      // Set only once the fix is stored, so the GGA of a dropped RMC normally finds no match and
      // cannot overwrite the count of the fix before it. The times are compared as text and must
      // be written identically.
      lastRmcTime = f[1];
    } else if (type == "GGA") {
      if (f.size() < 8 || fixes.empty() || f[1] != lastRmcTime) continue;
      double satellites = 0;
      if (ParseNumber(f[7], satellites) && satellites >= 0 && satellites <= 99) {
        fixes.back().satellites = static_cast<int>(satellites);
      }
    }
  }
  if (fixes.empty()) {
    error_ = "no valid fix in the log";
    return false;
  }
  return true;
}

DriveTrack DriveTrack::SteadyCopy(double kmh) const {
  DriveTrack steady;
  if (fixes.empty() || kmh <= 0) return steady;
  const double step = kmh / 3.6;  // metres a second
  DriveFix fix = fixes.front();
  fix.speedKmh = kmh;
  double wanted = 0.0;  // along the line from the first fix
  double passed = 0.0;  // along the line to the start of piece i
  // wanted and passed run on across the pieces, so the spacing carries over corners. At 36 km/h
  // the step is 10 m: a 25 m piece gets fixes at 0, 10 and 20, and the next, 20 m long, starts at
  // 30 with share 0.25. A remainder shorter than a step gets no fix.
  for (std::size_t i = 0; i + 1 < fixes.size(); ++i) {
    const DriveFix& a = fixes[i];
    const DriveFix& b = fixes[i + 1];
    const double length = GroundMetres(a.position, b.position);
    // Repeated positions have no direction and would divide by zero in share.
    if (length <= 0.0) continue;
    for (; wanted <= passed + length; wanted += step) {
      const double share = (wanted - passed) / length;
      fix.position = GeoCoord(a.position.latitude + (b.position.latitude - a.position.latitude) * share,
                              a.position.longitude + (b.position.longitude - a.position.longitude) * share);
      fix.course = CourseDegrees(a.position, b.position);
      fix.year = a.year;
      fix.month = a.month;
      fix.day = a.day;
      fix.satellites = a.satellites;
      steady.Append(fix);
      fix.timeMs += 1000;
    }
    passed += length;
  }
  return steady;
}

namespace {

// ddmm.mmmm or dddmm.mmmm, and the hemisphere letter.
std::string Angle(double degrees, int width, char positive, char negative) {
  // The sign is carried by the letter alone: -0.1275 with width 3 gives "00007.6500,W".
  const double value = std::fabs(degrees);
  const int whole = static_cast<int>(value);
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%07.4f,%c", width, whole, (value - whole) * 60.0,
                degrees < 0 ? negative : positive);
  return text;
}

void Sentence(std::ostream& out, const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  out << '$' << body << tail << "\r\n";
}

}  // namespace

void DriveTrack::WriteNmea(std::ostream& out) const {
  for (const DriveFix& f : fixes) {
    // Times past the first day wrap back to the time of day; Append adds the days again on
    // reading.
    const std::int64_t seconds = f.timeMs / 1000 % 86400;
    char time[16];
    // Milliseconds are cut to hundredths, not rounded, so 999 ms gives .99 and never spills into
    // the next second.
    std::snprintf(time, sizeof time, "%02d%02d%02d.%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                  static_cast<int>(f.timeMs % 1000 / 10));
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", f.day, f.month, f.year % 100);
    char motion[32];
    std::snprintf(motion, sizeof motion, "%.2f,%.1f", f.speedKmh / kKnotsToKmh, f.course);
    const std::string where = Angle(f.position.latitude, 2, 'N', 'S') + "," + Angle(f.position.longitude, 3, 'E', 'W');
    Sentence(out, std::string("GPRMC,") + time + ",A," + where + "," + motion + "," + date + ",,,A");
    char satellites[8];
    // The clamp keeps the count within the 0 to 99 that ReadText accepts. The values after it are
    // constants, as a DriveFix holds nothing for them.
    std::snprintf(satellites, sizeof satellites, "%02d", std::clamp(f.satellites, 0, 99));
    Sentence(out, std::string("GPGGA,") + time + "," + where + ",1," + satellites + ",0.9,40.0,M,39.0,M,,");
  }
}
