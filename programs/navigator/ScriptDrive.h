// A recorded drive handed to the running program as if a receiver reported it: the records of an
// NMEA log, made by the receiver's own sentence parser, each handed to a position listener when
// its time (relative to the first record's) has come on the platform clock. Headless runs move
// that clock through the script's waits, so a drive of forty minutes passes in a moment and every
// record arrives at the same point of the program's time in every run.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/PositionRecord.h"
#include "platform/Types.h"

class ScriptDrive {
 public:
  ScriptDrive() = default;
  // Stops the drive.
  ~ScriptDrive();
  ScriptDrive(const ScriptDrive&) = delete;
  ScriptDrive& operator=(const ScriptDrive&) = delete;

  // "+HH:MM" (hours 0 to 23, minutes 0 to 59) as minutes; false for anything else.
  static bool ParseShift(std::string_view text, int& minutes);
  // The records of the log at the host path, their UTC times shifted by the minutes (a date that
  // is valid rolls over with the time; without one the time of day wraps). False with the reason
  // when the file cannot be read or holds no record.
  static bool ReadLog(const std::string& path, int shiftMinutes, std::vector<PositionRecord>& records,
                      std::string& why);
  // When each record is due, in milliseconds after the first: the step from the previous record's
  // time of day, a step back of more than twelve hours being a midnight; a record without a time or
  // with an earlier one is due with the previous record. Only times of day count, so that a log
  // whose dates come and go keeps its pace.
  static std::vector<std::uint64_t> DueTimes(const std::vector<PositionRecord>& records);

  // Stops a drive in progress, then hands the records to the listener on a platform thread: the
  // first at once, each later one when its time after the first has passed on the platform clock
  // (a record whose time is missing or earlier follows at once), with `tick` set at hand-over. The
  // listener must stay until Stop. False when the thread cannot be started.
  bool Start(std::vector<PositionRecord> records, PositionListener* listener);
  // Ends the drive and joins its thread; the listener is not called afterwards.
  void Stop();
  // True while the thread still hands records over.
  bool IsRunning() const { return running_.load(); }
  // Records handed over so far by the current or last drive.
  std::size_t Delivered() const { return delivered_.load(); }

 private:
  static ce::DWORD Run(void* self);
  void Drive();

  std::vector<PositionRecord> records_;
  std::vector<std::uint64_t> due_;
  std::uint64_t start_ = 0;
  PositionListener* listener_ = nullptr;
  ce::HANDLE thread_ = nullptr;
  ce::HANDLE stop_ = nullptr;
  std::atomic<bool> running_{false};
  std::atomic<std::size_t> delivered_{0};
};
