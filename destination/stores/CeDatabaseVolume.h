// The database volume "VM.cdb" in the settings folder, mounted once for a run of the program. When
// the file holds no volume a new one replaces it (the platform keeps the old file aside); when no
// volume can be mounted the stores live in the device's object store for the run.
#pragma once

#include "foundation/String.h"
#include "platform/Database.h"

class CeDatabaseVolume {
 public:
  // Mounts the volume file at the device path.
  explicit CeDatabaseVolume(const String& path);
  ~CeDatabaseVolume();
  CeDatabaseVolume(const CeDatabaseVolume&) = delete;
  CeDatabaseVolume& operator=(const CeDatabaseVolume&) = delete;

  // The program's volume, built on first use: the settings folder joined with "VM.cdb".
  static CeDatabaseVolume& Instance();
  // Unmounts the program's volume when it was built; the next use mounts the file of the settings
  // folder it then finds. A later run of the program in the same process (the whole-program
  // tests run several, each on its own device) must not go on with the previous run's stores.
  static void ReleaseInstance();
  // Holds the program's volume for one run of the program: releases it when it goes.
  class RunScope {
   public:
    RunScope() = default;
    ~RunScope() { ReleaseInstance(); }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
  };
  // Test seam: the volume the stores use while set, in place of the instance (null: the instance).
  static void UseForTests(CeDatabaseVolume* volume);
  // The volume the stores use.
  static CeDatabaseVolume& Current();

  void Flush();
  bool IsMounted() const { return mounted_; }
  // All zeros when not mounted: the object store.
  const ce::CEGUID& GetId() const { return id_; }
  const String& GetPath() const { return path_; }

 private:
  ce::CEGUID id_{};
  bool mounted_ = false;
  String path_;
};
