/*
 * Plays a Bluetooth device for tests through a loopback listening socket, with one worker thread
 * per peer. A process-wide table maps device addresses to peers, which is how a connect finds the
 * port to use. The worker accepts connections, collects what arrives in written_ and sends out
 * toSend_, which it tops up from the played lines. Test-side calls queue work or wait on changed_,
 * and mutex_ guards what they share with the worker. One connection is current at a time, and a
 * newer one replaces it.
 */
#include "platform/BluetoothTestPeer.h"

#include <chrono>
#include <map>

#include "platform/Network.h"

namespace ce {
namespace {

// LoopbackPortFor uses the peer it found while still holding this mutex, and the destructor takes
// the entry out under it first, so a lookup cannot meet a half-destroyed peer.
std::mutex gPeersMutex;
std::map<std::uint64_t, BluetoothTestPeer*>& Peers() {
  static std::map<std::uint64_t, BluetoothTestPeer*> peers;
  return peers;
}

// How long the peer's loop waits for something to do, and how much of the log goes out at once.
constexpr int kSliceMs = 5;
constexpr std::size_t kChunkBytes = 1024;

}  // namespace

// What the loopback back end expects from a peer that takes the connection, before any data.
extern const char kBluetoothLoopbackAccept = 'A';

BluetoothTestPeer::BluetoothTestPeer(std::uint64_t address)
    : address_(address), listener_(ListeningSocket::Create(kLoopbackIpv4, 0)) {
  // Without a listener the peer is not registered and has no thread; IsReady then returns false.
  if (listener_ == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(gPeersMutex);
    Peers()[address_] = this;
  }
  thread_ = std::thread([this] { Run(); });
}

BluetoothTestPeer::~BluetoothTestPeer() {
  {
    std::lock_guard<std::mutex> lock(gPeersMutex);
    auto found = Peers().find(address_);
    // A later peer with the same address overwrites the entry, so only an entry that still points
    // here is erased.
    if (found != Peers().end() && found->second == this) Peers().erase(found);
  }
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (current_ != nullptr) current_->Abort();
}

std::uint16_t BluetoothTestPeer::LoopbackPortFor(std::uint64_t address, bool& answering) {
  std::lock_guard<std::mutex> lock(gPeersMutex);
  auto found = Peers().find(address);
  if (found == Peers().end()) return 0;
  answering = found->second->answering_.load();
  return found->second->listener_->LocalPort();
}

bool BluetoothTestPeer::WaitConnections(int count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return connections_.load() >= count; });
}

std::string BluetoothTestPeer::Written() {
  std::lock_guard<std::mutex> lock(mutex_);
  return written_;
}

bool BluetoothTestPeer::WaitWritten(const std::string& text, int times, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    int found = 0;
    // The search resumes behind each match, so overlapping matches count once: "aa" is found twice
    // in "aaaa".
    for (std::size_t at = written_.find(text); at != std::string::npos; at = written_.find(text, at + text.size())) {
      ++found;
    }
    return found >= times;
  });
}

bool BluetoothTestPeer::Send(const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (current_ == nullptr) return false;
  toSend_ += bytes;
  return true;
}

void BluetoothTestPeer::Play(std::vector<std::string> lines, bool waitForFirstBytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  lines_ = std::move(lines);
  nextLine_ = 0;
  waitForFirstBytes_ = waitForFirstBytes;
}

bool BluetoothTestPeer::WaitPlayed(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Played means handed to the socket, not yet read by the device.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return nextLine_ >= lines_.size() && toSend_.empty(); });
}

void BluetoothTestPeer::CloseConnection() {
  std::shared_ptr<StreamSocket> closing;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing.swap(current_);
    toSend_.clear();
  }
  // Shuts the connection down both ways: the device reads the end of the stream.
  if (closing != nullptr) closing->Abort();
}

void BluetoothTestPeer::Run() {
  char buffer[512];
  while (!stop_.load()) {
    std::shared_ptr<StreamSocket> connection;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      connection = current_;
    }
    // With a connection open the accept only polls, so that the transfer is not held up; without
    // one its wait is the loop's idle pause.
    if (std::shared_ptr<StreamSocket> incoming = listener_->Accept(connection != nullptr ? 0 : kSliceMs)) {
      // Sent before the connection becomes current_, so no byte queued by Send can get ahead of
      // it.
      if (answering_.load()) incoming->Send(&kBluetoothLoopbackAccept, 1);
      std::lock_guard<std::mutex> lock(mutex_);
      if (current_ != nullptr) current_->Abort();
      current_ = connection = incoming;
      wroteOnCurrent_ = false;
      toSend_.clear();
      ++connections_;
      changed_.notify_all();
    }
    if (connection == nullptr) continue;
    bool busy = false;
    while (connection->WaitReadable(0) == SocketWait::kReady) {
      const int n = connection->Receive(buffer, sizeof buffer);
      std::lock_guard<std::mutex> lock(mutex_);
      if (n <= 0) {
        // The device closed its side.
        if (current_ == connection) current_.reset();
        connection.reset();
        break;
      }
      written_.append(buffer, static_cast<std::size_t>(n));
      wroteOnCurrent_ = true;
      busy = true;
      changed_.notify_all();
    }
    if (connection == nullptr) continue;
    std::string chunk;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Lines are taken whole until the chunk size is reached: with 600-byte lines the queue goes
      // from 0 to 600 to 1200 and stops.
      while (toSend_.size() < kChunkBytes && nextLine_ < lines_.size() && (!waitForFirstBytes_ || wroteOnCurrent_)) {
        toSend_ += lines_[nextLine_++];
      }
      chunk = toSend_;
    }
    if (!chunk.empty() && connection->WaitWritable(0) == SocketWait::kReady) {
      const int sent = connection->Send(chunk.data(), chunk.size());
      std::lock_guard<std::mutex> lock(mutex_);
      // The send ran without the lock, and CloseConnection may have dropped the connection and its
      // queue meanwhile. A partial send leaves the rest queued: 500 of 1200 bytes sent keeps 700.
      if (sent > 0 && current_ == connection) {
        toSend_.erase(0, static_cast<std::size_t>(sent));
        busy = true;
      }
      changed_.notify_all();
    }
    if (!busy) connection->WaitReadable(kSliceMs);
  }
}

}  // namespace ce
