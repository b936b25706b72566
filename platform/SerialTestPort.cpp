/*
 * Opens a pseudo-terminal pair and attaches the slave's path to a port name, so that code using
 * the port talks to the master side held here. Send and Receive move bytes over the non-blocking
 * master and wait with poll. The constructor stops at the first failed set-up step and leaves
 * ready_ false. HangUp sets the master to -1, after which Send, Receive, HasInput and WaitForInput
 * no longer touch it.
 */
#include "platform/SerialTestPort.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace ce {

SerialTestPort::SerialTestPort(const std::u16string& portName) : portName_(portName) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  char name[128] = {};
  if (ptsname_r(master_, name, sizeof name) != 0) return;
  hostDevice_ = name;
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) return;
  termios settings{};
  if (tcgetattr(slave_, &settings) != 0) return;
  cfmakeraw(&settings);
  if (tcsetattr(slave_, TCSANOW, &settings) != 0) return;
  // A blocking master would hold Receive inside read, past its deadline.
  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  SetSimulatedModemStatus(hostDevice_, 0);
  ready_ = AttachSerialDevice(portName_, hostDevice_);
}

SerialTestPort::~SerialTestPort() {
  DetachSerialDevice(portName_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

bool SerialTestPort::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (master_ >= 0 && done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // A full queue or a signal is no failure: wait up to 100 ms for room, then go on from the
      // first unsent byte.
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return done == bytes.size();
}

std::string SerialTestPort::Receive(std::size_t count, int timeoutMs) {
  std::string out;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (master_ >= 0 && out.size() < count) {
    char buffer[256];
    // With count 300, a first read of 256 bytes limits the next to 44; anything beyond stays
    // queued for a later call.
    const ssize_t n = read(master_, buffer, std::min(sizeof buffer, count - out.size()));
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= timeoutMs) break;
    pollfd p{master_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(std::min<long>(timeoutMs - elapsed, 50)));
  }
  return out;
}

bool SerialTestPort::HasInput() const {
  if (master_ < 0) return false;
  // A poll, unlike a count of the queued bytes, first hands on what the other side has just written.
  pollfd p{master_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void SerialTestPort::WaitForInput(int timeoutMs) const {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  poll(&p, 1, timeoutMs);
}

void SerialTestPort::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

}  // namespace ce
