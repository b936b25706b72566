#include "platform/TerminationSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

namespace ce {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The starter's end may be told more than once (the system sends it for each thread that asked
// for it), so it never counts as the further signal that ends the process at once.
constexpr int kStarterEnded = SIGUSR2;

int g_wakeWrite = -1;

// Only what a signal handler may do: the signal's number goes to the watching thread.
void OnSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (write(g_wakeWrite, &number, 1) < 0) {
    // Nothing to do here: the pipe is only full when a signal is already waiting.
  }
  errno = saved;
}

}  // namespace

void OnTerminationSignal(std::function<void()> end) {
  static std::once_flag once;
  std::call_once(once, [&end] {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    // A handler never blocks, even when nothing reads any more.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    g_wakeWrite = ends[1];
    std::thread([read = ends[0], end = std::move(end)] {
      unsigned char number = 0;
      while (::read(read, &number, 1) < 0 && errno == EINTR) {
      }
      // A second signal ends the process at once.
      for (int signal : kSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == &OnSignal) ::signal(signal, SIG_DFL);
      }
      end();
    }).detach();
    for (int signal : {SIGTERM, SIGINT, SIGHUP, kStarterEnded}) {
      struct sigaction current {};
      if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
      struct sigaction action {};
      action.sa_handler = &OnSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      sigaction(signal, &action, nullptr);
    }
  });
}

int StarterEndedSignal() { return kStarterEnded; }

}  // namespace ce
