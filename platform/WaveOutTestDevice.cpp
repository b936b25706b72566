/*
 * Stands in for the sound device in tests: the streams it makes copy what is written to them and
 * log their calls into the device object, whose one mutex guards that shared state. A written
 * header either gets its done bit at once or waits in the held list until the test or a stream
 * reset completes it. Construction resets the wave-out layer before publishing the device through
 * an atomic pointer, and destruction withdraws the pointer before resetting again. Streams keep a
 * reference to the device, so it must outlive them.
 */
#include "platform/WaveOutTestDevice.h"

#include <atomic>

#include "platform/Clock.h"

namespace ce {

namespace {
std::atomic<WaveOutTestDevice*> g_current{nullptr};
}  // namespace

class WaveOutTestDevice::Stream : public WaveOutBackend {
 public:
  explicit Stream(WaveOutTestDevice& device) : device_(device) {}
  bool Open(const WAVEFORMATEX& format, DWORD_PTR instance) override {
    // Fail and Record lock the device's mutex themselves, so both run before the guard below is
    // taken; the mutex is not recursive.
    if (device_.Fail(&Failures::open)) {
      device_.Record("open failed");
      return false;
    }
    format_ = format;
    instance_ = instance;
    std::lock_guard<std::mutex> guard(device_.mutex_);
    ++device_.openStreams_;
    device_.calls_.push_back("open " + std::to_string(format.nSamplesPerSec) + "/" +
                             std::to_string(format.wBitsPerSample) + "/" + std::to_string(format.nChannels) + " #" +
                             std::to_string(instance));
    return true;
  }
  bool Write(WAVEHDR* header) override {
    std::lock_guard<std::mutex> guard(device_.mutex_);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(header->lpData);
    // The bytes are copied now because the program may reuse or free its buffer once the header is
    // done.
    device_.written_.push_back(Written{header, std::vector<BYTE>(bytes, bytes + header->dwBufferLength), format_,
                                       instance_, GetTickCount(), static_cast<DWORD>(device_.effective_)});
    device_.calls_.push_back("write " + std::to_string(header->dwBufferLength));
    if (device_.autoFinish_) {
      SetWaveHeaderDone(header);
    } else {
      device_.held_.push_back(header);
    }
    return true;
  }
  bool Reset() override {
    std::lock_guard<std::mutex> guard(device_.mutex_);
    // The predicate marks a header done and then asks for its removal, so one pass both completes
    // the held headers and empties the list.
    std::erase_if(device_.held_, [](WAVEHDR* header) {
      SetWaveHeaderDone(header);
      return true;
    });
    return true;
  }
  void Close() override {
    std::lock_guard<std::mutex> guard(device_.mutex_);
    --device_.openStreams_;
    // Back to -1, the value EffectiveVolume gives while no stream is open.
    device_.effective_ = -1;
    device_.calls_.push_back("close");
  }
  void SetVolume(DWORD effective, DWORD, DWORD) override {
    std::lock_guard<std::mutex> guard(device_.mutex_);
    device_.effective_ = static_cast<int>(effective);
  }

 private:
  WaveOutTestDevice& device_;
  WAVEFORMATEX format_{};
  DWORD_PTR instance_ = 0;
};

WaveOutTestDevice::WaveOutTestDevice() {
  ResetWaveOut();
  g_current.store(this);
}

WaveOutTestDevice::~WaveOutTestDevice() {
  g_current.store(nullptr);
  ResetWaveOut();
}

WaveOutTestDevice* WaveOutTestDevice::Current() { return g_current.load(); }

void WaveOutTestDevice::SetFailures(const Failures& failures) {
  std::lock_guard<std::mutex> guard(mutex_);
  failures_ = failures;
}

void WaveOutTestDevice::SetAutoFinish(bool on) {
  std::lock_guard<std::mutex> guard(mutex_);
  autoFinish_ = on;
}

std::vector<WaveOutTestDevice::Written> WaveOutTestDevice::WrittenBuffers() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return written_;
}

bool WaveOutTestDevice::FinishNext() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (held_.empty()) return false;
  SetWaveHeaderDone(held_.front());
  held_.erase(held_.begin());
  return true;
}

void WaveOutTestDevice::FinishAll() {
  // FinishNext takes the mutex on each call, so this loop must not hold it.
  while (FinishNext()) {
  }
}

int WaveOutTestDevice::Held() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(held_.size());
}

std::vector<std::string> WaveOutTestDevice::Calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

void WaveOutTestDevice::ClearCalls() {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.clear();
}

int WaveOutTestDevice::OpenStreams() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return openStreams_;
}

int WaveOutTestDevice::EffectiveVolume() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return effective_;
}

// The member pointer selects one counter. With open = 2 two calls fail (2 to 1, 1 to 0) and the
// third succeeds; -1 is not counted down, so it keeps failing.
bool WaveOutTestDevice::Fail(int Failures::*which) {
  std::lock_guard<std::mutex> guard(mutex_);
  int& left = failures_.*which;
  if (left == 0) return false;
  if (left > 0) --left;
  return true;
}

void WaveOutTestDevice::Record(const std::string& call) {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.push_back(call);
}

std::unique_ptr<WaveOutBackend> WaveOutTestDevice::MakeBackend() { return std::make_unique<Stream>(*this); }

}  // namespace ce

