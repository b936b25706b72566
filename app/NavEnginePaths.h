// The host's storage provider for the engine: the storage folders and settings sections by id
// (0 to 8) and the list of map region files. Configure decides once, at start, which folders are
// bound and which map files the engine gets; a storage card inserted later is not seen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/FileSystemAdapter.h"
#include "app/HostMapFileList.h"
#include "engine/StorageProvider.h"

class SettingsAccess;

class NavEnginePaths : public StorageProvider {
 public:
  static constexpr std::uint32_t kFolderCount = 9;
  static constexpr std::uint32_t kCardRetryDelayMs = 2000;

  // settingsFilePath: the settings registry text file (its folder is the default storage base);
  // programFolder: the program's folder with its trailing backslash.
  NavEnginePaths(SettingsAccess* settings, std::u16string settingsFilePath, std::u16string programFolder);

  // Binds the folders and sections and collects the map region files. Always true.
  bool Configure();
  // The folder below which the engine keeps its files: CommonSettings PersistantStoragePath, or
  // the folder of the settings file ("\" when its path holds no backslash). Ends with "\".
  std::u16string GetStorageBase();

  // The folder entry of id 0 to 8, null for any other id.
  FileSystemAdapter* GetFolder(std::uint32_t id);
  EngineStorage* GetStorage(std::uint32_t kind) override { return GetFolder(kind); }
  MapFileList* GetMapFileList(std::uint32_t flag, MapFileReadListener* listener) override;
  HostMapFileList& GetMapFiles() { return mapFiles_; }

 private:
  void Bind(std::uint32_t id, const std::u16string& folder, const std::u16string& section);
  // Root folders that are storage cards, each with its trailing backslash.
  std::vector<std::u16string> ListStorageCards();

  SettingsAccess* settings_;
  std::u16string settingsFilePath_;
  std::u16string programFolder_;
  std::array<FileSystemAdapter, kFolderCount> folders_;
  HostMapFileList mapFiles_;
};
