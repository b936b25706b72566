/*
 * Keeps a program's settings in the registry and writes the program's own key out to a text file
 * that outlives it. Reads resolve a key path, open the key and decode the raw bytes, falling back
 * to a default. Writes first check that the text format can carry the value, then go through
 * WriteValue into ScheduleSave. The save timer, Flush or the destructor later runs Save, which
 * exports the whole key, replaces the file and copies it to a storage card. The registry access,
 * savePending_ and changedSinceSave_ are guarded by lock_, which the private helpers expect their
 * caller to hold.
 */
#include "foundation/SettingsStore.h"

#include <string>
#include <vector>

#include "foundation/BufferedStreamReader.h"
#include "foundation/File.h"
#include "foundation/FileReplacement.h"
#include "foundation/FileSystem.h"
#include "foundation/RegistryTextFile.h"
#include "foundation/TextFunctions.h"
#include "foundation/TimerManager.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/RegistryTransaction.h"

namespace {

constexpr std::uint32_t kImportBufferBytes = 8192;
// 1023 characters and the terminator at two bytes each make 2048 bytes, exactly the longest text
// that WriteString stores.
constexpr std::uint32_t kMaxTextBytes = (SettingsStore::kMaxTextLength + 1) * 2;

String MakeString(const std::u16string& text) { return String(text.c_str(), static_cast<int>(text.size())); }

std::u16string ProgramKeyPath(const std::u16string& application) { return u"Software\\KORVEX\\" + application; }

std::u16string ProgramFolder() {
  String folder;
  folder.AssignModuleFolder();
  return WideText(folder);
}

// The root and sub-key a key path names.
bool ResolveKeyPath(const String& keyPath, const std::u16string& application, ce::HKEY& root, std::u16string& subKey) {
  const std::u16string path = WideText(keyPath);
  if (path.empty()) return false;
  std::vector<std::u16string> parts(1);
  // A comma and a line feed both separate parts: "HKLM,Software\X" gives "HKLM" and "Software\X".
  for (char16_t c : path) {
    if (c == u',' || c == u'\n') {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  if (parts.size() >= 2) {
    static const struct {
      const char16_t* word;
      ce::HKEY root;
    } kRoots[] = {{u"HKCR", ce::HKEY_CLASSES_ROOT}, {u"HKLM", ce::HKEY_LOCAL_MACHINE}, {u"HKCU", ce::HKEY_CURRENT_USER}};
    for (const auto& r : kRoots) {
      if (parts[0] == r.word) {
        root = r.root;
        subKey = parts[1];
        return true;
      }
    }
  }
  // A first part that is no root word is not an error: for the application "app",
  // "CommonSettings,x" becomes Software\KORVEX\app\CommonSettings below HKEY_CURRENT_USER. The
  // root words are compared with case, so "hklm,..." ends up here too.
  root = ce::HKEY_CURRENT_USER;
  subKey = ProgramKeyPath(application) + u"\\" + parts[0];
  return true;
}

// Names and key paths that the registry text file could not carry back.
bool WritableKey(const std::u16string& subKey) { return subKey.find_first_of(u"]\r") == std::u16string::npos; }

// Owns one key handle for the length of a scope. A key that could not be opened shows only as a
// null get(), so callers must test it before use.
class OpenedKey {
 public:
  // Without create the key must already exist and is opened for reading only, so looking up a
  // setting never leaves an empty key behind.
  OpenedKey(ce::HKEY root, const std::u16string& subKey, bool create) {
    ce::LONG rc = create ? ce::RegCreateKeyEx(root, subKey.c_str(), 0, nullptr, 0, ce::KEY_ALL_ACCESS, nullptr, &key_,
                                              nullptr)
                         : ce::RegOpenKeyEx(root, subKey.c_str(), 0, ce::KEY_READ, &key_);
    if (rc != ce::ERROR_SUCCESS) key_ = nullptr;
  }
  ~OpenedKey() {
    if (key_) ce::RegCloseKey(key_);
  }
  OpenedKey(const OpenedKey&) = delete;
  OpenedKey& operator=(const OpenedKey&) = delete;
  ce::HKEY get() const { return key_; }

 private:
  ce::HKEY key_ = nullptr;
};

}  // namespace

// Dropping the backslashes makes a doubled or missing separator harmless: "\Card\\app.reg" equals
// "\card\app.reg".
bool SamePathIgnoringBackslashes(const String& a, const String& b) {
  auto strip = [](const String& s) {
    std::u16string out;
    for (char16_t c : WideText(s)) {
      if (c != u'\\') out.push_back(ToLowerWide(c));
    }
    return out;
  };
  return strip(a) == strip(b);
}

SettingsStore::SettingsStore(const String& applicationName, const String& settingsFolder, TimerManager* timers)
    : Timer(static_cast<std::int32_t>(kSaveDelayMs), false), applicationName_(WideText(applicationName)), timers_(timers) {
  if (applicationName_.empty()) applicationName_ = u"app";
  const std::u16string folder = WideText(settingsFolder);
  registryFile_ = MakeString(folder + applicationName_ + u".reg");
  backupFile_ = MakeString(folder + applicationName_ + u"_bak.reg");
  factoryFile_ = MakeString(ProgramFolder() + applicationName_ + u"_orig.reg");

  // The mirror goes to the first card whose file would not be the registry file itself. If the
  // settings already live on the first card, the next card is taken; with no other card
  // mirrorFile_ stays empty and Save skips the copy.
  FileEntryArray cards;
  ListStorageCardFolders(cards);
  for (int i = 0; i < cards.GetSize(); ++i) {
    String candidate = MakeString(WideText(cards[i].name) + u"\\" + applicationName_ + u".reg");
    if (!SamePathIgnoringBackslashes(candidate, registryFile_)) {
      mirrorFile_ = candidate;
      break;
    }
  }
  LoadAtStartup();
}

SettingsStore::~SettingsStore() {
  // The timer leaves the manager before the lock is taken: removing waits for a running OnTimer,
  // which itself waits for the lock.
  if (timers_) timers_->Remove(this);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  savePending_ = false;
  for (ce::HKEY root : {ce::HKEY_CLASSES_ROOT, ce::HKEY_CURRENT_USER, ce::HKEY_USERS, ce::HKEY_LOCAL_MACHINE}) {
    ce::RegFlushKey(root);
  }
  Save();
}

// A file of fewer than 3 bytes counts as empty and the factory file is imported instead. The size
// comes in two halves, so a non-zero high half is enough. The file is closed before ImportRegFile
// opens it by name again.
void SettingsStore::LoadAtStartup() {
  File file(registryFile_, ce::GENERIC_READ, 0, ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL);
  std::uint32_t low = 0, high = 0;
  const bool usable = file.Open() == kStreamOk && file.GetSize(low, high) == kStreamOk && (high > 0 || low >= 3);
  file.Close();
  ImportRegFile(usable ? registryFile_ : factoryFile_);
}

// The pending mark is cleared even when the save failed; the next change then registers the timer
// again. Holding the lock throughout keeps a change from slipping in between the save and the
// clearing.
void SettingsStore::OnTimer() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Save();
  savePending_ = false;
}

// The caller holds lock_. The delay runs from the first change and later ones do not extend it:
// changes at 0 and 9 seconds are both saved at 10. changedSinceSave_ is set before the early
// return, because Flush needs to know of changes made while a save is pending.
void SettingsStore::ScheduleSave() {
  changedSinceSave_ = true;
  if (savePending_) return;
  // The timer (10 s) is refused only while it is still registered: it fires then, unless a flush
  // on another thread is just removing it, and that flush schedules the change again.
  if (timers_) timers_->Add(this);
  savePending_ = true;
}

// An empty key path returns before value is touched; a missing key or value, or one of another
// type or size, delivers the default and false.
bool SettingsStore::ReadDword(const String& keyPath, const String& name, std::uint32_t& value,
                              std::uint32_t defaultValue) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ce::HKEY root = nullptr;
  std::u16string subKey;
  if (!ResolveKeyPath(keyPath, applicationName_, root, subKey)) return false;
  OpenedKey key(root, subKey, false);
  ce::BYTE data[4] = {};
  ce::DWORD type = 0, size = sizeof(data);
  const std::u16string valueName = WideText(name);
  if (key.get() &&
      ce::RegQueryValueEx(key.get(), valueName.c_str(), nullptr, &type, data, &size) == ce::ERROR_SUCCESS &&
      type == ce::REG_DWORD && size == 4) {
    // The bytes are stored lowest first: 10 27 00 00 gives 0x2710, which is 10000. The top byte is
    // widened to unsigned before the shift, so that it cannot run into the sign bit of an int.
    value = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
    return true;
  }
  value = defaultValue;
  return false;
}

bool SettingsStore::ReadString(const String& keyPath, const String& name, String& value, const String& defaultValue) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ce::HKEY root = nullptr;
  std::u16string subKey;
  if (!ResolveKeyPath(keyPath, applicationName_, root, subKey)) return false;
  OpenedKey key(root, subKey, false);
  // A stored text of more than 2048 bytes makes the query fail, and the caller gets the default
  // rather than a cut text.
  std::vector<ce::BYTE> data(kMaxTextBytes);
  ce::DWORD type = 0, size = kMaxTextBytes;
  const std::u16string valueName = WideText(name);
  if (key.get() &&
      ce::RegQueryValueEx(key.get(), valueName.c_str(), nullptr, &type, data.data(), &size) == ce::ERROR_SUCCESS &&
      type == ce::REG_SZ && size > 0) {
    std::u16string text;
    // The text ends at the first zero character or at the end of the data, so a value without
    // terminator is read as well; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
      if (c == 0) break;
      text.push_back(c);
    }
    value = MakeString(text);
    return true;
  }
  value = defaultValue;
  return false;
}

bool SettingsStore::ReadBinary(const String& keyPath, const String& name, void* buffer, std::uint16_t capacity,
                               std::uint16_t& size) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  ce::HKEY root = nullptr;
  std::u16string subKey;
  if (!ResolveKeyPath(keyPath, applicationName_, root, subKey)) return false;
  size = 0;
  OpenedKey key(root, subKey, false);
  if (!key.get()) return false;
  const std::u16string valueName = WideText(name);
  ce::DWORD type = 0, stored = 0;
  // The first query passes no buffer and fetches only type and size. The size is reported even
  // when the copy is refused: 300 stored bytes against a capacity of 100 give false with size 300.
  // Sizes beyond 16 bits are reported as 65535.
  if (ce::RegQueryValueEx(key.get(), valueName.c_str(), nullptr, &type, nullptr, &stored) != ce::ERROR_SUCCESS) {
    return false;
  }
  size = static_cast<std::uint16_t>(stored > 0xFFFF ? 0xFFFF : stored);
  if (type != ce::REG_BINARY || stored == 0 || stored > capacity || !buffer) return false;
  ce::DWORD got = capacity;
  return ce::RegQueryValueEx(key.get(), valueName.c_str(), nullptr, &type, static_cast<ce::BYTE*>(buffer), &got) ==
         ce::ERROR_SUCCESS;
}

// The common end of all writes, called with lock_ held. The names are checked before the key is
// opened, because opening creates it and a refused write would leave an empty key. The data itself
// must have been checked by the caller. Only a successful write schedules a save.
bool SettingsStore::WriteValue(const String& keyPath, const String& name, std::uint32_t type, const void* data,
                               std::uint32_t size) {
  ce::HKEY root = nullptr;
  std::u16string subKey;
  if (!ResolveKeyPath(keyPath, applicationName_, root, subKey)) return false;
  const std::u16string valueName = WideText(name);
  if (!WritableKey(subKey) || !IsRegistryTextSafe(valueName)) return false;
  OpenedKey key(root, subKey, true);
  if (!key.get() || ce::RegSetValueEx(key.get(), valueName.c_str(), 0, type, static_cast<const ce::BYTE*>(data), size) !=
                        ce::ERROR_SUCCESS) {
    return false;
  }
  ScheduleSave();
  return true;
}

bool SettingsStore::WriteDword(const String& keyPath, const String& name, std::uint32_t value) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const ce::BYTE data[4] = {static_cast<ce::BYTE>(value), static_cast<ce::BYTE>(value >> 8),
                            static_cast<ce::BYTE>(value >> 16), static_cast<ce::BYTE>(value >> 24)};
  return WriteValue(keyPath, name, ce::REG_DWORD, data, 4);
}

bool SettingsStore::WriteString(const String& keyPath, const String& name, const String& text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const std::u16string value = WideText(text);
  if (value.size() > static_cast<std::size_t>(kMaxTextLength) || !IsRegistryTextSafe(value)) return false;
  // The registry takes the text as bytes, low byte first, with the terminator counted in the size:
  // "on" becomes 6F 00 6E 00 00 00, 6 bytes.
  std::vector<ce::BYTE> data;
  data.reserve((value.size() + 1) * 2);
  for (char16_t c : value) {
    data.push_back(static_cast<ce::BYTE>(c & 0xFF));
    data.push_back(static_cast<ce::BYTE>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return WriteValue(keyPath, name, ce::REG_SZ, data.data(), static_cast<std::uint32_t>(data.size()));
}

bool SettingsStore::WriteBinary(const String& keyPath, const String& name, const void* data, std::uint32_t size) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // An empty value with a non-null pointer is accepted, though ReadBinary returns false for it
  // with size 0.
  if (!data || size > kMaxBinarySize) return false;
  return WriteValue(keyPath, name, ce::REG_BINARY, data, size);
}

bool SettingsStore::DeleteValue(const String& keyPath, const String& name) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (keyPath.IsEmpty() || name.IsEmpty()) return false;
  ce::HKEY root = nullptr;
  std::u16string subKey;
  if (!ResolveKeyPath(keyPath, applicationName_, root, subKey)) return false;
  // The create mode is used because it is the one that opens with write access, which deleting
  // needs.
  OpenedKey key(root, subKey, true);
  const std::u16string valueName = WideText(name);
  if (!key.get() || ce::RegDeleteValue(key.get(), valueName.c_str()) != ce::ERROR_SUCCESS) return false;
  // Saved like any change, so that the value does not come back from the file at the next start.
  ScheduleSave();
  return true;
}

// Saves first and cancels the timer afterwards, in two separate locked sections. Changes can come
// from other threads in the gap between them, so the second section decides anew whether a save is
// still owed. The result is that of the save alone.
bool SettingsStore::Flush() {
  bool wasPending = false;
  bool saved = false;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    saved = Save();
    wasPending = savePending_;
    savePending_ = false;
  }
  if (wasPending && timers_) {
    // Outside the lock, for the reason given in the destructor.
    const bool removed = timers_->Remove(this);
    // A change made since the save above found the timer still registered, or registered it anew
    // (the timed save had just run) before this removal took it away: it is scheduled again.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (removed) savePending_ = false;
    if (changedSinceSave_ && !savePending_) ScheduleSave();
  }
  return saved;
}

// Turns the UTF-16 text into bytes, low byte first, so "A" becomes 41 00. Only the program's own
// key is exported; a value written through an "HKLM,..." path is not in the file.
std::string SettingsStore::ExportBytes() {
  std::u16string text;
  text.reserve(10000);
  AppendRegistryText(ProgramKeyPath(applicationName_), text);
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Leaves the pending save and the change mark alone, since the store's own file is not written
// here.
bool SettingsStore::ExportRegFile(const String& file) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const std::string bytes = ExportBytes();
  return FileReplacement::Replace(file, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The program's key is deleted first so that settings absent from the file do not linger. Every
// return before Commit leaves the transaction uncommitted. No save is scheduled: the store's file
// follows with the next change, flush or destruction.
bool SettingsStore::ImportRegFile(const String& file) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  File in(file, ce::GENERIC_READ, 0, ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL);
  if (in.Open() != kStreamOk) return false;
  // The old settings go and the file's come in one registry transaction: a file that cannot be
  // read to its end, or a registry that refuses a write, leaves the old settings whole.
  ce::RegistryTransaction transaction;
  {
    OpenedKey vendor(ce::HKEY_CURRENT_USER, u"Software\\KORVEX", true);
    if (vendor.get()) ce::RegDeleteKey(vendor.get(), applicationName_.c_str());
  }
  BufferedStreamReader reader(&in, kImportBufferBytes);
  if (!ImportRegistryText(reader)) return false;
  return transaction.Commit() == ce::ERROR_SUCCESS;
}

// The mark is cleared before the export, so a change that comes after this save sets it again. The
// caller holds lock_.
bool SettingsStore::Save() {
  changedSinceSave_ = false;
  // A settings folder that does not exist yet is made, so that the settings are kept at all.
  const std::u16string registry = WideText(registryFile_);
  const std::size_t slash = registry.rfind(u'\\');
  // A slash at position 0, as in "\app.reg", means the root folder, where there is nothing to
  // create.
  if (slash != std::u16string::npos && slash > 0 && !PathExists(MakeString(registry.substr(0, slash)))) {
    FileSystem().CreatePath(MakeString(registry.substr(0, slash)));
  }
  const std::string bytes = ExportBytes();
  const auto size = static_cast<std::uint32_t>(bytes.size());
  // A failure here ends the save before the mirror is touched, so the card never gets settings
  // that the main file lacks.
  if (!FileReplacement::Replace(registryFile_, backupFile_, bytes.data(), size)) return false;
  if (!mirrorFile_.IsEmpty()) {
    // The copy on the card is replaced in one step as well.
    const std::u16string mirror = WideText(mirrorFile_);
    // Cutting 4 characters is possible because a non-empty mirrorFile_ always ends in ".reg":
    // "\Card\app.reg" gives "\Card\app_bak.reg". A failed copy does not change the result, as a
    // card may be absent.
    FileReplacement::Replace(mirrorFile_, MakeString(mirror.substr(0, mirror.size() - 4) + u"_bak.reg"), bytes.data(),
                             size);
  }
  return true;
}
