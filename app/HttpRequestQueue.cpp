/*
 * Runs HTTP requests one after another over one connection as a state machine. A step starts an
 * operation and returns the next state, or -1 when it must wait or stop; Run loops over these
 * results, and the callbacks at the end resume it when a pending operation finishes. A request
 * moves from queue_ to current_, is sent, has its response head read and handed to its listener,
 * and then makes room for the next. queueLock_ guards queue_ and changes of current_, and
 * listeners are called without it.
 */
#include "app/HttpRequestQueue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/HttpHeadView.h"
#include "foundation/TextFunctions.h"

namespace {

// The outcome of each step, shared by its inline result and its callback.
int AfterResolve(bool failed, std::atomic<int>& error) {
  if (!failed) return HttpRequestQueue::kConnecting;
  error = HttpRequestQueue::kUnresolved;
  return HttpRequestQueue::kCancelled;
}

// Notes a transfer failure in error_, where CloseSteps finds it, and goes to the failure state the
// caller names.
int AfterTransfer(bool failed, int next, int failedNext, std::atomic<int>& error) {
  if (!failed) return next;
  error = HttpRequestQueue::kTransferFailed;
  return failedNext;
}

// The status code of a status line ("HTTP/1.1 204 No Content"), or -1.
int StatusCode(const char* line) {
  if (line == nullptr) return -1;
  const char* space = std::strchr(line, ' ');
  if (space == nullptr) return -1;
  // "HTTP/1.1 204 No Content" gives 2, 20, 204. A line that ends early fails at its terminating
  // zero, so nothing past it is read.
  int code = 0;
  for (int i = 1; i <= 3; ++i) {
    if (space[i] < '0' || space[i] > '9') return -1;
    code = code * 10 + (space[i] - '0');
  }
  return code;
}

// A Content-Length value: decimal digits only, at most 18 of them (no overflow); false otherwise.
bool ParseLength(const char* text, std::uint64_t& length) {
  if (text == nullptr) return false;
  while (*text == ' ' || *text == '\t') ++text;
  length = 0;
  int digits = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (++digits > 18) return false;
    length = length * 10 + static_cast<std::uint64_t>(*text - '0');
  }
  while (*text == ' ' || *text == '\t') ++text;
  // Asks for at least one digit and nothing but blanks after the number: "42 " passes, while ""
  // and "42, 42" fail.
  return digits > 0 && *text == 0;
}

// The block comes from malloc and so has to be released with free; null when memory runs out.
char* Copy(const char* text) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

// A given source replaces the socket's buffered reader as input, while output still goes through
// the socket.
HttpRequestQueue::HttpRequestQueue(StreamReader* source)
    : reader_(socket_.GetReader(), kReaderRingBytes),
      input_(source != nullptr ? source : &reader_),
      body_(socket_.GetWriter(), kBodyGrowthStep),
      transaction_(input_, &body_, &transferCallback_) {}

HttpRequestQueue::~HttpRequestQueue() {
  // The client stops its worker before; whatever is left is dropped without calls.
  LockGuard guard(&queueLock_);
  while (queue_.GetCount() > 0) delete queue_.RemoveHead();
  delete current_;
  current_ = nullptr;
}

void HttpRequestQueue::Open(const char* host, std::uint16_t port) {
  Pause();
  std::size_t length = host != nullptr ? std::strlen(host) : 0;
  // A longer host is cut and a null one becomes empty. The closing zero needs one array element
  // beyond kMaxHostChars.
  length = std::min<std::size_t>(length, kMaxHostChars);
  if (length > 0) std::memcpy(host_, host, length);
  host_[length] = 0;
  port_ = port;
  // Makes SendNext report OnConnected again for the new address.
  announced_ = false;
  Start();
}

// Takes ownership of the request. While the worker is stopping, the request is refused: its
// listener hears OnError(true) and it is deleted at once.
void HttpRequestQueue::Enqueue(HttpRequest* request) {
  if (request == nullptr) return;
  LockGuard guard(&queueLock_);
  if (IsStopping()) {
    // Released before the call, so that the listener does not run under the queue's lock.
    guard.Release();
    if (request->listener != nullptr) request->listener->OnError(true);
    delete request;
    return;
  }
  queue_.AddTail(request);
  guard.Release();
  Wake();
}

// The body goes first: a reader still waiting hears OnBodyData with false before the transaction
// is reset and the socket closed.
int HttpRequestQueue::CloseConnection() {
  DropBody();
  transaction_.Reset();
  return socket_.Close();
}

bool HttpRequestQueue::HasQueued() {
  LockGuard guard(&queueLock_);
  return queue_.GetCount() > 0;
}

void HttpRequestQueue::SetSocketTimeout(std::uint32_t milliseconds) {
  LockGuard guard(&queueLock_);
  // A stopping worker keeps the timeout it has, whatever a step still under way asks for.
  if (!IsStopping()) socket_.SetTimeout(milliseconds);
}

void HttpRequestQueue::SetState(int state) {
  if (state == state_ || state < kClosed || state > kDelivering) return;
  Run(state);
}

// Loops rather than recursing: a step that finishes at once returns the next state, so connecting,
// sending and reading the head may all pass in one call. After a -1 for a pending operation, its
// callback enters Run again.
void HttpRequestQueue::Run(int state) {
  while (state >= 0) {
    switch (state) {
      case kClosed:
        state = CloseSteps(kClosed);
        break;
      case kCancelled:
        CancelAll();
        state = CloseSteps(kCancelled);
        break;
      case kResolving:
        state = Resolve();
        break;
      case kConnecting:
        state = Connect();
        break;
      case kSending:
        state = SendNext();
        break;
      case kReadingHead:
        state = ReceiveHead();
        break;
      case kDelivering:
        state = Deliver();
        break;
      default:
        state = -1;
        break;
    }
  }
}

// Moves the queue to a local list under the lock and calls the listeners after releasing it. A
// request enqueued from OnError is therefore not part of this pass, which keeps the loop finite.
void HttpRequestQueue::CancelAll() {
  LinkedList<HttpRequest*> cancelled;
  {
    LockGuard guard(&queueLock_);
    while (queue_.GetCount() > 0) cancelled.AddTail(queue_.RemoveHead());
  }
  while (cancelled.GetCount() > 0) {
    HttpRequest* request = cancelled.RemoveHead();
    if (request->listener != nullptr) request->listener->OnError(true);
    delete request;
  }
}

int HttpRequestQueue::CloseSteps(int state) {
  state_ = state;
  {
    LockGuard guard(&queueLock_);
    delete current_;
    current_ = nullptr;
  }
  // Closed before the listener hears of it, so that what it does in the call meets a closed
  // connection.
  CloseConnection();
  const bool failed = error_ != kNoError;
  // Cleared before the listener call, so that work started from inside it does not inherit the old
  // failure.
  error_ = kNoError;
  if (ConnectionListener* listener = connectionListener_) {
    if (failed) {
      // True after a cancel, which has emptied the queue as well; false after a plain close, which
      // leaves queued requests in place.
      listener->OnError(state == kCancelled);
    } else {
      listener->OnClosed();
    }
  }
  return -1;
}

void HttpRequestQueue::Shutdown() {
  // Without an error, CloseSteps reports OnClosed instead of OnError.
  error_ = kNoError;
  state_ = kCancelled;
  CancelAll();
  CloseSteps(kCancelled);
}

int HttpRequestQueue::Resolve() {
  state_ = kResolving;
  const int result = socket_.SetAddress(host_, port_);
  // OnAddressResolved goes on from here with the same AfterResolve decision.
  if (result == kStreamPending) return -1;
  return AfterResolve(result != kStreamOk, error_);
}

int HttpRequestQueue::Connect() {
  state_ = kConnecting;
  const int result = socket_.Connect(guardTimers_, static_cast<std::int32_t>(kConnectLimitMs), kConnectLimitMs);
  if (result == kStreamPending) return -1;
  if (result != kStreamOk) return AfterTransfer(true, kSending, kCancelled, error_);
  // Connected, but a stop came in meanwhile: with error_ cleared, CloseSteps reports OnClosed
  // rather than a failure.
  if (IsStopping()) {
    error_ = kNoError;
    return kCancelled;
  }
  return kSending;
}

int HttpRequestQueue::SendNext() {
  state_ = kSending;
  if (bodyFailed_) {
    // The last body broke off: the connection failed under it.
    error_ = kTransferFailed;
    return kClosed;
  }
  {
    LockGuard guard(&queueLock_);
    // With nothing queued and the connection announced, the machine rests. Before the announcement
    // it goes on even with an empty queue, so that the listener hears OnConnected without any
    // request.
    if (queue_.GetCount() == 0 && announced_) {
      state_ = kIdle;
      return -1;
    }
  }
  // The next response must not be read as the rest of a body that was left unread (or is still
  // being read): such a connection is closed and made anew.
  if (BodyInFlight()) CloseConnection();
  input_->ResetInput();
  // Connect returns to this state when it succeeds. The request has not been taken from queue_
  // yet, so it survives the detour.
  if (!socket_.IsOpen()) return kConnecting;
  if (!announced_) {
    // Set before the call: an Open from inside it asks for a new announcement.
    announced_ = true;
    if (ConnectionListener* listener = connectionListener_) listener->OnConnected(this);
  }
  if (IsStopping()) return -1;  // the worker's loop ends and cancels what is queued
  HttpRequest* request = nullptr;
  {
    LockGuard guard(&queueLock_);
    delete current_;
    // The queue is looked at again because OnConnected may have added a request.
    current_ = queue_.GetCount() > 0 ? queue_.RemoveHead() : nullptr;
    request = current_;
  }
  if (request == nullptr) {
    state_ = kIdle;
    return -1;
  }
  // head_ serves both directions: the request is built in it here, and ReceiveHead later reads the
  // response into the same object.
  head_.Clear();
  head_.SetFirstLine(request->GetRequestLine());
  for (int i = 0;; ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    request->GetHeader(i, name, value);
    // A null name ends the list, while a null value merely skips that header.
    if (name == nullptr) break;
    if (value != nullptr) head_.SetValue(Copy(name), Copy(value));
  }
  SetSocketTimeout(request->sendTimeoutMs);
  // The cast to the base comes first because reinterpret_cast does not adjust the address for a
  // base class.
  body_.SetUserValue(reinterpret_cast<StreamUserValue>(static_cast<HttpWriteListener*>(&sentCallback_)));
  // The head and the body leave in one write.
  int result = transaction_.WriteRequestHead(head_);
  if (result == kStreamOk) {
    const char* data = nullptr;
    std::uint32_t length = 0;
    request->GetBody(data, length);
    std::uint32_t count = 0;
    if (length > 0 && data != nullptr) result = body_.Write(data, length, count);
    if (result == kStreamOk) result = body_.Flush();
  }
  if (result == kStreamPending) return -1;
  // A stop during sending counts as a failed transfer, so the response is not waited for.
  return AfterTransfer(result != kStreamOk || IsStopping(), kReadingHead, kClosed, error_);
}

int HttpRequestQueue::ReceiveHead() {
  state_ = kReadingHead;
  // current_ is set by SendNext before the request goes out and stays until Deliver or CloseSteps
  // deletes it.
  SetSocketTimeout(current_->headTimeoutMs);
  const int result = transaction_.ReadResponseHead(&head_);
  if (result == kStreamPending) return -1;
  return AfterTransfer(result != kStreamOk || IsStopping(), kDelivering, kClosed, error_);
}

// Decides how the end of the body is found, and the order of the tests matters: a 204 has no body
// even with a Content-Length of 10, and chunked coding goes before a length. A length of 0 is done
// at once, and a missing or malformed one means reading until the connection ends.
void HttpRequestQueue::ArmBody() {
  bodyBroken_ = false;
  bodyFailed_ = false;
  bodyLeft_ = 0;
  pendingCount_ = nullptr;
  bodyListener_ = nullptr;
  const int status = StatusCode(head_.GetFirstLine());
  const char* connection = head_.GetValue("connection");
  // The server ends the connection after this response: nothing may follow on it.
  if (connection != nullptr && CompareTexts(connection, "close") == 0) bodyBroken_ = true;
  if ((status >= 100 && status < 200) || status == 204 || status == 304) {
    bodyEnd_ = kBodyDone;
  } else if (transaction_.IsChunked()) {
    bodyEnd_ = transaction_.IsChunkedBodyComplete() ? kBodyDone : kBodyChunked;
  } else if (ParseLength(head_.GetValue("content-length"), bodyLeft_)) {
    bodyEnd_ = bodyLeft_ > 0 ? kBodyLength : kBodyDone;
  } else {
    bodyEnd_ = kBodyUntilClose;
  }
}

int HttpRequestQueue::Deliver() {
  state_ = kDelivering;
  // Armed before the call, because the listener may already call ReadBody from inside OnResponse.
  ArmBody();
  HttpHeadView view(head_);
  if (ConnectionListener* listener = current_->listener) {
    SetSocketTimeout(current_->bodyTimeoutMs);
    listener->OnResponse(&view, this);
  }
  {
    LockGuard guard(&queueLock_);
    delete current_;
    current_ = nullptr;
  }
  // If the state changed during the listener's call, this run ends here instead of overriding the
  // new state with kSending.
  return state_ == kDelivering ? kSending : -1;
}

// Answers false at the end of the body. A pending read answers true with count 0, and count must
// then stay valid until OnBodyData, since its address is kept in pendingCount_.
bool HttpRequestQueue::ReadBody(void* buffer, std::uint32_t size, std::uint32_t& count, BodyReadListener* listener) {
  count = 0;
  if (bodyEnd_ == kBodyDone) return false;
  // Keeps bytes of the next response out of this body: with 300 bytes left, a 4096-byte buffer
  // asks for 300. If 200 arrive, 100 remain for the next call.
  if (bodyEnd_ == kBodyLength) size = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, bodyLeft_));
  const int result = transaction_.ReadBody(buffer, size, count);
  if (result == kStreamPending) {
    bodyListener_ = listener;
    pendingCount_ = &count;
    count = 0;
    return true;
  }
  if (result == kStreamOk) {
    if (bodyEnd_ == kBodyLength) {
      bodyLeft_ -= std::min<std::uint64_t>(count, bodyLeft_);
      if (bodyLeft_ == 0) bodyEnd_ = kBodyDone;
    } else if (bodyEnd_ == kBodyChunked && transaction_.IsChunkedBodyComplete()) {
      bodyEnd_ = kBodyDone;
    }
    return true;
  }
  // A read that fails once the last chunk is complete is the normal end of the body, not a broken
  // connection.
  if (bodyEnd_ == kBodyChunked && transaction_.IsChunkedBodyComplete()) {
    bodyEnd_ = kBodyDone;
  } else if (bodyEnd_ == kBodyUntilClose) {
    // Only the connection's end delimits such a body: it cannot carry another exchange.
    bodyEnd_ = kBodyDone;
    bodyBroken_ = true;
  } else {
    // A time-out, a lost connection or a broken chunk. Bytes that came with the failure (the read
    // that used up a chunk also reads the next size line) are still handed out; the next read
    // answers the end.
    BodyFailed();
    return count > 0;
  }
  return false;
}

// The fields are cleared before the waiting listener hears false, so a ReadBody from inside that
// call finds kBodyDone and answers false.
void HttpRequestQueue::DropBody() {
  BodyReadListener* listener = bodyListener_;
  bodyListener_ = nullptr;
  pendingCount_ = nullptr;
  bodyEnd_ = kBodyDone;
  bodyBroken_ = false;
  bodyFailed_ = false;
  if (listener != nullptr) listener->OnBodyData(this, false);
}

void HttpRequestQueue::OnAddressResolved(bool failed) { Run(AfterResolve(failed, error_)); }

// Makes the same choices as Connect does for an immediate result, including the quiet close when a
// stop came in.
void HttpRequestQueue::OnConnected(bool failed) {
  if (failed) {
    Run(AfterTransfer(true, kSending, kCancelled, error_));
  } else if (IsStopping()) {
    error_ = kNoError;
    Run(kCancelled);
  } else {
    Run(kSending);
  }
}

void HttpRequestQueue::OnRequestSent(bool failed) {
  Run(AfterTransfer(failed || IsStopping(), kReadingHead, kClosed, error_));
}

void HttpRequestQueue::OnHeadReceived(bool failed) {
  Run(AfterTransfer(failed || IsStopping(), kDelivering, kClosed, error_));
}

void HttpRequestQueue::OnBodyData(bool failed) {
  BodyReadListener* listener = bodyListener_;
  bodyListener_ = nullptr;
  if (!failed && pendingCount_ != nullptr) {
    // Does the accounting that ReadBody does for an immediate result, now that the count has been
    // filled in.
    if (bodyEnd_ == kBodyLength) {
      bodyLeft_ -= std::min<std::uint64_t>(*pendingCount_, bodyLeft_);
      if (bodyLeft_ == 0) bodyEnd_ = kBodyDone;
    } else if (bodyEnd_ == kBodyChunked && transaction_.IsChunkedBodyComplete()) {
      bodyEnd_ = kBodyDone;
    }
  }
  if (failed) BodyFailed();
  // Cleared before the listener runs, since a ReadBody from inside OnBodyData may store a new
  // listener and count address.
  pendingCount_ = nullptr;
  if (listener != nullptr) listener->OnBodyData(this, !failed);
}
