/*
 * Creates the storage folders and opens a chain of settings store, access object and folder
 * adapter, each built on a raw pointer to the one before, so they are made in that order and
 * dropped in reverse.
 */
#include "support/RouteServiceStorage.h"

#include <gtest/gtest.h>

#include "foundation/String.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace {
const char16_t kSection[] = u"Wendra_ZAMServiceAgent";
}  // namespace

RouteServiceStorage::RouteServiceStorage() {
  ce::SetModulePath(u"\\Storage\\Velomar\\Velomar.exe");
  // Parent folders come before their children, and all three must exist before Open points the
  // adapter at the last one.
  ce::CreateDirectory(u"\\Storage", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar", nullptr);
  ce::CreateDirectory(u"\\Storage\\Velomar\\ZAMRoutes", nullptr);
  Open();
}

RouteServiceStorage::~RouteServiceStorage() {
  entry_.reset();
  access_.reset();
  store_.reset();
  ce::SetModulePath(u"");
}

void RouteServiceStorage::Open() {
  store_ = std::make_unique<SettingsStore>(String(u"Velomar"), String(u"\\Storage\\Velomar\\"), nullptr);
  access_ = std::make_unique<SettingsStoreAccess>(store_.get());
  entry_ = std::make_unique<FileSystemAdapter>(access_.get());
  EXPECT_TRUE(entry_->SetFolder(u"\\Storage\\Velomar\\ZAMRoutes\\"));
  entry_->SetSection(kSection);
}

void RouteServiceStorage::Reopen() {
  // Flush has to run while the old store still exists, because the store that Open makes next
  // starts from what was saved.
  store_->Flush();
  entry_.reset();
  access_.reset();
  store_.reset();
  Open();
}

bool RouteServiceStorage::StoredNumber(const char* name, std::uint32_t& value) {
  return store_->ReadDword(String(kSection), String(name), value, 0);
}

bool RouteServiceStorage::StoredText(const char* name, std::string& text) {
  String value;
  if (!store_->ReadString(String(kSection), String(name), value, String())) return false;
  char narrow[1100] = {};
  value.CopyTo(kEncodingNarrow, narrow, sizeof narrow);
  text = narrow;
  return true;
}
