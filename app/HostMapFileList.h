// The host's list of map region files, collected once at start from the configured sources (a
// single file, then folders with a pattern) and read by index. A file is opened only when the
// engine asks for it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/MapFileList.h"
#include "platform/Sync.h"

class HostMapFileList : public MapFileList {
 public:
  HostMapFileList();
  ~HostMapFileList() override;
  HostMapFileList(const HostMapFileList&) = delete;
  HostMapFileList& operator=(const HostMapFileList&) = delete;

  // Pending sources, collected by OpenSources in the order they were added.
  void AddFolderSource(const std::u16string& folder, const std::u16string& pattern);
  void AddFileSource(const std::u16string& path);
  // Collects the files of every pending source in order; the index of a file is its position.
  void OpenSources();
  std::size_t GetSourceCount() const { return sources_.size(); }
  const std::u16string& GetPath(std::uint32_t index) const { return files_[index]->path; }

  void SetListener(MapFileReadListener* listener) { listener_ = listener; }
  MapFileReadListener* GetListener() const { return listener_; }

  std::uint32_t GetCount() override;
  int Open(std::uint32_t index) override;
  int Close(std::uint32_t index) override;
  int Read(std::uint32_t index, void* destination, std::uint32_t offsetLow, std::uint32_t offsetHigh,
           std::uint32_t size, std::uint32_t* bytesRead, std::uint32_t flag) override;
  int Write(std::uint32_t index, const void* source, std::uint32_t offsetLow, std::uint32_t offsetHigh,
            std::uint32_t size, std::uint32_t* bytesWritten, std::uint32_t flag) override;
  int GetSize(std::uint32_t index, std::uint64_t& size) override;
  int CancelRead(std::uint32_t index) override;
  void Sleep(std::uint32_t milliseconds) override;

 private:
  struct Source {
    int kind;  // 0 folder and pattern, 1 one file
    std::u16string path;
    std::u16string pattern;
  };
  struct MapFile {
    std::u16string path;
    ce::HANDLE handle;
    ce::CRITICAL_SECTION lock;  // one seek and its transfer at a time
  };
  void ScanFolder(const Source& source);
  void AddFile(const std::u16string& path);
  // A file of the list by its normalized device path, without regard to case.
  bool IsListed(const std::u16string& path) const;

  std::vector<std::unique_ptr<MapFile>> files_;
  std::vector<Source> sources_;
  MapFileReadListener* listener_ = nullptr;
};
