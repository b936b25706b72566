// The audio-manager stand-in program.
//   AudioManager [--namespace NS] [--focus-timeout-ms N] [--channel NAME ...]
// Without --channel the channels are AudioManager, VolumeControl, Navigation and MediaPlayer.
// It prints "ready" once the communication area is set up, then one line per event; it reads
// commands from its standard input (see AudioManagerServer::Command) and ends on "quit", at the
// end of its input or at a termination signal (the device's power-off), each time removing the
// communication area, its mutex and the channels' events.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/NamedObject.h"
#include "platform/TerminationSignal.h"
#include "AudioManagerServer.h"

namespace {

std::u16string Widen(const char* text) {
  std::u16string out;
  for (const char* p = text; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  ce::audiomanager::AudioManagerServer::Options options;
  bool channelsGiven = false;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--namespace") && hasValue) {
      ce::SetNamedObjectNamespace(argv[++i]);
    } else if (!std::strcmp(argv[i], "--focus-timeout-ms") && hasValue) {
      options.focusTimeoutMs = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--channel") && hasValue) {
      if (!channelsGiven) options.channels.clear();
      channelsGiven = true;
      options.channels.push_back(Widen(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--namespace NS] [--focus-timeout-ms N] [--channel NAME ...]\n", argv[0]);
      return 2;
    }
  }

  // The loop below looks at it between two polls and ends the program as on "quit".
  static std::atomic<bool> terminated{false};
  ce::OnTerminationSignal([] { terminated = true; });

  ce::audiomanager::AudioManagerServer server(options, stdout);
  if (!server.Start()) {
    std::fprintf(stderr, "AudioManager: cannot create the communication area\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  std::mutex lock;
  std::deque<std::string> commands;
  bool inputEnded = false;
  std::thread reader([&] {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::lock_guard<std::mutex> guard(lock);
      commands.push_back(line);
    }
    std::lock_guard<std::mutex> guard(lock);
    inputEnded = true;
  });
  reader.detach();

  while (!terminated) {
    server.Poll(5);
    std::deque<std::string> pending;
    bool ended;
    {
      std::lock_guard<std::mutex> guard(lock);
      pending.swap(commands);
      ended = inputEnded;
    }
    for (const std::string& command : pending) {
      if (command == "quit") return 0;
      server.Command(command);
    }
    if (ended) return 0;
  }
  return 0;
}
