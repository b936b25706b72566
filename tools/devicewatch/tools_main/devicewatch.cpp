// devicewatch: the device's programs as ./run.sh needs to see them. The device is the one of the
// named-object namespace (VELOMAR_IPC_NAMESPACE), as for every program.
//   devicewatch reboots   prints how often the device rebooted so far
//   devicewatch wait      waits until no program of the device runs, then prints the reboots
// A termination signal ends the wait without an answer (exit code 1), as a normal end, so that
// the named objects the watch opened go with it.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/DevicePrograms.h"
#include "platform/TerminationSignal.h"

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "reboots") != 0 && std::strcmp(argv[1], "wait") != 0)) {
    std::fprintf(stderr, "usage: devicewatch reboots|wait\n");
    return 2;
  }
  if (std::strcmp(argv[1], "wait") == 0) {
    // A program that was just started by another may take a moment to publish itself: the device
    // counts as ended only after a second look finds it empty too.
    static std::atomic<bool> terminated{false};
    ce::OnTerminationSignal([] { terminated = true; });
    int emptyLooks = 0;
    while (emptyLooks < 2) {
      if (terminated) return 1;
      emptyLooks = ce::OtherDeviceProgramCount() == 0 ? emptyLooks + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
  std::printf("%d\n", ce::DeviceRebootCount());
  return 0;
}
