/*
 * Wraps the host's stream sockets so that another thread can end a wait. Each StreamSocket pairs
 * its descriptor with an eventfd, and Wait polls both, so Abort wakes a waiter by making the
 * eventfd readable. Connecting goes through Wait itself; for data the caller first calls
 * WaitReadable or WaitWritable and then Receive or Send. ListeningSocket hands accepted
 * descriptors to Adopt, which builds the same kind of object. Once aborted, a socket stays
 * aborted.
 */
#include "platform/Network.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>


namespace ce {
namespace {

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = htonl(address);
  in.sin_port = htons(port);
  return in;
}

// Gives 0 on failure. For a socket bound to port 0 this finds the port that the system picked.
std::uint16_t PortOf(int fd) {
  sockaddr_in in{};
  socklen_t length = sizeof in;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length) != 0) return 0;
  return ntohs(in.sin_port);
}

// Host time: the bytes come from outside the simulated device, so their waits run in real time.
std::uint64_t HostNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

}  // namespace

// Takes over fd: it is closed here on failure, so the caller must not close it in either case.
std::shared_ptr<StreamSocket> StreamSocket::Adopt(int fd) {
  const int abortFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (abortFd < 0) {
    close(fd);
    return nullptr;
  }
  return std::shared_ptr<StreamSocket>(new StreamSocket(fd, abortFd));
}

std::shared_ptr<StreamSocket> StreamSocket::Create() { return Create(AF_INET, SOCK_STREAM, 0); }

std::shared_ptr<StreamSocket> StreamSocket::Create(int domain, int type, int protocol) {
  const int fd = socket(domain, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) return nullptr;
  return Adopt(fd);
}

StreamSocket::~StreamSocket() {
  close(fd_);
  close(abortFd_);
}

void StreamSocket::Abort() {
  // Only the first call passes. The flag is set before the wake-up, so a woken thread finds it
  // set.
  if (aborted_.exchange(true)) return;
  const std::uint64_t one = 1;
  // Nothing reads the counter back, so the eventfd stays readable and later polls end at once too.
  [[maybe_unused]] const ssize_t written = write(abortFd_, &one, sizeof one);
  // Ends a recv that is already blocking, which does not watch the eventfd.
  shutdown(fd_, SHUT_RDWR);
}

SocketWait StreamSocket::Wait(short events, int timeoutMs) {
  const std::uint64_t deadline = timeoutMs < 0 ? 0 : HostNowMs() + static_cast<std::uint64_t>(timeoutMs);
  for (;;) {
    if (aborted_.load()) return SocketWait::kAborted;
    int wait = -1;
    if (timeoutMs >= 0) {
      const std::uint64_t now = HostNowMs();
      // Past the deadline one poll with 0 still runs, so a ready socket wins over a time-out.
      wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
    }
    pollfd fds[2] = {{fd_, events, 0}, {abortFd_, POLLIN, 0}};
    const int n = poll(fds, 2, wait);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SocketWait::kError;
    }
    if (fds[1].revents != 0 || aborted_.load()) return SocketWait::kAborted;
    // Errors and hang-ups count as ready too, since poll reports them unasked; the call that
    // follows finds out which it is.
    if (fds[0].revents != 0) return SocketWait::kReady;
    if (n == 0 && timeoutMs >= 0 && HostNowMs() >= deadline) return SocketWait::kTimeout;
  }
}

SocketWait StreamSocket::WaitReadable(int timeoutMs) { return Wait(POLLIN, timeoutMs); }
SocketWait StreamSocket::WaitWritable(int timeoutMs) { return Wait(POLLOUT, timeoutMs); }

bool StreamSocket::Connect(std::uint32_t address, std::uint16_t port, DWORD timeoutMs) {
  const sockaddr_in in = MakeAddress(address, port);
  return ConnectAddress(&in, sizeof in, timeoutMs);
}

bool StreamSocket::ConnectAddress(const void* address, unsigned length, DWORD timeoutMs) {
  if (aborted_.load()) return false;
  const int flags = fcntl(fd_, F_GETFL);
  if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  int result = connect(fd_, static_cast<const sockaddr*>(address), length);
  if (result != 0 && errno != EINPROGRESS) return false;
  if (result != 0) {
    const int timeout = timeoutMs == INFINITE ? -1 : static_cast<int>(timeoutMs);
    if (Wait(POLLOUT, timeout) != SocketWait::kReady) return false;
    // A failed connection also ends the wait for writing; SO_ERROR tells failure from success.
    int error = 0;
    socklen_t errorLength = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) return false;
  }
  // Later calls wait for readiness themselves; the descriptor goes back to blocking mode.
  return fcntl(fd_, F_SETFL, flags) == 0 && !aborted_.load();
}

bool StreamSocket::DisableLinger() {
  linger off{};
  // With this, close returns at once and the system goes on sending queued data by itself.
  off.l_onoff = 0;
  return setsockopt(fd_, SOL_SOCKET, SO_LINGER, &off, sizeof off) == 0;
}

int StreamSocket::Receive(void* buffer, std::size_t size) {
  if (aborted_.load()) return -1;
  for (;;) {
    const ssize_t n = recv(fd_, buffer, size, 0);
    if (n < 0 && errno == EINTR) continue;
    // The shutdown in Abort can make recv return 0, which would otherwise look like the peer's
    // close.
    if (aborted_.load()) return -1;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

int StreamSocket::Send(const void* data, std::size_t size) {
  if (aborted_.load()) return -1;
  for (;;) {
    // Not blocking: the caller waited for room, and a send must never outlast its time-out.
    const ssize_t n = send(fd_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    // No room after all: 0 bytes and no error, so the caller can wait and try again.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

bool StreamSocket::HasException() {
  pollfd p{fd_, POLLPRI, 0};
  if (poll(&p, 1, 0) < 0) return true;
  return (p.revents & (POLLPRI | POLLERR | POLLNVAL)) != 0;
}

std::uint16_t StreamSocket::LocalPort() const { return PortOf(fd_); }

std::unique_ptr<ListeningSocket> ListeningSocket::Create(std::uint32_t address, std::uint16_t port, int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  const int yes = 1;
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  const sockaddr_in in = MakeAddress(address, port);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 || listen(fd, backlog) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<ListeningSocket>(new ListeningSocket(fd));
}

ListeningSocket::~ListeningSocket() { close(fd_); }

std::uint16_t ListeningSocket::LocalPort() const { return PortOf(fd_); }

std::shared_ptr<StreamSocket> ListeningSocket::Accept(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  int n;
  do {
    n = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return nullptr;
  const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return nullptr;
  return StreamSocket::Adopt(fd);
}

}  // namespace ce
