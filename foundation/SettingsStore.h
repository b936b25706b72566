// The settings of a program: values in the registry below
// HKEY_CURRENT_USER\Software\KORVEX\<application name>, kept lastingly in the registry text file
// "<settings folder><application name>.reg". At start the program's key is rebuilt from that file
// (or from the factory file "<program folder><application name>_orig.reg"); every change schedules
// a rewrite of the file 10 seconds after the first change since the last save, and a copy goes to
// the first storage card.
//
// Saving is crash-safe: the new file is written completely as "<application name>_bak.reg",
// every write checked and flushed, and only then moved over the old file in one step
// (FileReplacement). A failed save, a killed program or a power cut leaves the old file as it was.
//
// The text format has no escapes (RegistryTextFile.h), so the store refuses what it could not
// write back: text values and value names holding a double quote or a line break, key paths
// holding "]" or a carriage return, text values over 1023 characters and binary values over
// 65535 bytes. Everything the store accepts survives a save and the next start whole.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "foundation/String.h"
#include "foundation/Timer.h"

class TimerManager;

// The store is its own save timer: one-shot, 10 seconds, registered with the timer manager while
// a save is pending.
class SettingsStore : public Timer {
 public:
  static constexpr std::uint32_t kSaveDelayMs = 10000;
  static constexpr int kMaxTextLength = 1023;
  static constexpr std::uint32_t kMaxBinarySize = 0xFFFF;

  // An empty application name becomes "app". The settings folder ends with a backslash; the
  // program folder is that of the running program. The timer manager is normally
  // TimerManager::Instance(); without one, changes are saved by Flush and at destruction only.
  // Loads the settings file into the registry.
  SettingsStore(const String& applicationName, const String& settingsFolder, TimerManager* timers);
  ~SettingsStore() override;
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The save that a change scheduled (on the user-interface thread).
  void OnTimer() override;

  // Key paths: "HKLM,<subkey>", "HKCU,<subkey>" or "HKCR,<subkey>" for a key below that root,
  // anything else for a key below the program's own key ("CommonSettings"). Parts after the
  // second comma (or line feed) are ignored. An empty key path fails.
  virtual bool ReadDword(const String& keyPath, const String& name, std::uint32_t& value, std::uint32_t defaultValue);
  virtual bool WriteDword(const String& keyPath, const String& name, std::uint32_t value);
  virtual bool ReadString(const String& keyPath, const String& name, String& value, const String& defaultValue);
  virtual bool WriteString(const String& keyPath, const String& name, const String& text);
  // size is set to 0, then to the stored size; true (data copied) when the binary value exists,
  // is not empty and fits the capacity.
  bool ReadBinary(const String& keyPath, const String& name, void* buffer, std::uint16_t capacity,
                  std::uint16_t& size);
  bool WriteBinary(const String& keyPath, const String& name, const void* data, std::uint32_t size);
  // Deletes the value; the deletion is saved like a change.
  bool DeleteValue(const String& keyPath, const String& name);

  // Saves at once and cancels a pending save; false when the file could not be replaced (it then
  // holds the last save, and the next change or flush tries again).
  bool Flush();
  bool ExportRegFile(const String& file);
  // Replaces the program's settings by those of the file; false, with the old settings kept
  // whole, when the file does not open, cannot be read to its end or the registry refuses a write.
  bool ImportRegFile(const String& file);

  const String& GetRegistryFile() const { return registryFile_; }
  const String& GetBackupFile() const { return backupFile_; }
  const String& GetFactoryFile() const { return factoryFile_; }
  const String& GetMirrorFile() const { return mirrorFile_; }
  bool IsSavePending() const { return savePending_; }

 private:
  void LoadAtStartup();
  // Writes the registry file crash-safely and mirrors it; false when the file was not replaced.
  bool Save();
  // The program's key as the bytes of a registry text file.
  std::string ExportBytes();
  void ScheduleSave();
  bool WriteValue(const String& keyPath, const String& name, std::uint32_t type, const void* data, std::uint32_t size);

  std::u16string applicationName_;
  String registryFile_;
  String backupFile_;
  String factoryFile_;
  String mirrorFile_;
  bool savePending_ = false;
  bool changedSinceSave_ = false;  // a change came after the last save began
  std::recursive_mutex lock_;
  TimerManager* timers_;
};

// Two paths are the same when they are equal after removing every backslash, ignoring case.
bool SamePathIgnoringBackslashes(const String& a, const String& b);
