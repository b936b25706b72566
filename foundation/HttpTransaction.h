// One HTTP/1.1 exchange over a connected byte channel: the request head, the response head read
// byte by byte up to the empty line, and the body with the chunked transfer coding decoded.
//
// Every read may answer "pending" (9): the transaction then keeps its state, and the channel,
// which finds the transaction in its reader's user value, continues it through OnStreamEvent once
// the read has completed; the listener hears the outcome.
#pragma once

#include <cstdint>

#include "foundation/Stream.h"

class HttpHeaders;

class HttpTransactionListener {
 public:
  virtual ~HttpTransactionListener() = default;
  virtual void OnHeadRead(int result) = 0;
  virtual void OnBodyRead(int result) = 0;
};

class HttpTransaction {
 public:
  enum State : int {
    kIdle = 0,
    kReadingHead = 1,
    kReadingFirstChunkSize = 2,
    kReadingChunkSize = 3,
    kReadingBody = 4,
  };

  // Both line buffers grow in steps of this many bytes.
  static constexpr std::uint32_t kBufferStep = 1024;
  // A response head or a chunk-size line longer than this fails with 4: a broken or hostile
  // server cannot make the buffers grow without end.
  static constexpr std::uint32_t kMaxHeadBytes = 64 * 1024;
  static constexpr std::uint32_t kMaxChunkLineBytes = 4 * 1024;

  HttpTransaction(StreamReader* reader, StreamWriter* writer, HttpTransactionListener* listener);
  ~HttpTransaction();
  HttpTransaction(const HttpTransaction&) = delete;
  HttpTransaction& operator=(const HttpTransaction&) = delete;

  // The first line, "\r\n", each header as name ":" value "\r\n", then "\r\n"; one write per
  // piece. Returns the first non-zero write result, else 0.
  int WriteRequestHead(const HttpHeaders& headers);
  // 0 complete (headers filled, chunked decoding armed when the head asks for it), 9 pending,
  // 4 out of memory or a head beyond kMaxHeadBytes, else the reader's result.
  int ReadResponseHead(HttpHeaders* headers);
  // 0 with the bytes read; 2 at the end of a chunked body; 9 pending; else the reader's result
  // (or 4 for a malformed chunk-size line).
  int ReadBody(void* buffer, std::uint32_t length, std::uint32_t& count);
  // The continuation of a pending read (called by the channel).
  void OnStreamEvent(int result);
  // Ends the exchange: resets the channel's input and drops its pending output, frees the buffers.
  void Reset();

  int GetState() const { return state_; }
  bool IsChunked() const { return chunked_; }
  // The last chunk's size line has been read: the chunked body has ended (ReadBody answers 2
  // for this reason only).
  bool IsChunkedBodyComplete() const { return chunked_ && lastChunk_; }

 private:
  // Reads head bytes until the empty line; byteJustRead counts the byte of a completed read first.
  int ContinueHead(bool byteJustRead);
  int FinishHead(int result);
  // Reads one chunk-size line and takes the size from it.
  int ReadChunkSize(bool byteJustRead);
  int ParseChunkSize();
  // Grows a line buffer by one step, at most to the limit; false (buffer freed) when it cannot.
  static bool Grow(char*& buffer, std::uint32_t& capacity, std::uint32_t limit);
  void FreeBuffers();

  char* head_ = nullptr;
  std::uint32_t headCapacity_ = 0;
  std::uint32_t headLength_ = 0;
  std::uint32_t lastByteCount_ = 0;
  int state_ = kIdle;
  bool chunked_ = false;
  std::uint32_t chunkLeft_ = 0;
  bool lastChunk_ = false;  // the size line of the last chunk (0) was read
  char* chunkLine_ = nullptr;
  std::uint32_t chunkLineCapacity_ = 0;
  std::uint32_t chunkLineLength_ = 0;
  std::uint32_t* bodyCount_ = nullptr;
  StreamReader* reader_;
  StreamWriter* writer_;
  HttpTransactionListener* listener_;
  HttpHeaders* headers_ = nullptr;
};

// Receives the result of a write that completed later.
class HttpWriteListener {
 public:
  virtual ~HttpWriteListener() = default;
  virtual void OnWriteDone(int result) = 0;
};

// The request body: collects the bytes written to it and sends them in one write on Flush. Its
// user value is the owner's HttpWriteListener, told when a pending flush completes.
class HttpRequestBody : public StreamWriter, public HttpWriteListener {
 public:
  HttpRequestBody(StreamWriter* connection, std::uint32_t growthStep);
  ~HttpRequestBody() override;
  HttpRequestBody(const HttpRequestBody&) = delete;
  HttpRequestBody& operator=(const HttpRequestBody&) = delete;

  // Appends the bytes: 0 with count n (4 with count 0 when out of memory).
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override;
  // Drops the connection's pending output and the buffered bytes.
  void Discard() override { Clear(); }
  void Clear();
  // Sends the buffer in one write: 0 frees it, 9 keeps it until OnWriteDone, other results keep it.
  int Flush() override;
  void OnWriteDone(int result) override;

  std::uint32_t GetLength() const { return length_; }
  std::uint32_t GetCapacity() const { return capacity_; }
  const unsigned char* GetData() const { return data_; }
  bool IsPending() const { return pending_; }

 private:
  void FreeBuffer();

  StreamWriter* connection_;
  std::uint32_t step_;
  bool pending_ = false;
  unsigned char* data_ = nullptr;
  std::uint32_t capacity_ = 0;
  std::uint32_t length_ = 0;
};
