#include "AudioManagerServer.h"

#include <cstdarg>
#include <sstream>

namespace ce::audiomanager {
namespace {

constexpr int kServerChannel = 0;
constexpr int kVolumeChannel = 1;

// Holds the area mutex for one scope.
class AreaLock {
 public:
  explicit AreaLock(NamedMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~AreaLock() { mutex_.Unlock(); }
  AreaLock(const AreaLock&) = delete;
  AreaLock& operator=(const AreaLock&) = delete;

 private:
  NamedMutex& mutex_;
};

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

AudioManagerServer::AudioManagerServer(Options options, std::FILE* report)
    : options_(std::move(options)), report_(report) {
  if (options_.channels.size() > static_cast<std::size_t>(kMaxChannels)) options_.channels.resize(kMaxChannels);
  channels_.resize(options_.channels.size());
}

void AudioManagerServer::Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(report_, format, args);
  va_end(args);
  std::fputc('\n', report_);
  std::fflush(report_);
}

bool AudioManagerServer::Start() {
  if (options_.channels.size() < 2) return false;
  mutex_ = NamedMutex::CreateOrOpen(kMutexName, nullptr);
  if (!mutex_) return false;
  AreaLock lock(*mutex_);
  bool existed = false;
  area_ = SharedMemory::CreateOrOpen(kAreaName, kAreaSize, &existed);
  if (!area_) return false;
  // The server owns the layout: whatever a client left in an area made before the server came up
  // is replaced.
  AreaView view(area_->View());
  for (int i = 0; i < kMaxChannels; ++i) {
    const bool used = i < static_cast<int>(options_.channels.size());
    view.ResetRecord(i, used ? std::u16string_view(options_.channels[i]) : std::u16string_view(), used ? i : -1);
  }
  view.SetChannelCount(static_cast<std::int32_t>(options_.channels.size()));
  ownEvent_ = NamedEvent::CreateOrOpen(options_.channels[kServerChannel], false, nullptr);
  if (!ownEvent_) return false;
  ownEvent_->Reset();
  // A signal left from an earlier server means nothing for the fresh rings.
  for (std::size_t i = 1; i < channels_.size(); ++i) {
    channels_[i].event = NamedEvent::CreateOrOpen(options_.channels[i], false, nullptr);
    if (channels_[i].event) channels_[i].event->Reset();
  }
  return true;
}

bool AudioManagerServer::Take(int channel, Message* message) {
  AreaLock lock(*mutex_);
  return AreaView(area_->View()).Pop(channel, message);
}

void AudioManagerServer::Poll(int waitMs) {
  if (!paused_) {
    bool waiting;
    {
      AreaLock lock(*mutex_);
      AreaView view(area_->View());
      waiting = view.Field(kServerChannel, kCountOffset) > 0 || view.Field(kVolumeChannel, kCountOffset) > 0;
      if (waiting) ownEvent_->Reset();
    }
    // Messages for the volume channel signal its own event, which nobody waits on: the wait is
    // bounded, so they are found at the latest one wait later.
    if (!waiting && ownEvent_->Wait(static_cast<DWORD>(waitMs)) == NamedWaitResult::kSignalled) ownEvent_->Reset();
    for (int channel : {kServerChannel, kVolumeChannel}) {
      Message message;
      while (!paused_ && Take(channel, &message)) Handle(message);
    }
  } else if (waitMs > 0) {
    // Paused: nothing is read, only time passes.
    ownEvent_->Wait(0);
    struct timespec pause {0, static_cast<long>(waitMs) * 1000000L};
    nanosleep(&pause, nullptr);
  }
  if (focusHolder_ >= 0 && options_.focusTimeoutMs > 0 &&
      std::chrono::steady_clock::now() - focusSince_ >= std::chrono::milliseconds(options_.focusTimeoutMs)) {
    TakeFocus(-1, true);
  }
}

void AudioManagerServer::Handle(const Message& message) {
  const int src = message.src;
  const bool known = src >= 0 && src < static_cast<int>(channels_.size());
  Report("recv %s from %d to %d", MessageTypeName(message.type), src, message.dst);
  if (!known) return;
  switch (message.type) {
    case kRegister:
      ++channels_[src].registrations;
      Send(src, kAliveOk);
      break;
    case kDeRegister:
      if (channels_[src].registrations > 0) --channels_[src].registrations;
      if (channels_[src].registrations == 0 && focusHolder_ == src) TakeFocus(-1, false);
      break;
    case kRequestAudioFocus:
      // The answer to a focus request is the channel's volume: a player waits for it before it
      // opens its output, and reads the volume it may play at from the channel value.
      TakeFocus(src, false);
      Send(src, kVolumeChanged);
      break;
    case kReleaseAudioFocus:
      if (focusHolder_ == src) TakeFocus(-1, false);
      break;
    case kVolumeChangedDone:
    case kKeepAlive:
    case kAliveOk:
      break;
    default:
      Send(src, kError);
      break;
  }
}

// Gives the focus to `channel` (-1: nobody). The channel value is the channel's volume in percent
// while it holds the focus and 0 (silent) otherwise. A holder that loses the focus to another
// channel, or because it held it too long, is told with AudioFocusTimeout.
void AudioManagerServer::TakeFocus(int channel, bool timedOut) {
  const int previous = focusHolder_;
  focusHolder_ = channel;
  if (previous >= 0) WriteChannelValue(previous);
  if (channel >= 0) WriteChannelValue(channel);
  focusSince_ = std::chrono::steady_clock::now();
  if (previous >= 0 && previous != channel && (timedOut || channel >= 0)) Send(previous, kAudioFocusTimeout);
  if (channel >= 0) Report("focus %d", channel);
  else Report("focus none");
}

void AudioManagerServer::WriteChannelValue(int channel) {
  AreaLock lock(*mutex_);
  AreaView(area_->View()).SetField(channel, kValueOffset, channel == focusHolder_ ? channels_[channel].volumePercent : 0);
}

bool AudioManagerServer::Send(int dst, std::int32_t type) {
  bool sent = false;
  if (dst >= 0 && dst < static_cast<int>(channels_.size())) {
    AreaLock lock(*mutex_);
    AreaView view(area_->View());
    ChannelState& state = channels_[dst];
    if (!state.event) state.event = NamedEvent::CreateOrOpen(view.Name(dst), false, nullptr);
    if (state.event && view.Field(dst, kCountOffset) < kRingSlots && state.event->Set()) {
      sent = view.Push(dst, Message{type, dst, kServerChannel});
    }
  }
  Report("%s %s to %d", sent ? "sent" : "send-failed", MessageTypeName(type), dst);
  return sent;
}

bool AudioManagerServer::Command(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  bool known = true;
  if (verb == "pause") {
    paused_ = true;
  } else if (verb == "resume") {
    paused_ = false;
  } else if (verb == "send") {
    int dst = -1;
    int type = -1;
    in >> dst >> type;
    known = static_cast<bool>(in);
    if (known) Send(dst, type);
  } else if (verb == "volume" || verb == "keepalive") {
    int percent = -1;
    if (verb == "volume" && !(in >> std::ws).eof()) {
      in >> percent;
      known = static_cast<bool>(in) && percent >= 0 && percent <= 100;
    }
    for (std::size_t i = 2; known && i < channels_.size(); ++i) {
      if (percent >= 0) {
        channels_[i].volumePercent = percent;
        WriteChannelValue(static_cast<int>(i));
      }
      if (channels_[i].registrations > 0) Send(static_cast<int>(i), verb == "volume" ? kVolumeChanged : kKeepAlive);
    }
  } else if (verb == "channels") {
    for (std::size_t i = 0; i < options_.channels.size(); ++i) {
      Report("channel %zu %s%s", i, Narrow(options_.channels[i]).c_str(), channels_[i].registrations > 0 ? " registered" : "");
    }
  } else {
    known = false;
  }
  Report("%s %s", known ? "ok" : "unknown", line.c_str());
  return known;
}

}  // namespace ce::audiomanager
