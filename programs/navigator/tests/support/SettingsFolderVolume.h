// The destination stores of the device's settings folder, mounted for a test after a program run:
// the program lets its volume go when its run ends, so reading its lists afterwards needs one.
#pragma once

#include "destination/stores/CeDatabaseVolume.h"
#include "foundation/String.h"

class SettingsFolderVolume {
 public:
  SettingsFolderVolume() : volume_(String(u"\\Storage\\Settings\\Navigation\\VM.cdb")) {
    CeDatabaseVolume::UseForTests(&volume_);
  }
  ~SettingsFolderVolume() { CeDatabaseVolume::UseForTests(nullptr); }
  SettingsFolderVolume(const SettingsFolderVolume&) = delete;
  SettingsFolderVolume& operator=(const SettingsFolderVolume&) = delete;

 private:
  CeDatabaseVolume volume_;
};
