#include "platform/WaveOutFileSink.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <mutex>
#include <vector>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

namespace ce {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;

void PutU16(std::FILE* file, std::uint16_t value) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
  std::fwrite(bytes, 1, 2, file);
}

std::string LogPathOf(const std::string& wavPath) {
  const std::size_t dot = wavPath.find_last_of('.');
  const std::size_t slash = wavPath.find_last_of('/');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? wavPath.substr(0, dot) : wavPath;
  return stem + ".log";
}

// The device's WAV file, which every program of the device and every start of one appends to: a
// program opens it once and, for each block, locks it against the others, takes the sample count
// from the file's size (a block another program wrote meanwhile, or half a sample a killed program
// left, is then accounted for), writes behind the last whole sample and updates the header.
class SinkFile {
 public:
  static SinkFile& Instance() {
    static SinkFile* file = new SinkFile;  // streams may close during exit
    return *file;
  }

  // Opens the file when it is not open for this path yet, keeping what earlier runs wrote; a file
  // that is not the sink's own WAV format is started anew. False when it cannot be written.
  bool Begin(const std::string& path) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (file_ != nullptr && path == path_) return true;
    if (file_ != nullptr) std::fclose(file_);
    if (log_ != nullptr) std::fclose(log_);
    path_ = path;
    file_ = std::fopen(path.c_str(), "rb+");
    if (file_ == nullptr) file_ = std::fopen(path.c_str(), "wb+");
    log_ = std::fopen(LogPathOf(path).c_str(), "a");
    if (file_ == nullptr) return false;
    FileLock lock(file_);
    if (!HasOwnHeader()) {
      if (::ftruncate(fileno(file_), 0) != 0) return false;
      WriteHeader(0);
    }
    return true;
  }

  std::uint64_t Samples() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (file_ == nullptr) return 0;
    FileLock lock(file_);
    return SamplesInFile();
  }

  void Append(const std::vector<std::int16_t>& samples) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (file_ == nullptr || samples.empty()) return;
    FileLock lock(file_);
    const std::uint64_t held = SamplesInFile();
    // A WAV file holds at most 4 GiB of data; the sink stops growing there.
    if ((held + samples.size()) * 2 + kHeaderBytes > 0xFFFFFFFFull) return;
    std::fseek(file_, static_cast<long>(kHeaderBytes + held * 2), SEEK_SET);
    for (std::int16_t sample : samples) PutU16(file_, static_cast<std::uint16_t>(sample));
    WriteHeader(held + samples.size());
  }

  void Log(const std::string& line) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (log_ == nullptr) return;
    // One write per line: the log is opened for appending, so lines of two programs do not mix.
    const std::string whole = line + "\n";
    std::fwrite(whole.data(), 1, whole.size(), log_);
    std::fflush(log_);
  }

 private:
  // The file locked against the device's other programs for one step.
  class FileLock {
   public:
    explicit FileLock(std::FILE* file) : fd_(fileno(file)) { ::flock(fd_, LOCK_EX); }
    ~FileLock() { ::flock(fd_, LOCK_UN); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

   private:
    int fd_;
  };

  // Whole samples behind the header, by the file's size (under the file lock).
  std::uint64_t SamplesInFile() {
    std::fflush(file_);
    struct stat info {};
    if (::fstat(fileno(file_), &info) != 0 || info.st_size < static_cast<off_t>(kHeaderBytes)) return 0;
    return (static_cast<std::uint64_t>(info.st_size) - kHeaderBytes) / 2;
  }

  // The file starts with the header this sink writes, whatever its sizes say (under the file lock).
  bool HasOwnHeader() {
    unsigned char found[kHeaderBytes] = {};
    std::fseek(file_, 0, SEEK_SET);
    if (std::fread(found, 1, kHeaderBytes, file_) != kHeaderBytes) return false;
    const std::array<unsigned char, kHeaderBytes> own = HeaderBytes(0);
    // The two size fields (bytes 4 to 7 and 40 to 43) may differ.
    for (std::uint32_t i = 0; i < kHeaderBytes; ++i) {
      if ((i >= 4 && i < 8) || i >= 40) continue;
      if (found[i] != own[i]) return false;
    }
    return true;
  }

  // The 44-byte header of a 16-bit mono PCM file, field by field into a buffer of its fixed size.
  static std::array<unsigned char, kHeaderBytes> HeaderBytes(std::uint64_t samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples * 2);
    std::array<unsigned char, kHeaderBytes> bytes{};
    std::size_t at = 0;
    auto text = [&](const char (&four)[5]) {
      for (int i = 0; i < 4; ++i) bytes[at++] = static_cast<unsigned char>(four[i]);
    };
    auto u16 = [&](std::uint32_t value) {
      bytes[at++] = static_cast<unsigned char>(value);
      bytes[at++] = static_cast<unsigned char>(value >> 8);
    };
    auto u32 = [&](std::uint32_t value) {
      u16(value & 0xFFFF);
      u16(value >> 16);
    };
    text("RIFF");
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(WAVE_FORMAT_PCM);
    u16(1);
    u32(kWaveSinkRate);
    u32(kWaveSinkRate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    return bytes;
  }

  void WriteHeader(std::uint64_t samples) {
    const std::array<unsigned char, kHeaderBytes> bytes = HeaderBytes(samples);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::fflush(file_);
  }

  std::mutex mutex_;
  std::string path_;
  std::FILE* file_ = nullptr;
  std::FILE* log_ = nullptr;
};

class FileSinkStream : public WaveOutBackend {
 public:
  ~FileSinkStream() override { Close(); }

  bool Open(const WAVEFORMATEX& format, DWORD_PTR instance) override {
    path_ = WaveOutSinkPath();
    if (!SinkFile::Instance().Begin(path_)) return false;
    format_ = format;
    category_ = static_cast<long long>(static_cast<std::intptr_t>(instance));
    wake_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (wake_ == nullptr) return false;
    thread_ = CreateThread(nullptr, 0, &FileSinkStream::Run, this, 0, nullptr);
    if (thread_ == nullptr) return false;
    char line[160];
    std::snprintf(line, sizeof line, "run %u category %lld format %u/%u/%u at %llu", GetTickCount(), category_,
                  format.nSamplesPerSec, format.wBitsPerSample, format.nChannels,
                  static_cast<unsigned long long>(SinkFile::Instance().Samples()));
    SinkFile::Instance().Log(line);
    return true;
  }

  bool Write(WAVEHDR* header) override {
    const std::uint32_t frames = header->dwBufferLength / format_.nBlockAlign;
    std::vector<std::int16_t> out;
    {
      std::lock_guard<std::mutex> guard(mutex_);
      out = Convert(reinterpret_cast<const std::uint8_t*>(header->lpData), frames);
      const std::uint64_t now = GetTickCount64();
      const std::uint64_t duration = (static_cast<std::uint64_t>(frames) * 1000 + format_.nSamplesPerSec - 1) / format_.nSamplesPerSec;
      playedUntil_ = std::max(playedUntil_, now) + duration;
      queue_.push_back({playedUntil_, header});
    }
    SinkFile::Instance().Append(out);
    SetEvent(wake_);
    return true;
  }

  bool Reset() override {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const Entry& entry : queue_) SetWaveHeaderDone(entry.header);
    queue_.clear();
    playedUntil_ = 0;
    return true;
  }

  void Close() override {
    if (thread_ != nullptr) {
      {
        std::lock_guard<std::mutex> guard(mutex_);
        stop_ = true;
      }
      SetEvent(wake_);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    if (wake_ != nullptr) {
      CloseHandle(wake_);
      wake_ = nullptr;
    }
  }

  void SetVolume(DWORD effective, DWORD, DWORD) override {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      volume_ = effective;
    }
    char line[120];
    std::snprintf(line, sizeof line, "volume %u category %lld value %u", GetTickCount(), category_, effective);
    SinkFile::Instance().Log(line);
  }

 private:
  struct Entry {
    std::uint64_t doneAt;
    WAVEHDR* header;
  };

  // Marks the headers whose time has come done, and sleeps on the platform clock until the next.
  static DWORD Run(void* self) {
    auto* stream = static_cast<FileSinkStream*>(self);
    for (;;) {
      DWORD wait = INFINITE;
      {
        std::lock_guard<std::mutex> guard(stream->mutex_);
        if (stream->stop_) return 0;
        const std::uint64_t now = GetTickCount64();
        while (!stream->queue_.empty() && stream->queue_.front().doneAt <= now) {
          SetWaveHeaderDone(stream->queue_.front().header);
          stream->queue_.pop_front();
        }
        if (!stream->queue_.empty()) wait = static_cast<DWORD>(stream->queue_.front().doneAt - now);
      }
      WaitForSingleObject(stream->wake_, wait);
    }
  }

  // Frames of the stream's format as 22050 Hz mono 16-bit samples at the stream's volume (under
  // the lock). Channels are averaged; the rate is converted by taking the nearest earlier frame.
  std::vector<std::int16_t> Convert(const std::uint8_t* data, std::uint32_t frames) {
    std::vector<std::int16_t> out;
    if (frames == 0) return out;
    const std::uint64_t outFrames = static_cast<std::uint64_t>(frames) * kWaveSinkRate / format_.nSamplesPerSec;
    out.reserve(outFrames);
    for (std::uint64_t j = 0; j < outFrames; ++j) {
      const std::uint64_t frame = j * format_.nSamplesPerSec / kWaveSinkRate;
      const std::uint8_t* at = data + frame * format_.nBlockAlign;
      std::int32_t sum = 0;
      for (int channel = 0; channel < format_.nChannels; ++channel) {
        if (format_.wBitsPerSample == 8) {
          sum += (static_cast<std::int32_t>(at[channel]) - 128) * 256;
        } else {
          sum += static_cast<std::int16_t>(at[channel * 2] | (at[channel * 2 + 1] << 8));
        }
      }
      const std::int64_t value = static_cast<std::int64_t>(sum / format_.nChannels) * volume_ / 0xFFFF;
      out.push_back(static_cast<std::int16_t>(value));
    }
    return out;
  }

  std::string path_;
  WAVEFORMATEX format_{};
  long long category_ = 0;
  HANDLE wake_ = nullptr;
  HANDLE thread_ = nullptr;
  std::mutex mutex_;
  bool stop_ = false;
  DWORD volume_ = 0xFFFF;
  std::uint64_t playedUntil_ = 0;
  std::deque<Entry> queue_;
};

}  // namespace

std::unique_ptr<WaveOutBackend> MakeWaveOutFileSink() { return std::make_unique<FileSinkStream>(); }

std::string WaveOutSinkPath() { return GetDeviceRoot() + "/" + GetDeviceConfig().waveOutFile; }

std::string WaveOutSinkLogPath() { return LogPathOf(WaveOutSinkPath()); }

}  // namespace ce
