// Test seam: a serial port of the device backed by a fresh pseudo-terminal. The test holds the
// other side: what it sends arrives at the port, what the port writes it receives, and it sets
// the modem lines the port sees.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Serial.h"

namespace ce {

class SerialTestPort {
 public:
  // Attaches the port name (for example u"COM5:") to a new pseudo-terminal in the registry of the
  // current device root.
  explicit SerialTestPort(const std::u16string& portName);
  // Detaches the port and closes the pseudo-terminal.
  ~SerialTestPort();
  SerialTestPort(const SerialTestPort&) = delete;
  SerialTestPort& operator=(const SerialTestPort&) = delete;

  bool IsReady() const { return ready_; }
  const std::string& HostDevice() const { return hostDevice_; }

  // Bytes for the port to read.
  bool Send(const std::string& bytes);
  // What the port wrote: waits until `count` bytes came or timeoutMs passed.
  std::string Receive(std::size_t count, int timeoutMs);
  // Whether bytes the port wrote wait to be received; it looks without taking them. Bytes count
  // from the moment the port's write returned.
  bool HasInput() const;
  // Waits until bytes wait to be received or timeoutMs passed, without taking them.
  void WaitForInput(int timeoutMs) const;
  void SetModemStatus(DWORD status) { SetSimulatedModemStatus(hostDevice_, status); }
  SimulatedOutputLines OutputLines() const { return GetSimulatedOutputLines(hostDevice_); }
  // Closes the other side, as when a device is unplugged: the port's reads and waits fail.
  void HangUp();

 private:
  std::u16string portName_;
  std::string hostDevice_;
  int master_ = -1;
  int slave_ = -1;  // kept open in raw mode, so the line set-up holds before the port opens
  bool ready_ = false;
};

}  // namespace ce
