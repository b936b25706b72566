#include "platform/SystemTime.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/Paths.h"

namespace ce {

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// 1601-01-01 to 1970-01-01 in 100-ns intervals.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

std::mutex gZoneMutex;
TIME_ZONE_INFORMATION gZone{};  // UTC, no daylight time
// Device clock = host clock + the clock offset (100-ns units). Under a test clock the offset is
// this process's own value: a test's time must not leak into other programs.
std::atomic<std::int64_t> gTestClockOffset{0};

// The device clock's offset shared by every program of one device root: one 64-bit word in the
// file ".clock" of the root, mapped into each process, so that a time set by the navigation
// program is the time the shell and the slide viewer show. Readers never create the file: until
// a program sets the clock the offset is 0, the host's time.
class DeviceClockWord {
 public:
  static constexpr const char* kFileName = "/.clock";

  std::int64_t Load() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t* word = Map(false);
    return word ? std::atomic_ref<std::int64_t>(*word).load() : 0;
  }

  // False when the root's file cannot be made or mapped.
  bool Store(std::int64_t offset) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::int64_t* word = Map(true);
    if (!word) return false;
    std::atomic_ref<std::int64_t>(*word).store(offset);
    return true;
  }

 private:
  // The word of the current device root, mapping it when the root changed; null when the file
  // is missing (and create is false) or cannot be mapped.
  std::int64_t* Map(bool create) {
    const std::string root = GetDeviceRoot();
    if (word_ && root == root_) return word_;
    Unmap();
    if (create) {
      std::error_code ec;
      std::filesystem::create_directories(root, ec);  // as the registry does for its database
    }
    const std::string path = root + kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) return nullptr;
    // A second program may open the file between its creation and its sizing: whoever finds it
    // short extends it. Extending never clears a word already written.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 &&
              (st.st_size >= static_cast<off_t>(sizeof(std::int64_t)) ||
               ::ftruncate(fd, sizeof(std::int64_t)) == 0);
    void* view = ok ? ::mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (view == MAP_FAILED) return nullptr;
    word_ = static_cast<std::int64_t*>(view);
    root_ = root;
    return word_;
  }

  void Unmap() {
    if (word_) ::munmap(word_, sizeof(std::int64_t));
    word_ = nullptr;
    root_.clear();
  }

  std::mutex mutex_;
  std::int64_t* word_ = nullptr;
  std::string root_;
};

DeviceClockWord& DeviceClock() {
  static DeviceClockWord* word = new DeviceClockWord();  // never destroyed: the clock is read during exit
  return *word;
}

std::int64_t ClockOffset() {
  return TestClock::IsInstalled() ? gTestClockOffset.load() : DeviceClock().Load();
}

bool SetClockOffset(std::int64_t offset) {
  if (TestClock::IsInstalled()) {
    gTestClockOffset.store(offset);
    return true;
  }
  return DeviceClock().Store(offset);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1601-01-01 to the given date (proleptic Gregorian).
std::int64_t DaysFrom1601(int y, int m, int d) {
  // Days from civil, shifted so that the year starts in March.
  y -= m <= 2;
  const std::int64_t era = y / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t daysFrom0 = era * 146097 + doe;  // days since 0000-03-01
  return daysFrom0 - 584694;                           // 1601-01-01 is day 584694
}

void DaysToDate(std::int64_t days1601, int& y, int& m, int& d) {
  std::int64_t z = days1601 + 584694;
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool ToCount(const SYSTEMTIME& t, std::int64_t& count) {
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999) {
    return false;
  }
  count = DaysFrom1601(t.wYear, t.wMonth, t.wDay) * kTicksPerDay +
          ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * kTicksPerSecond + t.wMilliseconds * 10000LL;
  return true;
}

void FromCount(std::int64_t count, SYSTEMTIME& t) {
  std::int64_t days = count / kTicksPerDay;
  std::int64_t rest = count % kTicksPerDay;
  int y, m, d;
  DaysToDate(days, y, m, d);
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  t.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  t.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  t.wMinute = static_cast<WORD>(rest / kTicksPerMinute % 60);
  t.wSecond = static_cast<WORD>(rest / kTicksPerSecond % 60);
  t.wMilliseconds = static_cast<WORD>(rest / 10000 % 1000);
}

std::int64_t HostNowCount() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return kUnixEpochTicks + static_cast<std::int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
}

// The clock the device time runs on: the host's real-time clock, or under a test clock a fixed
// start moved only by the test clock, so that tests see time pass exactly as they advance it.
std::int64_t SourceNowCount() {
  if (TestClock::IsInstalled()) {
    static const std::int64_t testBase = HostNowCount();
    return testBase + static_cast<std::int64_t>(GetTickCount64()) * 10000;
  }
  return HostNowCount();
}

std::int64_t UtcNowCount() { return SourceNowCount() + ClockOffset(); }

// The instant (local wall time as a count) of a transition in year y.
std::int64_t TransitionInYear(const SYSTEMTIME& rule, int y) {
  int day = rule.wDay;
  if (rule.wYear == 0) {
    // n-th weekday of the month; occurrence 5 (or a 4th that does not exist) is the last.
    int first = static_cast<int>((DaysFrom1601(y, rule.wMonth, 1) + 1) % 7);
    day = 1 + (rule.wDayOfWeek - first + 7) % 7 + 7 * (rule.wDay - 1);
    while (day > DaysInMonth(y, rule.wMonth)) day -= 7;
  } else if (day > DaysInMonth(y, rule.wMonth)) {
    day = DaysInMonth(y, rule.wMonth);
  }
  return DaysFrom1601(y, rule.wMonth, day) * kTicksPerDay +
         ((rule.wHour * 60 + rule.wMinute) * 60 + rule.wSecond) * kTicksPerSecond;
}

bool HasDaylight(const TIME_ZONE_INFORMATION& z) {
  return z.DaylightDate.wMonth >= 1 && z.DaylightDate.wMonth <= 12 && z.StandardDate.wMonth >= 1 &&
         z.StandardDate.wMonth <= 12;
}

// Whether a UTC instant lies in daylight time. Transitions are given in local standard time
// (daylight start) and local daylight time (return to standard).
bool IsDaylight(const TIME_ZONE_INFORMATION& z, std::int64_t utc) {
  if (!HasDaylight(z)) return false;
  std::int64_t standardLocal = utc - (z.Bias + z.StandardBias) * kTicksPerMinute;
  SYSTEMTIME t{};
  FromCount(standardLocal, t);
  std::int64_t start = TransitionInYear(z.DaylightDate, t.wYear);
  std::int64_t end = TransitionInYear(z.StandardDate, t.wYear) + (z.DaylightBias - z.StandardBias) * kTicksPerMinute;
  if (start < end) return standardLocal >= start && standardLocal < end;
  return standardLocal >= start || standardLocal < end;  // southern hemisphere
}

std::int64_t LocalOffsetMinutes(std::int64_t utc) {
  std::lock_guard<std::mutex> lock(gZoneMutex);
  return gZone.Bias + (IsDaylight(gZone, utc) ? gZone.DaylightBias : gZone.StandardBias);
}

}  // namespace

void GetSystemTime(SYSTEMTIME* time) {
  if (time) FromCount(UtcNowCount(), *time);
}

BOOL SetSystemTime(const SYSTEMTIME* time) {
  std::int64_t count = 0;
  if (!time || !ToCount(*time, count)) return FALSE;
  return SetClockOffset(count - SourceNowCount()) ? TRUE : FALSE;
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  std::int64_t utc = UtcNowCount();
  FromCount(utc - LocalOffsetMinutes(utc) * kTicksPerMinute, *time);
}

BOOL SetLocalTime(const SYSTEMTIME* time) {
  std::int64_t local = 0;
  if (!time || !ToCount(*time, local)) return FALSE;
  FILETIME lf = CountToFileTime(static_cast<std::uint64_t>(local)), utc{};
  LocalFileTimeToFileTime(&lf, &utc);
  return SetClockOffset(static_cast<std::int64_t>(FileTimeToCount(utc)) - SourceNowCount()) ? TRUE : FALSE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime) {
  std::int64_t count = 0;
  if (!time || !fileTime || !ToCount(*time, count)) return FALSE;
  *fileTime = CountToFileTime(static_cast<std::uint64_t>(count));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time) {
  if (!fileTime || !time) return FALSE;
  std::uint64_t count = FileTimeToCount(*fileTime);
  if (count >= (1ull << 63)) return FALSE;
  FromCount(static_cast<std::int64_t>(count), *time);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (!fileTime || !localFileTime) return FALSE;
  auto utc = static_cast<std::int64_t>(FileTimeToCount(*fileTime));
  *localFileTime = CountToFileTime(static_cast<std::uint64_t>(utc - LocalOffsetMinutes(utc) * kTicksPerMinute));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime) {
  if (!localFileTime || !fileTime) return FALSE;
  auto local = static_cast<std::int64_t>(FileTimeToCount(*localFileTime));
  // The offset depends on the UTC instant; guess with the standard offset, then correct once.
  std::int64_t utc;
  {
    std::lock_guard<std::mutex> lock(gZoneMutex);
    utc = local + (gZone.Bias + gZone.StandardBias) * kTicksPerMinute;
  }
  utc = local + LocalOffsetMinutes(utc) * kTicksPerMinute;
  *fileTime = CountToFileTime(static_cast<std::uint64_t>(utc));
  return TRUE;
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* zone) {
  if (!zone) return TIME_ZONE_ID_INVALID;
  std::lock_guard<std::mutex> lock(gZoneMutex);
  *zone = gZone;
  if (!HasDaylight(gZone)) return TIME_ZONE_ID_UNKNOWN;
  return IsDaylight(gZone, UtcNowCount()) ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* zone) {
  if (!zone) return FALSE;
  std::lock_guard<std::mutex> lock(gZoneMutex);
  gZone = *zone;
  return TRUE;
}

}  // namespace ce
