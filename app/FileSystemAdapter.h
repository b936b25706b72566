// One storage folder of the engine: a folder for whole files (names relative to it) and a settings
// section. An entry whose folder did not exist when it was configured stays unbound and refuses
// every file operation; its settings still work.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EngineStorage.h"

class SettingsAccess;

class FileSystemAdapter : public EngineStorage {
 public:
  explicit FileSystemAdapter(SettingsAccess* settings = nullptr) : settings_(settings) {}

  // Binds the entry to an existing folder (device path); only while unbound. The folder is never
  // created here.
  bool SetFolder(const std::u16string& path);
  void SetSection(const std::u16string& name) { section_ = name; }
  void SetSettings(SettingsAccess* settings) { settings_ = settings; }
  bool IsBound() const { return bound_; }
  const std::u16string& GetFolder() const { return folder_; }
  const std::u16string& GetSection() const { return section_; }

  bool ReadFile(const char* name, void* buffer, std::uint32_t size, std::uint32_t& bytesRead) override;
  std::uint32_t GetFileSize(const char* name) override;
  bool WriteFile(const char* name, const void* data, std::uint32_t size, std::uint32_t flag = 0,
                 bool append = false) override;
  bool MoveFile(const char* from, const char* to) override;
  bool CopyFile(const char* from, const char* to) override;
  void ListFiles(std::vector<std::string>& names, int kind) override;
  bool DeleteFile(const char* name) override;

  bool WriteText(const char* name, const char* text) override;
  bool ReadText(const char* name, char* buffer, std::uint32_t capacity, const char* defaultText) override;
  bool WriteValue(const char* name, std::uint32_t value) override;
  bool ReadValue(const char* name, std::uint32_t& value, std::uint32_t defaultValue) override;

  void FormatTimestamp(char* buffer) override;
  std::uint32_t GetTime() override;

 private:
  // folder + name as a device path; false (nothing to do) while unbound or for a null name.
  bool PathOf(const char* name, std::u16string& path) const;

  SettingsAccess* settings_;
  std::u16string folder_;   // with a trailing backslash once bound
  std::u16string section_;  // empty when none was given
  bool bound_ = false;
};
