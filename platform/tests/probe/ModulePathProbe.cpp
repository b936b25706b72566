// The program that module-path tests start: appends the module path it sees, one line per start,
// to "module.txt" in the device root it inherits.
#include <fstream>

#include "platform/Paths.h"
#include "platform/Utf8.h"

int main() {
  ce::UseDeviceRoot("");
  std::ofstream out(ce::GetDeviceRoot() + "/module.txt", std::ios::app);
  out << ce::ToUtf8(ce::GetModulePath()) << "\n";
  return out ? 0 : 1;
}
