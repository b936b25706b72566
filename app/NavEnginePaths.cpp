/*
 * Derives the engine's folders from two roots, the storage base and the program folder, and ties
 * them to numeric ids. The constructor hands the settings object to the folder entries; Configure
 * then binds folders and sections and fills and opens the map file list. The getters return
 * pointers to members, so what they return must not outlive this object, and entries are unbound
 * until Configure has run.
 */
#include "app/NavEnginePaths.h"

#include "app/SettingsAccess.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {
const std::u16string kCommonSettings = u"CommonSettings";
}  // namespace

NavEnginePaths::NavEnginePaths(SettingsAccess* settings, std::u16string settingsFilePath,
                               std::u16string programFolder)
    : settings_(settings), settingsFilePath_(std::move(settingsFilePath)), programFolder_(std::move(programFolder)) {
  if (!programFolder_.empty() && programFolder_.back() != u'\\') programFolder_ += u'\\';
  for (FileSystemAdapter& folder : folders_) folder.SetSettings(settings_);
}

std::u16string NavEnginePaths::GetStorageBase() {
  std::u16string base;
  if (settings_ != nullptr) settings_->ReadString(kCommonSettings, u"PersistantStoragePath", base, u"");
  if (base.empty()) {
    // Keeps the backslash itself: in \Card\Nav\a.txt the last one is at index 9, so the first 10
    // characters, \Card\Nav\, are the base.
    const std::size_t slash = settingsFilePath_.rfind(u'\\');
    return slash == std::u16string::npos ? std::u16string(u"\\") : settingsFilePath_.substr(0, slash + 1);
  }
  // A configured path without its final backslash still names a folder.
  if (base.back() != u'\\') base += u'\\';
  return base;
}

// The id indexes the array unchecked, so it must be below kFolderCount.
void NavEnginePaths::Bind(std::uint32_t id, const std::u16string& folder, const std::u16string& section) {
  FileSystemAdapter& entry = folders_[id];
  if (!folder.empty()) entry.SetFolder(folder);  // a missing folder leaves the entry unbound
  if (!section.empty()) entry.SetSection(section);
}

bool NavEnginePaths::Configure() {
  const std::u16string base = GetStorageBase();
  // Id 5 is given neither folder nor section in this method, though GetFolder still returns its
  // entry.
  Bind(6, base + u"Dumps\\", u"Dumps");
  Bind(0, base + u"ZAMRoutes\\", u"Wendra_ZAMServiceAgent");
  Bind(1, base + u"PositionTrace\\", u"");
  Bind(2, u"", u"Wendra_Guidance");
  Bind(3, programFolder_ + u"Poi\\", u"");

  std::u16string currentPsf;
  if (settings_ != nullptr) settings_->ReadString(kCommonSettings, u"CurrentPSF", currentPsf, u"");
  if (!currentPsf.empty()) mapFiles_.AddFileSource(currentPsf);
  mapFiles_.AddFolderSource(programFolder_ + u"MapRegions\\", u"*.psf");
  std::vector<std::u16string> cards = ListStorageCards();
  // Without a card the caller is held up for two seconds, and a second empty answer is accepted.
  if (cards.empty()) {
    // A card may still be mounting right after power-on.
    ce::Sleep(kCardRetryDelayMs);
    cards = ListStorageCards();
  }
  for (const std::u16string& card : cards) mapFiles_.AddFolderSource(card + u"MapRegions\\", u"*.psf");
  mapFiles_.OpenSources();

  Bind(4, base + u"Routing\\", u"Wendra_Routing");
  Bind(7, base + u"MapMatchingDump\\", u"");
  Bind(8, base + u"TTI\\", u"Wendra_TTI");
  return true;
}

std::vector<std::u16string> NavEnginePaths::ListStorageCards() {
  std::vector<std::u16string> cards;
  ce::WIN32_FIND_DATA data{};
  ce::HANDLE find = ce::FindFirstFile(u"\\*", &data);
  if (find == ce::INVALID_HANDLE_VALUE) return cards;
  const ce::DWORD card = ce::FILE_ATTRIBUTE_DIRECTORY | ce::FILE_ATTRIBUTE_TEMPORARY;
  do {
    // Both attribute bits must be set: Windows CE marks a mounted card as a temporary directory,
    // while an ordinary root folder lacks the temporary bit.
    if ((data.dwFileAttributes & card) == card) cards.push_back(u"\\" + std::u16string(data.cFileName) + u"\\");
  } while (ce::FindNextFile(find, &data) != ce::FALSE);
  ce::FindClose(find);
  return cards;
}

FileSystemAdapter* NavEnginePaths::GetFolder(std::uint32_t id) { return id < kFolderCount ? &folders_[id] : nullptr; }

MapFileList* NavEnginePaths::GetMapFileList(std::uint32_t flag, MapFileReadListener* listener) {
  if (flag != 0) return nullptr;
  mapFiles_.SetListener(listener);
  return &mapFiles_;
}
