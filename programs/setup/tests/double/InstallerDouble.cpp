// The recording installer double that the launcher's tests place at "\Windows\wceload.exe". It
// appends one line to "installer-calls.txt" in its device root: its command line as it was given,
// then the permission bits of the package (the path in its last argument) while it runs. Then it
// waits until the test writes "installer-release" (its exit code) and ends with that code.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Paths.h"
#include "platform/Utf8.h"

int main(int argc, char** argv) {
  ce::UseDeviceRoot("");
  const std::string root = ce::GetDeviceRoot();
  const char* commandLine = std::getenv("VELOMAR_COMMAND_LINE");
  std::string mode = "none";
  if (argc > 1) {
    struct stat info {};
    if (stat(ce::MapDevicePath(ce::FromUtf8(argv[argc - 1])).c_str(), &info) == 0) {
      char text[8];
      std::snprintf(text, sizeof(text), "%03o", static_cast<unsigned>(info.st_mode & 0777));
      mode = text;
    }
  }
  {
    std::ofstream calls(root + "/installer-calls.txt", std::ios::app);
    calls << (commandLine ? commandLine : "") << " mode=" << mode << "\n";
  }
  const std::string release = root + "/installer-release";
  for (int waited = 0; waited < 60000; waited += 5) {
    std::ifstream in(release);
    int code = 0;
    if (in >> code) {
      unlink(release.c_str());
      return code;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 99;
}
