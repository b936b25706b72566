// The host's connection service for the online traffic and route service: the engine opens it on a
// host and port, hands it HTTP requests and reads each response through it. The host runs the
// connection on a thread of its own; every callback below runs on that thread.
#pragma once

#include <cstdint>

class BodyReader;
class RequestQueue;

// What the service tells the receiver of a response body that arrived after a pending read.
class BodyReadListener {
 public:
  virtual ~BodyReadListener() = default;
  // A read that answered with a count of 0 has completed (ok) or failed; the bytes are in the
  // buffer and the count given to that read.
  virtual void OnBodyData(BodyReader* reader, bool ok) = 0;
};

// The body of the response being delivered.
class BodyReader {
 public:
  virtual ~BodyReader() = default;
  // Reads up to `size` body bytes into the buffer. True with count > 0: bytes read; true with
  // count 0: the read is pending and the listener hears OnBodyData; false: the body has ended or
  // the read failed.
  virtual bool ReadBody(void* buffer, std::uint32_t size, std::uint32_t& count, BodyReadListener* listener) = 0;
};

// The head of a response: its status line and its headers by lower-case name.
class ResponseHeadView {
 public:
  virtual ~ResponseHeadView() = default;
  virtual const char* GetStatusLine() = 0;
  // The value of the header, or null.
  virtual const char* GetHeaderValue(const char* lowerCaseName) = 0;
};

// Told of the connection's state (as the connection listener given to Open) and of a request's
// outcome (as a request's listener).
class ConnectionListener {
 public:
  virtual ~ConnectionListener() = default;
  // The connection is up; requests go through the queue.
  virtual void OnConnected(RequestQueue* queue) = 0;
  // To the connection listener: the connection ended after an error; true when every queued
  // request was cancelled. To a request's listener: the request was cancelled (always true).
  virtual void OnError(bool cancelled) = 0;
  // The connection ended without error.
  virtual void OnClosed() = 0;
  // The response of a request. The body is read through the reader during this call or later,
  // before the next response.
  virtual void OnResponse(ResponseHeadView* head, BodyReader* body) = 0;
};

// One HTTP request. The queue owns it once enqueued and deletes it when it is answered, cancelled
// or dropped with its connection.
class HttpRequest {
 public:
  virtual ~HttpRequest() = default;
  // Asked before sending; no request of this system asks to abort.
  virtual bool ShouldAbort() { return false; }
  // Header `index` (0, 1, ...); a null name ends the list, a null value leaves the header out.
  virtual void GetHeader(int index, const char*& name, const char*& value) = 0;
  // The request line ("POST /path HTTP/1.1").
  virtual const char* GetRequestLine() = 0;
  // The body bytes; a length of 0 sends the head alone.
  virtual void GetBody(const char*& data, std::uint32_t& length) = 0;

  std::uint32_t headTimeoutMs = 300000;  // wait for the response head
  std::uint32_t bodyTimeoutMs = 10000;   // wait for each piece of the body
  std::uint32_t sendTimeoutMs = 15000;   // wait for room to send
  ConnectionListener* listener = nullptr;  // may be null: the response is then dropped
};

// The queue of an open connection.
class RequestQueue {
 public:
  virtual ~RequestQueue() = default;
  // Takes the request; a queue that is stopping refuses it at once (its listener hears
  // OnError(true)) and deletes it.
  virtual void Enqueue(HttpRequest* request) = 0;
  // Ends the current exchange and closes the connection; the queue reconnects for the next request.
  virtual int CloseConnection() = 0;
  // Closes the connection, cancels the queued requests and stops the queue until it is opened
  // again.
  virtual void Pause() = 0;
  // Answers 0 and leaves the buffer as it is (the service gives no peer address).
  virtual int NoOp(char* buffer, std::uint32_t size) = 0;
};

// The connection service of the engine's parameter block.
class OnlineServiceHolder {
 public:
  virtual ~OnlineServiceHolder() = default;
  // Connects to the host and port; the listener hears OnConnected, or OnError(true) when the host
  // cannot be resolved or reached.
  virtual void Open(const char* host, std::uint16_t port, ConnectionListener* listener) = 0;
  // Closes the connection and cancels the queued requests; Open starts anew.
  virtual void Pause() = 0;
};
