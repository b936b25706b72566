/*
 * Turns a message into one finished line and spreads it over the outputs its channel asks for.
 * Write builds the line on its own stack through FormatLine, so concurrent writers share no
 * buffer, then passes the same text to the sink once per mask bit. The header is formatted first
 * and the message is appended behind it.
 */
#include "foundation/audiomanager_src/util/UtLog.h"

#include "foundation/audiomanager_src/util/UtFormat.h"
#include "foundation/audiomanager_src/util/UtLogChannel.h"
#include "foundation/audiomanager_src/util/UtLogSink.h"
#include "foundation/audiomanager_src/util/UtThreadName.h"
#include "platform/Clock.h"

UtLogChannel& UtLog::AlwaysChannel() {
  // The lambda runs once, so the channel is registered before a caller gets it.
  static UtLogChannel* channel = [] {
    static UtLogChannel always(u"ALWAYS", 0xFFFFF);
    always.AttachSink();
    return &always;
  }();
  return *channel;
}

std::size_t UtLog::FormatLine(char16_t (&line)[kLineChars], const UtLogChannel& channel, const char16_t* format,
                              va_list args) {
  const UtThreadNameRecord* record = UtThreadName::Get();
  const char16_t* threadName = record && record->name ? record->name : u"glob.construct";
  int depth = record ? record->depth : 0;
  if (depth < 0) depth = 0;
  // 23 marks plus the terminator fill indicator exactly.
  if (depth > 23) depth = 23;
  char16_t indicator[24];
  for (int i = 0; i < depth; ++i) indicator[i] = u'>';
  indicator[depth] = 0;

  std::size_t length = UtFormat(line, kLineChars, u"<4>[%-10.10s]TC =%10d|%s ", threadName,
                                static_cast<int>(ce::GetTickCount()), indicator);
  length += UtFormatV(line + length, kLineChars - length, format, args);

  if (!(channel.Flags() & UtLogChannel::kFlagNoLineEnd) && (length == 0 || line[length - 1] != u'\n')) {
    // Line end and terminator need 3 slots: length 509 grows to 511, while 510 leaves 2 and the
    // last two characters are overwritten.
    if (kLineChars - length >= 3) {
      line[length++] = u'\r';
      line[length++] = u'\n';
      line[length] = 0;
    } else {
      // The line fills the buffer: its last two characters make room for the line end.
      line[length - 2] = u'\r';
      line[length - 1] = u'\n';
    }
  }
  return length;
}

void UtLog::Write(UtLogSink& sink, UtLogChannel& channel, const char16_t* format, va_list args) {
  char16_t line[kLineChars];
  const std::size_t length = FormatLine(line, channel, format, args);
  // Read once, so a concurrent change cannot split one line's outputs.
  const std::uint32_t mask = channel.OutputMask();
  if (mask & UtLogChannel::kOutputDebug) sink.WriteDebugOutput(line);
  if (mask & UtLogChannel::kOutputKernel) sink.WriteKernelOutput(line);
  if (mask & UtLogChannel::kOutputFile) sink.WriteFile(channel, line, length);
  if (mask & UtLogChannel::kOutputUdp) sink.WriteUdp(line);
}
