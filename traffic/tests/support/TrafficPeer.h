// Test helper: a traffic service on 127.0.0.1 (a port the system picks) that answers each traffic
// request with the next scripted reply, written here byte by byte from the reply layout alone: the
// reply document, two separator bytes, then each binary part after its lead byte (its index), raw
// or zlib-compressed, sent with Content-Length or chunked. A request carrying a resume offset b gets
// the document and separator again and the binary data from position b + 1 on.
//
// On demand a reply is cut after N bytes of binary data (the connection closes), carries a wrong
// lead byte, stalls after the document, or is any text the test gives. Every request is recorded
// with the connection that carried it; with no reply left the connection is closed.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/support/HttpTestServer.h"

struct PeerPart {
  char kind = 'V';
  std::string bytes;
  bool compress = true;
};

struct PeerReply {
  int type = 150;
  bool withType = true;  // false: the res element lacks its r attribute
  int error = 0;
  std::string inlineTmc;  // placed in the d element
  std::vector<PeerPart> parts;
  bool chunked = false;
  long cutAfter = -1;    // binary bytes sent before the connection is closed
  int wrongLead = -1;    // the part whose lead byte is not its index
  bool stall = false;    // nothing after the document until the client goes
  std::string document;  // sent in place of the generated document when not empty
  std::string status = "200 OK";
  int delayMs = 0;  // the answer waits this long after the request
};

class TrafficPeer {
 public:
  TrafficPeer()
      : server_([this](HttpTestServer& server, int connection, ce::StreamSocket& socket) {
          Serve(server, connection, socket);
        }) {}
  // A reply still waiting out its delay is dropped: the client is gone by then, and waiting the
  // delay out would only hold up the test.
  ~TrafficPeer() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stopping_ = true;
    }
    stop_.notify_all();
    server_.Stop();
  }

  std::uint16_t Port() const { return server_.Port(); }
  void Push(PeerReply reply) {
    std::lock_guard<std::mutex> hold(mutex_);
    replies_.push_back(std::move(reply));
  }
  std::vector<HttpTestServer::Request> Requests() { return server_.Requests(); }
  int RequestCount() { return static_cast<int>(server_.Requests().size()); }
  int Connections() { return server_.Connections(); }
  bool WaitForRequests(int count, int seconds = 20) {
    for (int i = 0; i < seconds * 100; ++i) {
      if (RequestCount() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The body of a recorded request (after the empty line).
  static std::string Body(const std::string& request) {
    const std::size_t at = request.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : request.substr(at + 4);
  }
  // The request's header lines in lower case, sorted (for checks that do not depend on their order).
  static std::vector<std::string> HeaderLines(const std::string& request) {
    std::vector<std::string> lines;
    const std::size_t end = request.find("\r\n\r\n");
    std::size_t at = request.find("\r\n");
    while (at != std::string::npos && at < end) {
      const std::size_t next = request.find("\r\n", at + 2);
      std::string line = request.substr(at + 2, next - at - 2);
      for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      lines.push_back(line);
      at = next;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  static std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }
  // The resume offset of the request's d element, 0 without one.
  static long ResumeOffset(const std::string& request) {
    const std::size_t at = request.find("<d b=\"");
    return at == std::string::npos ? 0 : std::stol(request.substr(at + 6));
  }

  // The binary data of a reply with its part elements (positions as the layout gives them).
  static void Layout(const PeerReply& reply, std::string& elements, std::string& binary) {
    std::uint32_t start = 1;
    for (std::size_t k = 0; k < reply.parts.size(); ++k) {
      const PeerPart& part = reply.parts[k];
      std::string bytes = part.bytes;
      std::uint32_t size = 0;
      if (part.compress) {
        uLongf packed = compressBound(static_cast<uLong>(bytes.size()));
        std::string out(packed, '\0');
        compress(reinterpret_cast<Bytef*>(out.data()), &packed, reinterpret_cast<const Bytef*>(bytes.data()),
                 static_cast<uLong>(bytes.size()));
        out.resize(packed);
        size = static_cast<std::uint32_t>(bytes.size());
        bytes = out;
      }
      const std::uint32_t end = start + static_cast<std::uint32_t>(bytes.size()) - 1;
      elements += "<s i=\"" + std::to_string(k) + "\" s=\"" + std::to_string(start) + "\" e=\"" +
                  std::to_string(end) + "\" u=\"" + std::to_string(size) + "\" t=\"" + std::string(1, part.kind) +
                  "\"/>";
      const int lead = static_cast<int>(k) == reply.wrongLead ? static_cast<int>(k) + 7 : static_cast<int>(k);
      binary += static_cast<char>(lead);
      binary += bytes;
      start = end + 2;
    }
  }
  static std::string Document(const PeerReply& reply, const std::string& elements) {
    if (!reply.document.empty()) return reply.document;
    std::string text = "<res";
    if (reply.withType) text += " r=\"" + std::to_string(reply.type) + "\"";
    text += "><u s=\"ok\"/><d s=\"" + std::to_string(reply.error) + "\">" + elements + reply.inlineTmc + "</d></res>";
    return text;
  }

 private:
  void Serve(HttpTestServer& server, int connection, ce::StreamSocket& socket) {
    std::string request;
    while (server.ReadRequest(connection, socket, &request)) {
      PeerReply reply;
      {
        std::lock_guard<std::mutex> hold(mutex_);
        if (replies_.empty()) return;
        reply = replies_.front();
        replies_.pop_front();
      }
      std::string elements;
      std::string binary;
      Layout(reply, elements, binary);
      const long resume = ResumeOffset(request);
      if (resume > 0) binary = resume + 1 < static_cast<long>(binary.size()) ? binary.substr(resume + 1) : "";
      const std::string document = Document(reply, elements);
      std::string body = document + "\r\n" + binary;
      std::string sent = body;
      bool closeAfter = false;
      if (reply.cutAfter >= 0 && reply.cutAfter < static_cast<long>(binary.size())) {
        sent = document + "\r\n" + binary.substr(0, reply.cutAfter);
        closeAfter = true;
      }
      if (reply.stall) {
        sent = document + "\r\n";
        closeAfter = true;
      }
      std::string head = "HTTP/1.1 " + reply.status + "\r\nContent-Type: text/xml\r\n";
      std::string wire;
      if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n\r\n";
        wire = head;
        for (std::size_t at = 0; at < sent.size(); at += 700) {
          const std::string piece = sent.substr(at, 700);
          char size[16];
          std::snprintf(size, sizeof size, "%zx", piece.size());
          wire += std::string(size) + "\r\n" + piece + "\r\n";
        }
        if (!closeAfter) wire += "0\r\n\r\n";
      } else {
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        wire = head + sent;
      }
      if (reply.delayMs > 0) {
        std::unique_lock<std::mutex> hold(mutex_);
        if (stop_.wait_for(hold, std::chrono::milliseconds(reply.delayMs), [this] { return stopping_; })) return;
      }
      if (!LoopbackServer::SendAll(socket, wire)) return;
      if (reply.stall) LoopbackServer::WaitForClose(socket);
      if (closeAfter) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;  // under mutex_
  std::deque<PeerReply> replies_;
  HttpTestServer server_;
};

// A traffic message document of the online service: one stationary-traffic message per location,
// ids from firstId on.
inline std::string OnlineTmc(int firstId, const std::vector<int>& locations, int version = 1) {
  std::string text = "<tmc ts=\"20261212_093015\"><mb c=\"" + std::to_string(locations.size()) + "\">";
  int id = firstId;
  for (const int loc : locations) {
    text += "<md mId=\"" + std::to_string(id++) + "\" v=\"" + std::to_string(version) +
            "\" ltc=\"13\" ltn=\"63\" ltv=\"A\" le=\"1\" ld=\"0\" loc=\"" + std::to_string(loc) +
            "\" crt=\"20261212093015\" ext=\"20301231235959\"><evd i=\"0\" ec=\"101\" eq=\"2\"/></md>";
  }
  return text + "</mb></tmc>";
}
