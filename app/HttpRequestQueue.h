// The state machine of the online connection: one persistent TCP connection on which the queued
// requests are sent one after the other, each response handed to its request's listener.
//
// States: 0 closed (after an error or on request), 1 closed with the queue cancelled (also the
// start), 2 resolving, 3 connecting, 4 sending, 5 reading the response head, 6 delivering, 7 idle
// (connected, nothing queued). The worker of the derived client drives it; any thread enqueues.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/OnlineServiceHolder.h"
#include "foundation/BufferedStreamReader.h"
#include "foundation/CriticalSection.h"
#include "foundation/HttpHeaders.h"
#include "foundation/HttpTransaction.h"
#include "foundation/LinkedList.h"
#include "foundation/TcpSocket.h"

class TimerManager;

class HttpRequestQueue : public RequestQueue, public BodyReader {
 public:
  enum State : int {
    kClosed = 0,
    kCancelled = 1,
    kResolving = 2,
    kConnecting = 3,
    kSending = 4,
    kReadingHead = 5,
    kDelivering = 6,
    kIdle = 7,
  };
  enum Error : int {
    kNoError = 0,
    kUnresolved = 1,
    kTransferFailed = 2,
  };
  static constexpr std::uint32_t kConnectLimitMs = 20000;
  static constexpr std::uint32_t kReaderRingBytes = 1024;
  static constexpr std::uint32_t kBodyGrowthStep = 2048;
  static constexpr int kMaxHostChars = 511;

  // Responses are read from the socket through a ring buffer, or straight from `source` when
  // given (a test's channel); requests always go to the socket.
  explicit HttpRequestQueue(StreamReader* source = nullptr);
  ~HttpRequestQueue() override;
  HttpRequestQueue(const HttpRequestQueue&) = delete;
  HttpRequestQueue& operator=(const HttpRequestQueue&) = delete;

  // Pauses the worker, takes the host and port, forgets that the listener was told of the
  // connection and starts (or resumes) the worker.
  void Open(const char* host, std::uint16_t port);
  void SetConnectionListener(ConnectionListener* listener) { connectionListener_ = listener; }

  // RequestQueue.
  void Enqueue(HttpRequest* request) override;
  int CloseConnection() override;
  int NoOp(char*, std::uint32_t) override { return 0; }

  // The worker's control, supplied by the client that owns the thread.
  virtual void Stop() = 0;
  virtual void Wake() = 0;
  virtual bool IsStopping() = 0;
  virtual void Start() = 0;

  // BodyReader.
  bool ReadBody(void* buffer, std::uint32_t size, std::uint32_t& count, BodyReadListener* listener) override;

  // Moves the state machine; nothing for the current state or above 6.
  void SetState(int state);
  int GetState() const { return state_; }
  int GetError() const { return error_; }
  // The reader of the responses; a channel that completes a pending read finds the transaction in
  // its user value.
  StreamReader* GetReader() { return input_; }

 protected:
  // Callbacks of steps that answered "pending"; failed non-zero.
  void OnAddressResolved(bool failed);
  void OnConnected(bool failed);
  void OnRequestSent(bool failed);
  void OnHeadReceived(bool failed);
  void OnBodyData(bool failed);
  // Cancels the queue and closes the connection whatever the state: the end of the worker's loop.
  void Shutdown();

  // Under the queue lock: the socket's time-out for the next wait, unless stopping.
  void SetSocketTimeout(std::uint32_t milliseconds);
  // True when requests are queued.
  bool HasQueued();

  CriticalSection queueLock_;
  TcpSocket socket_;

 private:
  // How the end of the body being delivered is known.
  enum BodyEnd : int {
    kBodyDone = 0,       // no body, or read to its end
    kBodyLength = 1,     // Content-Length bytes
    kBodyChunked = 2,    // the last chunk
    kBodyUntilClose = 3  // only the end of the connection ends it
  };

  class TransferCallback : public HttpTransactionListener {
   public:
    explicit TransferCallback(HttpRequestQueue& queue) : queue_(queue) {}
    void OnHeadRead(int result) override { queue_.OnHeadReceived(result != kStreamOk); }
    void OnBodyRead(int result) override { queue_.OnBodyData(result != kStreamOk); }

   private:
    HttpRequestQueue& queue_;
  };
  class SentCallback : public HttpWriteListener {
   public:
    explicit SentCallback(HttpRequestQueue& queue) : queue_(queue) {}
    void OnWriteDone(int result) override { queue_.OnRequestSent(result != kStreamOk); }

   private:
    HttpRequestQueue& queue_;
  };

  // Runs the steps from `state` on until one waits or ends (-1): one loop rather than a call per
  // step, so that a long queue does not deepen the stack.
  void Run(int state);
  // The steps; each answers the next state, or -1.
  int CloseSteps(int state);
  int Resolve();
  int Connect();
  int SendNext();
  int ReceiveHead();
  int Deliver();
  // Removes every queued request; each listener hears OnError(true).
  void CancelAll();
  // The body of the response about to be delivered: how its end shows.
  void ArmBody();
  // True while the delivered body has not been read to its end.
  bool BodyInFlight() const { return bodyEnd_ != kBodyDone || bodyBroken_; }
  void BodyFailed() {
    bodyEnd_ = kBodyDone;
    bodyBroken_ = true;
    bodyFailed_ = true;
  }
  // Ends the delivered body: a pending read's listener hears that it failed.
  void DropBody();

  std::atomic<int> state_{kCancelled};
  std::atomic<int> error_{kNoError};
  LinkedList<HttpRequest*> queue_;
  TimerManager* guardTimers_ = nullptr;  // never given: the connect has its own limit
  HttpRequest* current_ = nullptr;
  char host_[kMaxHostChars + 1] = {};
  std::uint16_t port_ = 0;
  bool announced_ = false;
  HttpHeaders head_;
  BufferedStreamReader reader_;
  StreamReader* input_;
  HttpRequestBody body_;
  TransferCallback transferCallback_{*this};
  SentCallback sentCallback_{*this};
  HttpTransaction transaction_;
  BodyReadListener* bodyListener_ = nullptr;
  std::atomic<ConnectionListener*> connectionListener_{nullptr};
  // The delivered body (guarded by the worker: reads happen in OnResponse or after it, on the
  // thread that completes a pending read).
  int bodyEnd_ = kBodyDone;
  bool bodyBroken_ = false;  // the connection cannot carry another exchange
  bool bodyFailed_ = false;  // ... because reading the body failed
  std::uint64_t bodyLeft_ = 0;
  std::uint32_t* pendingCount_ = nullptr;
};
