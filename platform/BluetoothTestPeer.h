// Test seam: a Bluetooth device in reach of the loopback back end of the Bluetooth sockets
// (platform/Winsock.h). A connect to its device address reaches it; it keeps what the device
// writes, sends what the test gives it, plays a log of lines, and closes the connection as a
// receiver that is switched off would.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ce {

class ListeningSocket;
class StreamSocket;

class BluetoothTestPeer {
 public:
  // Reachable under the 48-bit device address while it exists.
  explicit BluetoothTestPeer(std::uint64_t address);
  ~BluetoothTestPeer();
  BluetoothTestPeer(const BluetoothTestPeer&) = delete;
  BluetoothTestPeer& operator=(const BluetoothTestPeer&) = delete;

  bool IsReady() const { return listener_ != nullptr; }
  // False: a connect to this peer waits, as for a device that does not answer, until the
  // connect is cancelled or its time-out passes.
  void SetAnswering(bool answering) { answering_ = answering; }

  // Connections accepted so far, and a wait for the count-th.
  int Connections() const { return connections_.load(); }
  bool WaitConnections(int count, int timeoutMs);
  // Everything the device wrote so far, over all connections, and a wait for `text` to appear
  // `times` times in it.
  std::string Written();
  bool WaitWritten(const std::string& text, int times, int timeoutMs);
  // Bytes for the device, on the current connection.
  bool Send(const std::string& bytes);
  // Plays the lines on the current connection, and on the next one when it is closed, as fast as
  // the device takes them; with waitForFirstBytes only once the device has written something on
  // that connection (the receiver's start commands).
  void Play(std::vector<std::string> lines, bool waitForFirstBytes);
  bool WaitPlayed(int timeoutMs);
  // Closes the current connection in order (the device reads its end).
  void CloseConnection();

  // Inside platform/ only: the loopback port of the peer for the address, 0 when none; whether
  // it answers.
  static std::uint16_t LoopbackPortFor(std::uint64_t address, bool& answering);

 private:
  void Run();

  std::uint64_t address_;
  std::unique_ptr<ListeningSocket> listener_;
  std::atomic<bool> answering_{true};
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;  // guards the fields below
  std::condition_variable changed_;
  std::shared_ptr<StreamSocket> current_;
  bool wroteOnCurrent_ = false;
  bool closeRequested_ = false;
  std::string written_;
  std::string toSend_;
  std::vector<std::string> lines_;
  std::size_t nextLine_ = 0;
  bool waitForFirstBytes_ = false;
  std::thread thread_;
};

}  // namespace ce
