// The stand-in for the device's audio manager: it owns the communication area, keeps one channel
// record per program, and answers registration, audio focus and volume messages. Tests and the
// device image drive it through text commands (see AudioManagerMain.cpp) and read its report
// lines, one per event, from its standard output.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/NamedEvent.h"
#include "platform/NamedMutex.h"
#include "platform/SharedMemory.h"
#include "AreaLayout.h"

namespace ce::audiomanager {

class AudioManagerServer {
 public:
  struct Options {
    // Channel names in channel-number order. Channel 0 is the server's own (focus requests,
    // registration) and channel 1 its volume control.
    std::vector<std::u16string> channels{u"AudioManager", u"VolumeControl", u"Navigation", u"MediaPlayer"};
    // A focus held this long is taken away with AudioFocusTimeout (0: never).
    int focusTimeoutMs = 0;
  };

  AudioManagerServer(Options options, std::FILE* report);

  // Creates (or takes over) the area and writes the channel records. False when the named
  // objects cannot be made.
  bool Start();

  // Handles the messages waiting for the server, waiting up to `waitMs` for the first one, and
  // takes the focus away when it was held too long.
  void Poll(int waitMs);

  // One text command; false for an unknown one. "pause"/"resume" stop and restart reading the
  // server's channels (their rings fill up), "send N TYPE" puts a message of number TYPE to channel
  // N, "volume [PERCENT]" sets every channel's volume (when given) and sends VolumeChanged to every
  // registered channel, "keepalive" sends KeepAlive to every registered channel.
  bool Command(const std::string& line);

 private:
  struct ChannelState {
    // Programs registered on the channel: the navigator and the start-screen shell share
    // "Navigation", and one of them leaving does not take the channel from the other.
    int registrations = 0;
    int volumePercent = 100;  // until a "volume" command sets another
    std::unique_ptr<NamedEvent> event;  // opened on the first message to the channel
  };

  bool Take(int channel, Message* message);
  void Handle(const Message& message);
  bool Send(int dst, std::int32_t type);
  void TakeFocus(int channel, bool timedOut);
  void WriteChannelValue(int channel);
  void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));

  Options options_;
  std::FILE* report_;
  std::unique_ptr<NamedMutex> mutex_;
  std::unique_ptr<SharedMemory> area_;
  std::unique_ptr<NamedEvent> ownEvent_;
  std::vector<ChannelState> channels_;
  bool paused_ = false;
  int focusHolder_ = -1;
  std::chrono::steady_clock::time_point focusSince_;
};

}  // namespace ce::audiomanager
