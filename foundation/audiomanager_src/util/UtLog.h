// Formatting and writing of log lines.
#pragma once

#include <cstdarg>
#include <cstddef>

class UtLogChannel;
class UtLogSink;

class UtLog {
 public:
  static constexpr std::size_t kLineChars = 512;  // buffer of one line, terminator included

  // The channel of the assertions ("ALWAYS"), made and registered on first use.
  static UtLogChannel& AlwaysChannel();

  // Formats one line and hands it to the outputs of the channel's mask, in the order 0x1, 0x2,
  // 0x4, 0x10.
  static void Write(UtLogSink& sink, UtLogChannel& channel, const char16_t* format, va_list args);

  // "<4>[thread    ]TC =      tick|>> message" with its line end; returns the length.
  static std::size_t FormatLine(char16_t (&line)[kLineChars], const UtLogChannel& channel, const char16_t* format,
                                va_list args);
};
