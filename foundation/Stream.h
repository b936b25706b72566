// Byte-stream interfaces: every byte channel of the system (files, serial ports, sockets) is a
// reader, an openable device and a writer in one object.
#pragma once

#include <cstddef>
#include <cstdint>

class String;

// Result codes of every stream operation.
enum StreamResult : int {
  kStreamOk = 0,
  kStreamOpenFailed = 1,
  kStreamTimeout = 2,  // nothing arrived in time
  kStreamNotOpen = 3,
  kStreamError = 4,  // also: the object does not support the operation
  kStreamAlreadyOpen = 5,
  kStreamEventWaitFailed = 6,
  kStreamEnd = 7,
  kStreamPending = 9,  // completes later through a callback
};

// Each part carries one user value that its owner may set. It is wide enough for a pointer: some
// owners store themselves there.
using StreamUserValue = std::uintptr_t;

class StreamReader {
 public:
  virtual ~StreamReader() = default;
  virtual int Read(void* buffer, std::uint32_t length, std::uint32_t& count) = 0;
  virtual int ResetInput() = 0;
  // Arm, wait for and disarm the event that signals arriving data.
  virtual int ArmDataEvent() = 0;
  virtual int WaitDataEvent() = 0;
  virtual int DisarmDataEvent() = 0;
  virtual int Cancel() = 0;
  virtual int SetTimeout(std::uint32_t milliseconds) = 0;
  virtual std::uint32_t GetTimeout() = 0;
  virtual int Reserved(int argument) { return argument; }

  // Set directly by the code that owns the reader.
  StreamUserValue userValue = 0;
};

class StreamWriter;

class DeviceStream {
 public:
  virtual ~DeviceStream() = default;
  virtual int Open() = 0;
  virtual int Close() = 0;
  virtual bool IsOpen() = 0;
  virtual int IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                        std::uint32_t& returned) = 0;
  virtual StreamReader* GetReader() = 0;
  virtual StreamWriter* GetWriter() = 0;
  virtual void GetName(String& name) = 0;
  virtual StreamUserValue GetUserValue() { return userValue_; }
  virtual void SetUserValue(StreamUserValue value) { userValue_ = value; }

 private:
  StreamUserValue userValue_ = 0;
};

class StreamWriter {
 public:
  virtual ~StreamWriter() = default;
  virtual int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) = 0;
  // Drops pending output.
  virtual void Discard() {}
  virtual int Flush() { return kStreamOk; }
  virtual StreamUserValue GetUserValue() { return userValue_; }
  virtual void SetUserValue(StreamUserValue value) { userValue_ = value; }

 private:
  StreamUserValue userValue_ = 0;
};

// Reads one line of UTF-16 characters, two bytes at a time, up to and including the line feed,
// or until the buffer holds capacity - 1 characters. A read that gives one byte is followed by
// reads of the character's other byte, through a few time-outs (then the result is a time-out); a
// byte left alone at the end of the input ends the line. The buffer is always terminated; count is
// the number of characters stored. Returns the last read result. A capacity below 2 only
// terminates the buffer (when there is room) and returns 0.
int StreamReadLine(StreamReader& reader, char16_t* buffer, std::uint32_t capacity, std::uint32_t& count);
