// The host's list of map region files, read by index. File indexes run from 0 to GetCount() - 1.
#pragma once

#include <cstdint>

// The engine's receiver of read completions (the map file set). A host whose reads finish within
// the call never calls it.
class MapFileReadListener {
 public:
  virtual ~MapFileReadListener() = default;
  // status: 0 success, 4 failure.
  virtual void OnReadComplete(std::uint32_t fileIndex, int status) = 0;
};

class MapFileList {
 public:
  // Results of the operations.
  static constexpr int kDone = 0;
  static constexpr int kPending = 2;
  static constexpr int kBadIndex = 3;
  static constexpr int kFailed = 4;

  virtual ~MapFileList() = default;
  virtual std::uint32_t GetCount() = 0;
  // 0 when the file is open, 4 when opening fails (also when it is open already), 3 for an index
  // outside the list.
  virtual int Open(std::uint32_t index) = 0;
  // 3 for an index outside the list, else 0.
  virtual int Close(std::uint32_t index) = 0;
  // Reads size bytes at the 64-bit offset (low and high words) into destination; bytesRead gets
  // the count. 0 done, 4 when positioning or reading fails or no byte could be read, 2 when the
  // read continues in the background (MapFileReadListener::OnReadComplete reports its end).
  virtual int Read(std::uint32_t index, void* destination, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                   std::uint32_t size, std::uint32_t* bytesRead, std::uint32_t flag) = 0;
  // The same for writing (not used by the engine).
  virtual int Write(std::uint32_t index, const void* source, std::uint32_t offsetLow, std::uint32_t offsetHigh,
                    std::uint32_t size, std::uint32_t* bytesWritten, std::uint32_t flag) = 0;
  // Size of the file: 0, or 4 on failure (not used by the engine).
  virtual int GetSize(std::uint32_t index, std::uint64_t& size) = 0;
  // Cancels the file's read in progress. Once it returns the host writes no more to the read's
  // destination. 0 when no report of the read follows; 2 when the host was already reporting the
  // read's end: that report (MapFileReadListener::OnReadComplete) still comes, and the engine must
  // not take it for the report of the file's next read.
  virtual int CancelRead(std::uint32_t index) = 0;
  // Waits that long on the calling thread.
  virtual void Sleep(std::uint32_t milliseconds) = 0;
};
