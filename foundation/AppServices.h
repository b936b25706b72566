// The hub through which every part of a program reaches its shared services, each created on
// first use and kept until Shutdown: the settings store, the sound manager, the connection
// settings and the serial port list; beside them the file service and the instance record.
#pragma once

#include <cstdint>
#include <mutex>

#include "foundation/CommSettings.h"
#include "foundation/File.h"
#include "foundation/LevelSource.h"
#include "foundation/SoundPlayer.h"
#include "foundation/SoundService.h"
#include "foundation/String.h"
#include "platform/Types.h"

class PortList;
class SettingsStore;

// The program's instance: its user-interface thread (the thread that made the record), its module
// instance handle (set by the start code) and the device family.
class InstanceRecord {
 public:
  InstanceRecord();
  ~InstanceRecord();
  InstanceRecord(const InstanceRecord&) = delete;
  InstanceRecord& operator=(const InstanceRecord&) = delete;

  void SetModuleInstance(ce::HINSTANCE instance);
  ce::HINSTANCE GetModuleInstance() const { return moduleInstance_; }
  ce::DWORD GetUiThread() const { return uiThread_; }
  int GetPlatformCode() const { return platformCode_; }

 private:
  ce::DWORD uiThread_;
  ce::HINSTANCE moduleInstance_ = nullptr;
  int platformCode_;
};

class AppServices {
 public:
  AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;
  // Deletes whatever Shutdown has not.
  virtual ~AppServices();

  // The services of the application object, null without one.
  static AppServices* Get();

  // Chooses the settings folder and seeds the random generator; true. Call after the application
  // name is set and before any setting is read.
  bool Init();
  // Deletes the connection settings, the settings store (which saves its file), the sound manager
  // and the port list, in this order, then the timer manager.
  void Shutdown();

  // Names the registry key and the registry text files ("Velomar" in the navigation program).
  void SetApplicationName(const String& name) { applicationName_ = name; }
  const String& GetApplicationName() const { return applicationName_; }
  // The folder of the settings files, with a trailing backslash.
  const String& GetSettingsFolder() const { return settingsFolder_; }
  // Chooses the settings folder: the first internal flash folder that holds the audio skin or the
  // registry text file (else the last one, else the program folder), then "Settings\Navigation\"
  // below it, created when missing.
  void LocateSettingsFile();

  SettingsStore* GetSettingsStore();
  // The sound manager's three interfaces; the first call of any of them creates it.
  SoundService* GetSoundManager();
  SoundPlayer* GetSoundPlayer();
  LevelSource* GetVolumeControl();
  ConnectionSettings* GetConnectionSettings();
  PortList* GetPortList();
  FileService* GetFileHelper() { return &fileService_; }
  InstanceRecord& GetInstanceRecord() { return instance_; }

  // The next random number, cut to 16 bits.
  static std::uint16_t Random();
  static void SeedRandomGenerator(std::uint32_t seed);

  // Installed by the program before the services are first asked for these objects; without a
  // factory the object is null.
  static void SetSoundManagerFactory(SoundManagerFactory factory);
  static void SetCommSettingsFactory(CommSettingsFactory factory);

 private:
  void DeleteServices();

  String applicationName_;
  String settingsFolder_;
  SoundService* soundManager_ = nullptr;
  SettingsStore* settingsStore_ = nullptr;
  InstanceRecord instance_;
  CommSettings* connectionSettings_ = nullptr;
  FileService fileService_;
  PortList* portList_ = nullptr;
  // Services may be asked for from any thread; the first asker creates them.
  std::recursive_mutex mutex_;
};
