/*
 * Simulates the drive in two stages: a speed and time profile over the whole path, then fixes read
 * from it at a regular period. The profile takes the lowest of road speed, cap and bend limit at
 * each metre, then a forward and a backward pass make it reachable from standstill and brakeable
 * to one. Summing the time per metre gives a table that the fix loop searches to turn a moment
 * into a distance. Position, course and speed noise come from one seeded generator, so adding,
 * removing or reordering a draw changes every later value for the same seed.
 */
#include "tools/drivelog/DriveMaker.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kStepMetres = 1.0;     // the path is sampled this finely for the speeds
constexpr double kBendMetres = 15.0;    // a bend is measured over this much road before and after
constexpr double kLeastKmh = 8.0;       // slowest through the sharpest turn
constexpr double kMetresPerDegreeLat = 110574.0;
constexpr double kMetresPerDegreeLonAtEquator = 111320.0;

// Normal numbers from the standard's fully specified engine (Box-Muller): the same drive from the
// same seed with every standard library.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : engine_(seed) {}
  // The half keeps the 32-bit draw strictly between 0 and 1, so the logarithm in Normal stays
  // finite.
  double Uniform() { return (static_cast<double>(engine_()) + 0.5) / 4294967296.0; }
  double Normal() {
    // Each pair of uniform draws yields two independent normals; the second waits here for the
    // next call.
    if (haveSpare_) {
      haveSpare_ = false;
      return spare_;
    }
    const double r = std::sqrt(-2.0 * std::log(Uniform()));
    const double a = 2.0 * kPi * Uniform();
    spare_ = r * std::sin(a);
    haveSpare_ = true;
    return r * std::cos(a);
  }

 private:
  std::mt19937 engine_;
  double spare_ = 0.0;
  bool haveSpare_ = false;
};

// Signed change of course from a to b. The remainder lies within 360 either way, so one correction
// is enough: 350 to 10 gives -340, then 20.
double CourseGap(double a, double b) {
  double d = std::fmod(b - a, 360.0);
  if (d < -180.0) d += 360.0;
  if (d > 180.0) d -= 360.0;
  return d;
}

double Wrap(double course) {
  course = std::fmod(course, 360.0);
  return course < 0.0 ? course + 360.0 : course;
}

// The path with its length along each point.
class Line {
 public:
  // Stores pointers into the caller's path, which must outlive the Line and not be resized
  // meanwhile.
  explicit Line(const std::vector<DrivePathPoint>& path) {
    for (const DrivePathPoint& p : path) {
      if (!points_.empty() && GroundMetres(points_.back()->at, p.at) < 0.01) {
        points_.back() = &p;  // a repeated point: the later one's road goes on
        continue;
      }
      // Measured before the new point is pushed, while points_.back() is still the previous one;
      // both vectors stay the same length.
      along_.push_back(points_.empty() ? 0.0 : along_.back() + GroundMetres(points_.back()->at, p.at));
      points_.push_back(&p);
    }
  }
  std::size_t Size() const { return points_.size(); }
  double Length() const { return along_.empty() ? 0.0 : along_.back(); }
  const DrivePathPoint& Point(std::size_t i) const { return *points_[i]; }
  // The piece holding the distance (from point i to i + 1).
  std::size_t PieceAt(double metres) const {
    // A distance exactly on a point belongs to the piece that starts there, and the path's end to
    // the last piece. Needs at least two points, or Size() - 2 wraps round; Make checks this
    // before asking.
    const auto it = std::upper_bound(along_.begin(), along_.end(), metres);
    const std::size_t i = it == along_.begin() ? 0 : static_cast<std::size_t>(it - along_.begin()) - 1;
    return std::min(i, Size() - 2);
  }
  GeoCoord At(double metres) const {
    // Distances beyond either end give the end point itself, which the bend measurement in Make
    // relies on.
    metres = std::clamp(metres, 0.0, Length());
    const std::size_t i = PieceAt(metres);
    const double piece = along_[i + 1] - along_[i];
    const double t = piece > 0 ? (metres - along_[i]) / piece : 0.0;
    const GeoCoord& a = points_[i]->at;
    const GeoCoord& b = points_[i + 1]->at;
    return GeoCoord(a.latitude + (b.latitude - a.latitude) * t, a.longitude + (b.longitude - a.longitude) * t);
  }
  double CourseAt(double metres) const {
    const std::size_t i = PieceAt(std::clamp(metres, 0.0, Length()));
    return CourseDegrees(points_[i]->at, points_[i + 1]->at);
  }
  double RouteMetresAt(double metres) const {
    const std::size_t i = PieceAt(std::clamp(metres, 0.0, Length()));
    const DrivePathPoint& a = *points_[i];
    const DrivePathPoint& b = *points_[i + 1];
    if (a.routeId == 0 || a.routeMetres < 0.0) return -1.0;
    // Where the next point is on another route or off it, its metres can't be interpolated with
    // these, so the value holds at this piece's start.
    if (b.routeId != a.routeId || b.routeMetres < 0.0) return a.routeMetres;
    const double piece = along_[i + 1] - along_[i];
    const double t = piece > 0 ? (std::clamp(metres, 0.0, Length()) - along_[i]) / piece : 0.0;
    return a.routeMetres + (b.routeMetres - a.routeMetres) * t;
  }

 private:
  std::vector<const DrivePathPoint*> points_;
  std::vector<double> along_;
};

}  // namespace

double DriveMaker::ClassKmh(int roadClass) {
  static const double kKmh[] = {120.0, 90.0, 70.0, 50.0, 50.0, 40.0, 30.0, 20.0};
  return kKmh[std::clamp(roadClass, 0, 7)];
}

bool DriveMaker::Make(const std::vector<DrivePathPoint>& path, const DriveMakerOptions& options, DriveTrack& track,
                      std::vector<DriveTruth>* truth) {
  track.Clear();
  if (truth != nullptr) truth->clear();
  const Line line(path);
  if (line.Size() < 2 || line.Length() < 1.0 || options.periodMs <= 0) return false;

  // The speed allowed at every metre: the road's, and in a bend the speed at which the sideways
  // acceleration stays within its limit (the bend's radius from the change of course over the road
  // before and after).
  const std::size_t samples = static_cast<std::size_t>(std::ceil(line.Length() / kStepMetres)) + 1;
  // The last sample sits at the path's end, often less than a step after the one before: 10.4 m
  // gives 12 samples, at 0 to 10 and at 10.4.
  std::vector<double> speed(samples);  // m/s
  for (std::size_t j = 0; j < samples; ++j) {
    const double s = std::min(static_cast<double>(j) * kStepMetres, line.Length());
    double kmh = ClassKmh(line.Point(line.PieceAt(s)).roadClass);
    if (options.maxKmh > 0.0) kmh = std::min(kmh, options.maxKmh);
    const GeoCoord before = line.At(s - kBendMetres), here = line.At(s), after = line.At(s + kBendMetres);
    const double in = GroundMetres(before, here), out = GroundMetres(here, after);
    // Near the path's ends one side shrinks to nothing and has no usable course, so no bend limit
    // is applied there.
    if (in > 1.0 && out > 1.0) {
      const double turn = std::fabs(CourseGap(CourseDegrees(before, here), CourseDegrees(here, after))) * kDegToRad;
      if (turn > 1e-3) {
        // Arc length over angle: 15 m and a turn of 90 degrees (1.571 rad) give 9.5 m, and at 2
        // m/s² about 4.4 m/s or 15.7 km/h.
        const double radius = std::min(in, out) / turn;
        kmh = std::min(kmh, std::max(kLeastKmh, std::sqrt(options.lateralAcceleration * radius) * 3.6));
      }
    }
    speed[j] = kmh / 3.6;
  }
  // Driving off from standing, speeding up and braking within their limits, to a stop at the end.
  speed.front() = 0.0;
  // From v² = u² + 2as: with 1.5 m/s² the car can do at most 1.73 m/s one metre after standing.
  for (std::size_t j = 1; j < samples; ++j) {
    speed[j] = std::min(speed[j], std::sqrt(speed[j - 1] * speed[j - 1] + 2.0 * options.acceleration * kStepMetres));
  }
  speed.back() = 0.0;
  // Runs from the end back, so braking starts early enough for each slower place ahead. It only
  // lowers speeds, and never below the next sample's, so the acceleration limit of the forward
  // pass still holds.
  for (std::size_t j = samples - 1; j-- > 0;) {
    speed[j] = std::min(speed[j], std::sqrt(speed[j + 1] * speed[j + 1] + 2.0 * options.deceleration * kStepMetres));
  }
  // When the car passes each metre, counted from driving off.
  std::vector<double> when(samples, 0.0);
  for (std::size_t j = 1; j < samples; ++j) {
    // The floor avoids dividing by zero when both samples stand still, as on a path of exactly 1
    // m, which then takes 20 s.
    const double mean = std::max((speed[j - 1] + speed[j]) / 2.0, 0.05);
    when[j] = when[j - 1] + kStepMetres / mean;
  }
  const double driveSeconds = when.back();

  Noise noise(options.seed);
  const double period = options.periodMs / 1000.0;
  // The share of the old position error that survives one period; 1 s against 30 s keeps 0.967.
  // With noiseSeconds at zero each error is drawn afresh.
  const double keep = options.noiseSeconds > 0.0 ? std::exp(-period / options.noiseSeconds) : 0.0;
  // Chosen so the squares of both shares add up to 1, which holds the error's spread at
  // noiseMetres however long the drive lasts.
  const double fresh = std::sqrt(1.0 - keep * keep);
  double errorNorth = options.noiseMetres * noise.Normal();
  double errorEast = options.noiseMetres * noise.Normal();
  const double total = options.standSeconds + driveSeconds + options.arrivalSeconds;
  double lastCourse = line.CourseAt(0.0);
  for (std::int64_t k = 0;; ++k) {
    // Multiplied out from the count, not summed, so rounding doesn't build up over a long drive.
    const double t = static_cast<double>(k) * period;
    if (t > total) break;
    const double driving = t - options.standSeconds;
    double s = 0.0;
    double v = 0.0;
    if (driving >= driveSeconds) {
      s = line.Length();
    } else if (driving > 0.0) {
      const std::size_t j = static_cast<std::size_t>(std::upper_bound(when.begin(), when.end(), driving) - when.begin());
      // Since driving is above when[0] and below the last entry, j is at least 1 and both a and a
      // + 1 are valid samples.
      const std::size_t a = std::min(j, samples - 1) - 1;
      const double share = (driving - when[a]) / std::max(when[a + 1] - when[a], 1e-9);
      // The last step counts as a full metre in the time table, so the distance is capped at the
      // real length.
      s = std::min((static_cast<double>(a) + share) * kStepMetres, line.Length());
      v = speed[a] + (speed[a + 1] - speed[a]) * share;
    }
    // The first fix uses the errors drawn before the loop, already at full spread.
    if (k > 0) {
      errorNorth = keep * errorNorth + fresh * options.noiseMetres * noise.Normal();
      errorEast = keep * errorEast + fresh * options.noiseMetres * noise.Normal();
    }
    const GeoCoord here = line.At(s);
    DriveFix fix;
    fix.timeMs = (static_cast<std::int64_t>(options.startSecondOfDay) * 1000) + k * options.periodMs;
    // A degree of longitude shrinks with the cosine of the latitude; without this the eastward
    // error in metres would be too small away from the equator.
    const double eastScale = kMetresPerDegreeLonAtEquator * std::cos(here.latitude * kDegToRad);
    fix.position = GeoCoord(here.latitude + errorNorth / kMetresPerDegreeLat, here.longitude + errorEast / eastScale);
    // A standing receiver keeps its last course; a moving one measures the car's, less exactly the
    // slower it goes.
    if (v > 0.5) lastCourse = line.CourseAt(s);
    // At 10 m/s the course spreads by 3 degrees, at 1 m/s by 16.5. Standing it is zero, yet the
    // normal is still drawn, so every fix uses the same number of draws.
    const double courseNoise = v > 0.5 ? 1.5 + 15.0 / v : 0.0;
    fix.course = Wrap(lastCourse + courseNoise * noise.Normal());
    fix.speedKmh = std::max(0.0, v * 3.6 + (v > 0.5 ? 0.5 : 0.2) * noise.Normal());
    // Standing noise is held between 0 and 1 km/h.
    if (v <= 0.5) fix.speedKmh = std::min(fix.speedKmh, 1.0);
    fix.satellites = options.satellites;
    fix.year = options.year;
    fix.month = options.month;
    fix.day = options.day;
    track.Append(fix);
    if (truth != nullptr) {
      DriveTruth t1;
      t1.timeMs = fix.timeMs;
      // The point before the position error was added, so truth and fix can be compared entry by
      // entry.
      t1.at = here;
      t1.metres = s;
      t1.kmh = v * 3.6;
      const DrivePathPoint& p = line.Point(line.PieceAt(s));
      t1.routeId = p.routeId;
      t1.routeMetres = line.RouteMetresAt(s);
      t1.road = p.road;
      truth->push_back(t1);
    }
  }
  return true;
}
