/*
 * Writes a request head and reads the response through a stream whose reads may finish at once or
 * later. The head and the chunk-size lines arrive byte by byte in growing buffers and are parsed
 * when complete; body reads stay within the current chunk. When a read is pending, state_ records
 * the step that waits, and OnStreamEvent resumes that step and tells the listener once it is done.
 * Separately, a request body is gathered in memory and handed to its connection in a single write
 * by Flush.
 */
#include "foundation/HttpTransaction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/HttpHeaders.h"
#include "foundation/TextFunctions.h"

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool EqualsNoCase(const char* a, const char* b) { return CompareTexts(a, b) == 0; }

}  // namespace

HttpTransaction::HttpTransaction(StreamReader* reader, StreamWriter* writer, HttpTransactionListener* listener)
    : reader_(reader), writer_(writer), listener_(listener) {}

HttpTransaction::~HttpTransaction() { FreeBuffers(); }

void HttpTransaction::FreeBuffers() {
  std::free(head_);
  head_ = nullptr;
  headCapacity_ = 0;
  headLength_ = 0;
  std::free(chunkLine_);
  chunkLine_ = nullptr;
  chunkLineCapacity_ = 0;
  chunkLineLength_ = 0;
}

// Adds one kBufferStep to the capacity. A size beyond limit or a failed realloc frees the buffer
// and leaves it null with capacity 0, so after false the caller has to stop reading into it.
bool HttpTransaction::Grow(char*& buffer, std::uint32_t& capacity, std::uint32_t limit) {
  const std::uint32_t wanted = capacity + kBufferStep;
  void* grown = wanted <= limit ? std::realloc(buffer, wanted) : nullptr;
  if (grown == nullptr) {
    std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    return false;
  }
  buffer = static_cast<char*>(grown);
  capacity = wanted;
  return true;
}

int HttpTransaction::WriteRequestHead(const HttpHeaders& headers) {
  if (writer_ == nullptr) return kStreamError;
  auto write = [this](const char* text) {
    std::uint32_t count = 0;
    return writer_->Write(text, static_cast<std::uint32_t>(std::strlen(text)), count);
  };
  const char* first = headers.GetFirstLine();
  int result = write(first != nullptr ? first : "");
  if (result == kStreamOk) result = write("\r\n");
  MapPosition position = headers.BeginIteration();
  while (result == kStreamOk && position != nullptr) {
    const char* name = nullptr;
    const char* value = nullptr;
    headers.GetNext(position, name, value);
    if (name == nullptr) break;
    result = write(name);
    if (result == kStreamOk) result = write(":");
    if (result == kStreamOk) result = write(value != nullptr ? value : "");
    if (result == kStreamOk) result = write("\r\n");
  }
  if (result == kStreamOk) result = write("\r\n");
  return result;
}

int HttpTransaction::ReadResponseHead(HttpHeaders* headers) {
  headers_ = headers;
  state_ = kReadingHead;
  if (head_ == nullptr) {
    head_ = static_cast<char*>(std::malloc(kBufferStep));
    if (head_ == nullptr) return kStreamError;
    headCapacity_ = kBufferStep;
    headLength_ = 0;
  }
  if (reader_ == nullptr) return FinishHead(kStreamNotOpen);
  // The channel calls the transaction back through this when a read completes later.
  reader_->userValue = reinterpret_cast<StreamUserValue>(this);
  return ContinueHead(false);
}

// With byteJustRead, a pending read has just completed: its byte already lies at
// head_[headLength_] and its count in lastByteCount_, so both are taken into account before the
// loop reads on.
int HttpTransaction::ContinueHead(bool byteJustRead) {
  int result = kStreamOk;
  bool ended = false;
  if (byteJustRead) {
    if (lastByteCount_ == 0) {
      ended = true;
    } else if (++headLength_ == headCapacity_ && !Grow(head_, headCapacity_, kMaxHeadBytes)) {
      return FinishHead(kStreamError);
    }
  }
  while (!ended) {
    // Reading single bytes and stopping right at the blank line leaves the first body byte in the
    // stream for ReadBody or ReadChunkSize.
    if (headLength_ >= 4 && std::memcmp(head_ + headLength_ - 4, "\r\n\r\n", 4) == 0) break;
    lastByteCount_ = 0;
    result = reader_->Read(head_ + headLength_, 1, lastByteCount_);
    if (result == kStreamPending) return kStreamPending;
    if (result != kStreamOk || lastByteCount_ == 0) break;
    // Growing as soon as the buffer is full keeps one byte free, for the next read or for the
    // terminating zero that FinishHead writes.
    if (++headLength_ == headCapacity_ && !Grow(head_, headCapacity_, kMaxHeadBytes)) {
      return FinishHead(kStreamError);
    }
  }
  return FinishHead(result);
}

// Parses a head that was read without error, including one cut short by the end of the stream, and
// for a chunked body goes straight on to the first chunk size. The head buffer is freed on every
// path.
int HttpTransaction::FinishHead(int result) {
  if (result == kStreamOk && head_ != nullptr) {
    head_[headLength_] = 0;
    if (headers_ != nullptr) headers_->Parse(head_);
    const char* coding = headers_ != nullptr ? headers_->GetValue("transfer-encoding") : nullptr;
    if (coding != nullptr && EqualsNoCase(coding, "chunked")) {
      chunked_ = true;
      if (chunkLine_ == nullptr) {
        chunkLine_ = static_cast<char*>(std::malloc(kBufferStep));
        chunkLineCapacity_ = chunkLine_ != nullptr ? kBufferStep : 0;
      }
      if (chunkLine_ == nullptr) {
        result = kStreamError;
      } else {
        // A state other than the two chunk-size states makes ReadChunkSize begin a new line.
        state_ = kIdle;
        result = ReadChunkSize(false);
        // ReadChunkSize left kReadingChunkSize behind, whose completion is reported as a body
        // read. The caller is still waiting for the head, so the state changes to the one that
        // ends in OnHeadRead.
        if (result == kStreamPending) state_ = kReadingFirstChunkSize;
      }
    } else {
      chunked_ = false;
      chunkLeft_ = 0;
      state_ = kIdle;
    }
  }
  std::free(head_);
  head_ = nullptr;
  headCapacity_ = 0;
  headLength_ = 0;
  return result;
}

int HttpTransaction::ReadChunkSize(bool byteJustRead) {
  // Only a call that resumes a pending line finds one of these states; other calls start with an
  // empty line.
  if (state_ != kReadingFirstChunkSize && state_ != kReadingChunkSize) {
    chunkLineLength_ = 0;
    state_ = kReadingChunkSize;
  }
  lastChunk_ = false;
  if (chunkLine_ == nullptr) return kStreamError;
  bool ended = false;
  if (byteJustRead) {
    if (lastByteCount_ == 0) {
      ended = true;
    } else if (++chunkLineLength_ == chunkLineCapacity_ &&
               !Grow(chunkLine_, chunkLineCapacity_, kMaxChunkLineBytes)) {
      return kStreamError;
    }
  }
  while (!ended) {
    // The line end that closes the previous chunk's data comes first in the buffer and must not
    // count as the end of the size line. After a chunk, "\r\n1a\r\n" is therefore read to its
    // sixth byte, not its second.
    if (chunkLineLength_ > 2 && std::memcmp(chunkLine_ + chunkLineLength_ - 2, "\r\n", 2) == 0) break;
    lastByteCount_ = 0;
    const int result = reader_->Read(chunkLine_ + chunkLineLength_, 1, lastByteCount_);
    if (result != kStreamOk) return result;
    if (lastByteCount_ == 0) break;
    if (++chunkLineLength_ == chunkLineCapacity_ && !Grow(chunkLine_, chunkLineCapacity_, kMaxChunkLineBytes)) {
      return kStreamError;
    }
  }
  state_ = kReadingBody;
  return ParseChunkSize();
}

int HttpTransaction::ParseChunkSize() {
  chunkLine_[chunkLineLength_] = 0;
  const char* p = chunkLine_;
  if (p[0] == '\r' && p[1] == '\n') p += 2;
  // The size ends at the first character that is neither a hexadecimal digit nor a blank, so a
  // chunk extension (";name=value") is not read as digits. A line without digits, or a size beyond
  // 32 bits, is a broken body rather than its end.
  char digits[9];
  std::uint32_t count = 0;
  bool anyDigit = false;
  for (; IsHexDigit(*p) || *p == ' '; ++p) {
    if (*p == ' ') continue;
    anyDigit = true;
    if (count == 0 && *p == '0') continue;  // leading zeros
    // Eight significant digits fill 32 bits, so a ninth is refused; this also keeps digits within
    // its nine bytes, terminator included. "0000001A" stores just "1A", while "100000000" fails.
    if (count == 8) return kStreamError;
    digits[count++] = *p;
  }
  if (!anyDigit) return kStreamError;
  digits[count] = 0;
  chunkLeft_ = static_cast<std::uint32_t>(ParseHexDigits(digits));
  lastChunk_ = chunkLeft_ == 0;
  return kStreamOk;
}

int HttpTransaction::ReadBody(void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  if (reader_ == nullptr) return kStreamNotOpen;
  if (chunked_) {
    // No chunk data is left to read, as after the last chunk, so the stream is not touched.
    if (chunkLeft_ == 0) return kStreamTimeout;
    // Keeps the read from running into the next size line: with 10 bytes left in the chunk, a
    // request for 4096 asks for 10.
    length = std::min(length, chunkLeft_);
  }
  // Kept for a read that completes later, when OnStreamEvent takes the number of bytes from it;
  // the caller's count must stay valid until then.
  bodyCount_ = &count;
  const int result = reader_->Read(buffer, length, count);
  if (result == kStreamPending) {
    state_ = kReadingBody;
    return kStreamPending;
  }
  bodyCount_ = nullptr;
  if (!chunked_ || result != kStreamOk) return result;
  chunkLeft_ -= std::min(count, chunkLeft_);
  // The next size is read as soon as a chunk is used up. If that read is pending, so is the
  // result, although count already holds the body bytes delivered.
  if (chunkLeft_ == 0) return ReadChunkSize(false);
  return kStreamOk;
}

void HttpTransaction::OnStreamEvent(int result) {
  // Both helpers set the state before calling the listener, so a read that the listener starts
  // from its callback keeps its own state.
  auto headDone = [this](int r) {
    state_ = kIdle;
    if (listener_ != nullptr) listener_->OnHeadRead(r);
  };
  auto bodyDone = [this](int r, int nextState) {
    state_ = nextState;
    if (listener_ != nullptr) listener_->OnBodyRead(r);
  };
  switch (state_) {
    case kReadingHead: {
      if (result != kStreamOk) return headDone(result);
      const int r = ContinueHead(true);
      if (r == kStreamPending) return;
      // A chunked head whose first chunk size is still on its way keeps waiting in state 2.
      if (state_ == kReadingFirstChunkSize) return;
      return headDone(r);
    }
    case kReadingFirstChunkSize: {
      if (result != kStreamOk) return headDone(result);
      const int r = ReadChunkSize(true);
      if (r == kStreamPending) {
        state_ = kReadingFirstChunkSize;
        return;
      }
      return headDone(r);
    }
    case kReadingChunkSize: {
      if (result != kStreamOk) return bodyDone(result, kIdle);
      const int r = ReadChunkSize(true);
      if (r == kStreamPending) return;
      return bodyDone(r, r != kStreamOk ? kIdle : kReadingBody);
    }
    case kReadingBody: {
      if (result != kStreamOk) return bodyDone(result, kIdle);
      // The byte count of a pending read is known only now; the minimum keeps the unsigned
      // remainder from wrapping below zero.
      if (chunked_ && bodyCount_ != nullptr) chunkLeft_ -= std::min(*bodyCount_, chunkLeft_);
      bodyCount_ = nullptr;
      state_ = kIdle;
      if (!chunked_ || chunkLeft_ > 0) return bodyDone(kStreamOk, kIdle);
      const int r = ReadChunkSize(false);
      // The state is now kReadingChunkSize, so OnBodyRead is called when the size line is
      // complete.
      if (r == kStreamPending) return;
      return bodyDone(r, r == kStreamOk ? kReadingBody : kIdle);
    }
    default:
      return;
  }
}

void HttpTransaction::Reset() {
  if (reader_ != nullptr) reader_->Reserved(0);
  if (writer_ != nullptr) writer_->Discard();
  FreeBuffers();
  state_ = kIdle;
  chunked_ = false;
  chunkLeft_ = 0;
  lastChunk_ = false;
}

HttpRequestBody::HttpRequestBody(StreamWriter* connection, std::uint32_t growthStep)
    : connection_(connection), step_(growthStep > 0 ? growthStep : 1) {}

HttpRequestBody::~HttpRequestBody() { FreeBuffer(); }

void HttpRequestBody::FreeBuffer() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  length_ = 0;
}

int HttpRequestBody::Write(const void* buffer, std::uint32_t length, std::uint32_t& count) {
  count = 0;
  if (length == 0) return kStreamOk;
  if (capacity_ - length_ < length) {
    // Grows by the step or by the length, whichever is larger: with a step of 1024 and 1000 of
    // 1024 bytes used, 100 more bytes give a capacity of 2048. The sum is taken in 64 bits so that
    // it cannot wrap before the check.
    const std::uint64_t wanted = std::uint64_t{capacity_} + std::max(step_, length);
    void* grown = wanted <= 0xFFFFFFFFu ? std::realloc(data_, static_cast<std::size_t>(wanted)) : nullptr;
    // A failed realloc leaves the old block alone, so the bytes gathered so far remain.
    if (grown == nullptr) return kStreamError;
    data_ = static_cast<unsigned char*>(grown);
    capacity_ = static_cast<std::uint32_t>(wanted);
  }
  std::memcpy(data_ + length_, buffer, length);
  length_ += length;
  count = length;
  return kStreamOk;
}

int HttpRequestBody::Flush() {
  if (connection_ == nullptr) return kStreamError;
  // The cast to the listener base comes before the cast to an integer, because the address of a
  // base can differ from that of the object.
  connection_->SetUserValue(reinterpret_cast<StreamUserValue>(static_cast<HttpWriteListener*>(this)));
  std::uint32_t count = 0;
  const int result = connection_->Write(data_, length_, count);
  if (result == kStreamOk) {
    FreeBuffer();
    pending_ = false;
  } else {
    // The buffer stays while the write is pending, and OnWriteDone frees it; after any other
    // failure it stays too, and Flush can be called again.
    pending_ = result == kStreamPending;
  }
  return result;
}

void HttpRequestBody::OnWriteDone(int result) {
  auto* owner = reinterpret_cast<HttpWriteListener*>(GetUserValue());
  // Members are still used after this call, so the owner must not destroy this object inside it.
  if (owner != nullptr) owner->OnWriteDone(result);
  FreeBuffer();
  pending_ = false;
}

void HttpRequestBody::Clear() {
  // The connection discards its output before the buffer that Flush handed to it is freed.
  if (connection_ != nullptr) connection_->Discard();
  FreeBuffer();
  pending_ = false;
}
