// A named log channel: flags (negative: off), an output mask and the process's log sink.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "foundation/audiomanager_src/util/UtSmartPtr.h"

class UtLogSink;

class UtLogChannel {
 public:
  // Flag bits.
  static constexpr std::int32_t kFlagMessageTraffic = 0x00200000;  // audio-manager message traffic
  static constexpr std::int32_t kFlagReportAsserts = 0x00800000;   // tested on "ALWAYS"
  static constexpr std::int32_t kFlagFileWritten = 0x08000000;     // wrote to the log file before
  static constexpr std::int32_t kFlagNoLineEnd = 0x40000000;
  static constexpr std::int32_t kDefaultFlags = 0x08C00000;
  // Output mask bits.
  static constexpr std::uint32_t kOutputDebug = 0x1;
  static constexpr std::uint32_t kOutputKernel = 0x2;
  static constexpr std::uint32_t kOutputFile = 0x4;
  static constexpr std::uint32_t kOutputUdp = 0x10;

  // `name` is not copied: it must outlive the channel. The channel uses the process's sink.
  UtLogChannel(const char16_t* name, std::int32_t flags);
  UtLogChannel(const char16_t* name, std::int32_t flags, UtSmartPtr<UtLogSink> sink);
  ~UtLogChannel();
  UtLogChannel(const UtLogChannel&) = delete;
  UtLogChannel& operator=(const UtLogChannel&) = delete;

  // Registers the channel in the sink's registry under its name.
  void AttachSink();

  // Number of placeholders in `format`: every "%" except the pairs "%%".
  static int CheckFormat(const char16_t* format);

  // Formats and writes one line to the outputs of the mask (nothing when the flags are negative).
  void Printf(const char16_t* format, ...);
  void VPrintf(const char16_t* format, va_list args);

  const char16_t* Name() const { return name_; }
  std::int32_t Flags() const { return flags_.load(); }
  void SetFlags(std::int32_t flags) { flags_.store(flags); }
  std::uint32_t OutputMask() const { return mask_.load(); }
  void SetOutputMask(std::uint32_t mask) { mask_.store(mask); }
  UtLogSink& Sink() const { return *sink_; }

  // The output mask that new channels (and a new sink) start with: 0x1.
  static std::uint32_t DefaultOutputMask();
  static void SetDefaultOutputMask(std::uint32_t mask);

 private:
  const char16_t* name_;
  std::atomic<std::int32_t> flags_;
  std::atomic<std::uint32_t> mask_;
  UtSmartPtr<UtLogSink> sink_;
};
