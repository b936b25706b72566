#include "programs/navigator/ScriptDrive.h"

#include <fstream>
#include <utility>

#include "devices/position/NmeaGpsDevice.h"
#include "platform/Clock.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;

// The record's time of day in seconds, or -1 when a field is missing or out of range.
int TimeOfDay(const PositionRecord& record) {
  const CalendarTime& t = record.utc;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return -1;
  return (t.hour * 60 + t.minute) * 60 + t.second;
}

void Shift(PositionRecord& record, int minutes) {
  if (minutes == 0) return;
  if (record.dateValid) {
    const std::uint32_t seconds = record.utc.ToSecondsSince1970();
    if (seconds != 0 && seconds != CalendarTime::kRejectedSeconds) {
      record.utc.SetFromSecondsSince1970(seconds + static_cast<std::uint32_t>(minutes) * 60u);
      return;
    }
  }
  // No date to roll over: the time of day wraps and the date fields stay as they were read.
  const int day = TimeOfDay(record);
  if (day < 0) return;
  const int shifted = (day + minutes * 60) % kSecondsPerDay;
  record.utc.hour = static_cast<std::int16_t>(shifted / 3600);
  record.utc.minute = static_cast<std::int16_t>(shifted / 60 % 60);
  record.utc.second = static_cast<std::int16_t>(shifted % 60);
}

}  // namespace

ScriptDrive::~ScriptDrive() { Stop(); }

bool ScriptDrive::ParseShift(std::string_view text, int& minutes) {
  if (text.size() != 6 || text[0] != '+' || text[3] != ':') return false;
  for (std::size_t i : {1u, 2u, 4u, 5u}) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  const int hours = (text[1] - '0') * 10 + (text[2] - '0');
  const int mins = (text[4] - '0') * 10 + (text[5] - '0');
  if (hours > 23 || mins > 59) return false;
  minutes = hours * 60 + mins;
  return true;
}

bool ScriptDrive::ReadLog(const std::string& path, int shiftMinutes, std::vector<PositionRecord>& records,
                          std::string& why) {
  records.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot read " + path;
    return false;
  }
  NmeaGpsDevice parser;
  std::string line;
  while (std::getline(in, line)) {
    // The receiver's lines end with their line feed and fit its line buffer; longer ones it drops.
    line += '\n';
    if (line.size() > NmeaGpsDevice::kLineBytes) continue;
    PositionRecord record;
    if (!parser.ParseSentence(record, line.data())) continue;
    Shift(record, shiftMinutes);
    records.push_back(record);
  }
  if (records.empty()) {
    why = "no position record in " + path;
    return false;
  }
  return true;
}

std::vector<std::uint64_t> ScriptDrive::DueTimes(const std::vector<PositionRecord>& records) {
  std::vector<std::uint64_t> due;
  due.reserve(records.size());
  std::uint64_t at = 0;
  int previous = -1;
  for (const PositionRecord& record : records) {
    const int day = TimeOfDay(record);
    if (day >= 0) {
      if (previous >= 0) {
        int step = day - previous;
        if (step < -kSecondsPerDay / 2) step += kSecondsPerDay;
        if (step > 0) at += static_cast<std::uint64_t>(step) * 1000u;
      }
      // A step back keeps the later time as the one to step from.
      if (previous < 0 || day - previous > 0 || day - previous < -kSecondsPerDay / 2) previous = day;
    }
    due.push_back(at);
  }
  return due;
}

bool ScriptDrive::Start(std::vector<PositionRecord> records, PositionListener* listener) {
  Stop();
  if (listener == nullptr) return false;
  records_ = std::move(records);
  due_ = DueTimes(records_);
  listener_ = listener;
  delivered_.store(0);
  // The drive's time starts with the command, however late its thread first runs.
  start_ = ce::GetTickCount64();
  stop_ = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
  if (stop_ == nullptr) return false;
  running_.store(true);
  thread_ = ce::CreateThread(nullptr, 0, &ScriptDrive::Run, this, 0, nullptr);
  if (thread_ == nullptr) {
    running_.store(false);
    ce::CloseHandle(stop_);
    stop_ = nullptr;
    return false;
  }
  return true;
}

void ScriptDrive::Stop() {
  if (thread_ != nullptr) {
    ce::SetEvent(stop_);
    ce::WaitForSingleObject(thread_, ce::INFINITE);
    ce::CloseHandle(thread_);
    thread_ = nullptr;
  }
  if (stop_ != nullptr) {
    ce::CloseHandle(stop_);
    stop_ = nullptr;
  }
  running_.store(false);
}

ce::DWORD ScriptDrive::Run(void* self) {
  static_cast<ScriptDrive*>(self)->Drive();
  return 0;
}

void ScriptDrive::Drive() {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    // The stop event doubles as the timer: a stop ends the wait at once, also on a test clock that
    // no longer moves.
    const std::uint64_t due = start_ + due_[i];
    const std::uint64_t now = ce::GetTickCount64();
    const ce::DWORD wait = due > now ? static_cast<ce::DWORD>(due - now) : 0;
    if (ce::WaitForSingleObject(stop_, wait) != ce::WAIT_TIMEOUT) break;
    PositionRecord record = records_[i];
    record.tick = ce::GetTickCount();
    listener_->OnPosition(record);
    delivered_.fetch_add(1);
  }
  running_.store(false);
}
