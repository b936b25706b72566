// Gives a device image the data connection of its network, as an operator's set-up leaves it on a
// device: the dial-up phone-book entry over the phone module with the network's data number, which
// the connection settings list. An entry already there is written again with the given number.
//   deviceconnection DEVICE_DIR NUMBER
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "devices/connection/ConnEntryWriter.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
  if (argc != 3 || !std::filesystem::is_directory(argv[1]) || *argv[2] == '\0' ||
      std::strlen(argv[2]) >= static_cast<std::size_t>(AutoConfigRecord::kTextBytes)) {
    std::fprintf(stderr, "usage: deviceconnection DEVICE_DIR NUMBER (at most %d characters)\n",
                 AutoConfigRecord::kTextBytes - 1);
    return 2;
  }
  ce::SetDeviceRoot(std::filesystem::absolute(argv[1]).string());
  DialUpConfig record;
  std::strncpy(record.address, argv[2], sizeof record.address - 1);
  ConnEntryWriter writer;
  if (!writer.WriteDialUpEntry(record)) {
    std::fprintf(stderr, "deviceconnection: cannot write the connection of %s\n", argv[1]);
    return 1;
  }
  return 0;
}
