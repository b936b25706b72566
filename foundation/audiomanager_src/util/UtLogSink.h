// The one log sink of the process: the debug outputs, the log file with rotation and truncation,
// the UDP sender, and the registry of channels by name.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/audiomanager_src/util/UtSkipList.h"
#include "foundation/audiomanager_src/util/UtSmartPtr.h"

class UtLogChannel;
class UtUdpSender;
namespace ce {
class LogFile;
}

class UtLogSink {
 public:
  static constexpr std::size_t kRegistrySize = 2048;
  static constexpr long kTruncateAfterBytes = 512000;

  // The process's sink, made on first use.
  static UtSmartPtr<UtLogSink> Instance();
  // A new sink. Opens the log file when the default output mask holds 0x4 and makes a UDP sender
  // for 127.0.0.1 when it holds 0x10.
  static UtSmartPtr<UtLogSink> Create();
  ~UtLogSink();
  UtLogSink(const UtLogSink&) = delete;
  UtLogSink& operator=(const UtLogSink&) = delete;

  void Register(const char16_t* name, UtLogChannel* channel);
  UtLogChannel* FindChannel(std::u16string_view name) const;

  // Replaces the UDP sender by one for `host`.
  void SetUdpHost(const char* host);

  // Opens (after rotating) the log file of the program at `modulePath` (device path).
  void OpenLogFile(std::u16string_view modulePath);
  // "\Storage\Nav.exe" gives "\Storage\Nav.log"; a path without ".exe" gets ".log" appended.
  static std::u16string LogFileName(std::u16string_view modulePath);
  // Keeps the three newest logs: x.log moves to x2.log, whose former content moves to x3.log.
  static void RotateLogFiles(std::u16string_view logFileName);

  // The outputs.
  void WriteDebugOutput(const char16_t* line);
  void WriteKernelOutput(const char16_t* line);
  void WriteFile(UtLogChannel& channel, const char16_t* line, std::size_t length);
  void WriteUdp(const char16_t* line);

  bool HasLogFile() const;
  long FileBytes() const { return fileBytes_.load(); }

 private:
  UtLogSink();

  mutable std::mutex lock_;
  std::unique_ptr<ce::LogFile> file_;
  std::unique_ptr<UtUdpSender> udp_;
  UtSkipList<UtLogChannel*> registry_{kRegistrySize};
  std::atomic<long> fileBytes_{0};
};
