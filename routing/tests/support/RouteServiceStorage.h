// The program's real route-service storage on a private device root: the settings store (with
// its registry text file) behind the section "Wendra_ZAMServiceAgent" and the folder
// "\Storage\Velomar\ZAMRoutes\", as the engine host binds storage kind 0. Reopen() saves the
// settings, drops the store and loads it again from the file, as a program restart would.
#pragma once

#include <memory>

#include "app/FileSystemAdapter.h"
#include "app/SettingsStoreAccess.h"
#include "foundation/SettingsStore.h"
#include "platform/TestDeviceRoot.h"

class RouteServiceStorage {
 public:
  RouteServiceStorage();
  ~RouteServiceStorage();

  EngineStorage& Storage() { return *entry_; }
  SettingsStore& Store() { return *store_; }
  void Reopen();

  // The stored number or text of a name in the section; false when absent.
  bool StoredNumber(const char* name, std::uint32_t& value);
  bool StoredText(const char* name, std::string& text);

 private:
  void Open();

  ce::TestDeviceRoot root_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsStoreAccess> access_;
  std::unique_ptr<FileSystemAdapter> entry_;
};
