// Test seam: a scriptable modem on a pseudo-terminal behind a serial port name of the device. Its
// thread answers AT commands as the script says (echo exactly as sent, with "\r\n" or none; any
// answer text; delays, silence, a half-written answer), enters a data mode on "ATD", leaves it on
// "+++" between guard times of silence, and logs every byte it receives. Delays and guard times
// are platform time, so a test clock governs them.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/SerialTestPort.h"

namespace ce {

class ModemSimulator {
 public:
  static constexpr DWORD kGuardTimeMs = 1000;
  enum class Echo { kExact, kCrLf, kNone };
  struct Reply {
    std::string command;  // the line without its "\r", for example "AT+CPIN?"
    std::string answer;   // everything after the echo, for example "\r\n+CPIN: READY\r\n\r\nOK\r\n"
    Echo echo = Echo::kExact;
    DWORD delayMs = 0;    // before the echo
    DWORD byteGapMs = 0;  // between the bytes of the answer
    bool silent = false;  // neither echo nor answer
    std::size_t cutAfter = std::string::npos;  // answer bytes sent before the modem stops
    int times = -1;                            // how often this reply is used; -1 always
  };
  static std::string Ok() { return "\r\nOK\r\n"; }
  static std::string Error() { return "\r\nERROR\r\n"; }
  static std::string CmeError(int n) { return "\r\n+CME ERROR: " + std::to_string(n) + "\r\n"; }
  static std::string Line(const std::string& text) { return "\r\n" + text + "\r\n"; }

  // Without a matching reply a command gets its exact echo and "ERROR"; "ATD..." gets "CONNECT"
  // and the data mode; "ATH" gets "OK".
  explicit ModemSimulator(const std::u16string& portName);
  ~ModemSimulator();
  ModemSimulator(const ModemSimulator&) = delete;
  ModemSimulator& operator=(const ModemSimulator&) = delete;

  bool IsReady() const { return port_.IsReady(); }
  // Replies are tried in the order given; the first one that matches and has uses left answers.
  void Add(Reply reply);
  // Every byte received so far.
  std::string Received() const;
  // Waits in real time until the received bytes end with `tail`.
  bool WaitForReceived(const std::string& tail, int realTimeoutMs = 5000) const;
  // Whether the modem has something to do: bytes it has not read yet, or a byte it is still acting
  // on (an answer it writes, with its delays). A test that moves the test clock waits while the
  // modem is busy until it, too, waits on the clock; an idle modem waits on nothing.
  bool Busy() const;
  bool InDataMode() const { return dataMode_; }
  SerialTestPort& Port() { return port_; }
  // The modem goes away: its thread stops, then the line is hung up (never while the thread still
  // reads or writes it).
  void HangUp();

 private:
  void Run();
  void Answer(const std::string& line);
  void Write(const std::string& bytes, DWORD gapMs);

  SerialTestPort port_;
  mutable std::mutex lock_;
  std::vector<Reply> replies_;
  std::string received_;
  mutable std::mutex inputLock_;  // taking a byte from the line and marking it busy_
  std::atomic<bool> busy_{false};
  std::atomic<bool> dataMode_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace ce
