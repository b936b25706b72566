// Test helper: an HTTP server on 127.0.0.1 (a port the system picks) that accepts connection after
// connection, one at a time, and runs the test's handler on each. It records every request it
// reads (head and Content-Length body) with the number of the connection that carried it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/tests/support/LoopbackServer.h"
#include "platform/Network.h"

class HttpTestServer {
 public:
  struct Request {
    int connection;  // 0 for the first connection
    std::string text;
  };
  // Runs on the server's thread for each accepted connection (numbered from 0).
  using Handler = std::function<void(HttpTestServer& server, int connection, ce::StreamSocket& socket)>;

  explicit HttpTestServer(Handler handler) : listener_(ce::ListeningSocket::Create(ce::kLoopbackIpv4, 0)) {
    if (!listener_) return;
    port_ = listener_->LocalPort();
    thread_ = std::thread([this, handler] {
      for (int index = 0; !stopping_; ) {
        std::shared_ptr<ce::StreamSocket> connection = listener_->Accept(50);
        if (!connection) continue;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (stopping_) return;
          connection_ = connection;
          ++connections_;
        }
        handler(*this, index++, *connection);
        std::lock_guard<std::mutex> lock(mutex_);
        connection_.reset();
      }
    });
  }
  ~HttpTestServer() { Stop(); }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      if (connection_) connection_->Abort();
    }
    if (thread_.joinable()) thread_.join();
  }

  std::uint16_t Port() const { return port_; }
  int Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
  }
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

  // Reads one request (head, then a body of its Content-Length) and records it; false when the
  // peer closed or nothing came within the time.
  bool ReadRequest(int connection, ce::StreamSocket& socket, std::string* out = nullptr, int waitMs = 5000) {
    std::string text;
    while (text.find("\r\n\r\n") == std::string::npos) {
      if (!ReadByte(socket, text, waitMs)) return false;
    }
    std::size_t length = 0;
    const std::size_t at = text.find("content-length:");
    if (at != std::string::npos) length = std::stoul(text.substr(at + 15));
    const std::size_t end = text.size() + length;
    while (text.size() < end) {
      if (!ReadByte(socket, text, waitMs)) return false;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back({connection, text});
    }
    if (out != nullptr) *out = text;
    return true;
  }

  // Sends the bytes in pieces of `piece` bytes with a pause between them.
  static bool SendSlowly(ce::StreamSocket& socket, const std::string& bytes, std::size_t piece, int pauseMs) {
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      if (!LoopbackServer::SendAll(socket, bytes.substr(at, piece))) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
  }
 private:
  static bool ReadByte(ce::StreamSocket& socket, std::string& text, int waitMs) {
    if (socket.WaitReadable(waitMs) != ce::SocketWait::kReady) return false;
    char c = 0;
    if (socket.Receive(&c, 1) != 1) return false;
    text += c;
    return true;
  }

  std::unique_ptr<ce::ListeningSocket> listener_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::atomic<bool> stopping_{false};
  std::shared_ptr<ce::StreamSocket> connection_;
  int connections_ = 0;
  std::vector<Request> requests_;
  std::thread thread_;
};
