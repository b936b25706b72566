/*
 * Delivers finished log lines to debug output, kernel output, a UTF-16 file and UDP, and finds
 * channels by name. One mutex guards the file, the sender and the registry; the two debug outputs
 * do not take it. OpenLogFile closes, rotates and reopens, after which WriteFile appends, flushes
 * at intervals and cuts the file back when it grows too large. Without an open file or a sender,
 * those outputs drop the line.
 */
#include "foundation/audiomanager_src/util/UtLogSink.h"

#include <vector>

#include "foundation/audiomanager_src/util/UtCStringEx.h"
#include "foundation/audiomanager_src/util/UtLogChannel.h"
#include "foundation/audiomanager_src/util/UtUdpSender.h"
#include "platform/DebugOutput.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"

namespace {

// Process-wide flush counters. Unlocked by design: a race only shifts a flush by a line.
std::atomic<int> gFlushCountdown{10};
std::atomic<int> gForcedFlushes{0};

constexpr char16_t kTruncatedNotice[] = u"*** LOG FILE TRUNCATED ****\n";

std::vector<unsigned char> Utf16Bytes(const char16_t* text, std::size_t length) {
  std::vector<unsigned char> bytes(length * 2);
  for (std::size_t i = 0; i < length; ++i) {
    bytes[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
  }
  return bytes;
}

std::u16string Replaced(std::u16string_view text, const char16_t* from, const char16_t* to) {
  UtCStringEx string;
  string.AssignText(text.data(), static_cast<int>(text.size()));
  string.Replace(from, to);
  return std::u16string(string.GetString(), static_cast<std::size_t>(string.GetLength()));
}

}  // namespace

UtSmartPtr<UtLogSink> UtLogSink::Instance() {
  // The default output mask is read when this first runs, so it must be set before then if the
  // sink is to open a file or sender by itself.
  static UtSmartPtr<UtLogSink> instance = Create();
  return instance;
}

UtSmartPtr<UtLogSink> UtLogSink::Create() { return UtSmartPtr<UtLogSink>(new UtLogSink); }

UtLogSink::UtLogSink() {
  const std::uint32_t mask = UtLogChannel::DefaultOutputMask();
  if (mask & UtLogChannel::kOutputFile) OpenLogFile(ce::GetModulePath());
  if (mask & UtLogChannel::kOutputUdp) SetUdpHost("127.0.0.1");
}

UtLogSink::~UtLogSink() {
  std::lock_guard<std::mutex> guard(lock_);
  // Frees the entries only; the channels they point to are not deleted.
  registry_.Clear();
  if (file_) file_->Flush();
}

void UtLogSink::Register(const char16_t* name, UtLogChannel* channel) {
  std::lock_guard<std::mutex> guard(lock_);
  registry_.Insert(name, channel);
}

UtLogChannel* UtLogSink::FindChannel(std::u16string_view name) const {
  std::lock_guard<std::mutex> guard(lock_);
  UtLogChannel* const* found = registry_.Find(name);
  return found ? *found : nullptr;
}

void UtLogSink::SetUdpHost(const char* host) {
  // Made before locking, so a slow name lookup does not hold up writers. A null result replaces
  // the old sender and switches UDP off.
  std::unique_ptr<UtUdpSender> sender = UtUdpSender::Create(host);
  std::lock_guard<std::mutex> guard(lock_);
  udp_ = std::move(sender);
}

std::u16string UtLogSink::LogFileName(std::u16string_view modulePath) {
  // Without ".exe" the replacement would leave the program's own path, and the log would
  // overwrite the program.
  if (modulePath.find(u".exe") == std::u16string_view::npos) return std::u16string(modulePath) + u".log";
  return Replaced(modulePath, u".exe", u".log");
}

void UtLogSink::RotateLogFiles(std::u16string_view logFileName) {
  if (!ce::LogFile::Exists(logFileName)) return;
  // The oldest goes first, so that each name is vacated before a file moves to it: x3 is deleted,
  // x2 becomes x3, x becomes x2.
  const std::u16string second = Replaced(logFileName, u".log", u"2.log");
  if (ce::LogFile::Exists(second)) {
    const std::u16string third = Replaced(second, u"2.log", u"3.log");
    ce::LogFile::Delete(third);
    ce::LogFile::Move(second, third);
  }
  ce::LogFile::Move(logFileName, second);
}

void UtLogSink::OpenLogFile(std::u16string_view modulePath) {
  const std::u16string name = LogFileName(modulePath);
  std::lock_guard<std::mutex> guard(lock_);
  // An open file is closed first because rotation may rename that very file.
  if (file_) {
    file_->Flush();
    file_.reset();
  }
  RotateLogFiles(name);
  file_ = ce::LogFile::OpenAlways(name);
  fileBytes_.store(0);
  if (file_) {
    const unsigned char signature[2] = {0xFF, 0xFE};  // U+FEFF, little-endian
    file_->Write(signature, sizeof signature);
    file_->Flush();
  }
}

bool UtLogSink::HasLogFile() const {
  std::lock_guard<std::mutex> guard(lock_);
  return file_ != nullptr;
}

void UtLogSink::WriteDebugOutput(const char16_t* line) { ce::OutputDebugStringW(line); }

void UtLogSink::WriteKernelOutput(const char16_t* line) { ce::KernelDebugOutputW(line); }

void UtLogSink::WriteFile(UtLogChannel& channel, const char16_t* line, std::size_t length) {
  const std::int32_t flags = channel.Flags();
  // kDefaultFlags already holds this bit, so the branch is taken only after SetFlags has cleared
  // it. The next 5 lines, from whichever channel, are then flushed at once.
  if (!(flags & UtLogChannel::kFlagFileWritten)) {
    channel.SetFlags(flags | UtLogChannel::kFlagFileWritten);
    gForcedFlushes.store(5);
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (!file_) return;
  const std::vector<unsigned char> bytes = Utf16Bytes(line, length);
  file_->Write(bytes.data(), bytes.size());
  if (gForcedFlushes.load() > 0) {
    gForcedFlushes.store(gForcedFlushes.load() - 1);
    file_->Flush();
  } else if (gFlushCountdown.load() == 0) {
    file_->Flush();
    // From 10, ten lines count down to 0 and the eleventh flushes.
    gFlushCountdown.store(10);
  } else {
    gFlushCountdown.store(gFlushCountdown.load() - 1);
  }
  // fetch_add returns the former total, so the size is added again: 511900 plus a 200-byte line
  // gives 512100, above 512000. The line just written is cut away too.
  if (fileBytes_.fetch_add(static_cast<long>(bytes.size())) + static_cast<long>(bytes.size()) > kTruncateAfterBytes) {
    // Keep the byte-order signature, say what happened, and start counting again.
    file_->Truncate(2);
    const std::vector<unsigned char> notice = Utf16Bytes(kTruncatedNotice, sizeof kTruncatedNotice / 2 - 1);
    file_->Write(notice.data(), notice.size());
    file_->Flush();
    // The signature and the notice are not counted.
    fileBytes_.store(0);
  }
}

void UtLogSink::WriteUdp(const char16_t* line) {
  // Held during the send so that SetUdpHost cannot destroy the sender in use.
  std::lock_guard<std::mutex> guard(lock_);
  if (udp_) udp_->Send(line);
}
