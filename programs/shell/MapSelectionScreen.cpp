/*
 * Finds the map files on the storage cards, pairs them with display names from the skin texts and
 * lets the user pick one. BuildMapList comes first: it fills files_ from the cards and derives
 * maps_ from them, and both IsSelectionNeeded and the list box work on that result. The choice
 * travels as a raw pointer to a path held in files_ or maps_, handed to the settings and to the
 * list entries, so neither vector may change while those pointers are in use.
 */
#include "programs/shell/MapSelectionScreen.h"

#include <algorithm>
#include <cstring>

#include "foundation/FileEntry.h"
#include "foundation/FileSystem.h"
#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "platform/Files.h"
#include "programs/shell/RegFile.h"
#include "programs/shell/ShellActions.h"
#include "programs/shell/ShellSettings.h"
#include "skin/ListBox.h"
#include "skin/ListEntry.h"
#include "skin/SkinElement.h"
#include "skin/SkinMessage.h"

namespace {

const char16_t kNavigatorSection[] = u"[HKEY_CURRENT_USER\\Software\\KORVEX\\Velomar\\CommonSettings";

std::string Narrow(const String& text) {
  // GetNarrow can give null, and building a std::string from null is undefined, so null becomes an
  // empty text.
  const String narrow(kEncodingNarrow, text);
  return narrow.GetNarrow() ? narrow.GetNarrow() : "";
}

std::u16string Wide(const std::string& text) {
  const String wide(kEncodingWide, String(text.c_str()));
  return wide.GetWide() ? std::u16string(wide.GetWide()) : std::u16string();
}

bool IsFolder(const std::string& path) {
  const ce::DWORD attributes = ce::GetFileAttributes(Wide(path).c_str());
  // The failure value has all bits set and would pass the directory test by itself, so it is ruled
  // out first.
  return attributes != ce::INVALID_FILE_ATTRIBUTES && (attributes & ce::FILE_ATTRIBUTE_DIRECTORY);
}

// The names in a folder (device path without a trailing separator); folders only when asked.
std::vector<std::string> Entries(const std::string& folder, bool foldersOnly) {
  std::vector<std::string> names;
  ce::WIN32_FIND_DATA data{};
  const ce::HANDLE find = ce::FindFirstFile(Wide(folder + "\\*").c_str(), &data);
  // A folder that cannot be searched gives an empty list, the same as one without entries.
  if (find == ce::INVALID_HANDLE_VALUE) return names;
  do {
    // In a do-while loop, continue jumps to the condition, so FindNextFile still moves on to the
    // next entry.
    if (foldersOnly && !(data.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY)) continue;
    names.push_back(Narrow(String(data.cFileName)));
  } while (ce::FindNextFile(find, &data));
  ce::FindClose(find);
  return names;
}

bool SameNoCase(const std::string& a, const std::string& b) { return CompareTextsNoCase(a.c_str(), b.c_str()) == 0; }

}  // namespace

// Works in two passes: first it notes the candidate folders of each card, then it lists their
// content. A card named "SD\" becomes "\SD\", is searched as "\SD" and can give "\SD\MapRegions"
// and "\SD\Navi\MapRegions". The folder names are compared with regard to case.
void MapSelectionScreen::CollectMapFiles() {
  FileEntryArray cards;
  ListStorageCardFolders(cards);
  std::vector<std::string> mapFolders;
  for (int i = 0; i < cards.GetSize(); ++i) {
    // Device paths, as the navigator opens them ("\SD\MapRegions\nb.psf"); a card's name comes with
    // its separator ("SD\").
    const std::string card = "\\" + Narrow(cards[i].name);
    for (const std::string& folder : Entries(card.substr(0, card.size() - 1), true)) {
      if (folder == "MapRegions") mapFolders.push_back(card + "MapRegions");
      if (folder == "Navi") mapFolders.push_back(card + "Navi\\MapRegions");
    }
  }
  for (const std::string& folder : mapFolders) {
    // Only "Navi" itself was seen on the card, so its "MapRegions" subfolder may not exist.
    if (!IsFolder(folder)) continue;
    // Names are taken unfiltered here; BuildMapList decides which of them are maps.
    for (const std::string& name : Entries(folder, false)) files_.push_back(folder + "\\" + name);
  }
}

bool MapSelectionScreen::HasMap(const std::string& path) const {
  return std::any_of(maps_.begin(), maps_.end(), [&](const auto& map) { return SameNoCase(map.first, path); });
}

void MapSelectionScreen::SetMap(const std::string& path, const std::string& display) {
  for (auto& map : maps_) {
    // An exact comparison is enough, because BuildMapList passes paths taken unchanged from
    // files_. A path met again gets the new display text and keeps its place, so maps_ holds it
    // once.
    if (map.first == path) {
      map.second = display;
      return;
    }
  }
  maps_.emplace_back(path, display);
}

int MapSelectionScreen::BuildMapList() {
  // `CurrentPsf` points into the lists that are built again.
  settings_.SetCurrentPsf(nullptr);
  files_.clear();
  maps_.clear();
  CollectMapFiles();
  SkinManager* skin = SkinManager::Instance();
  // The texts are numbered without gaps: the first missing one ends the loop, while one without a
  // comma is merely skipped. Without a skin the loop does not run and the count is 0.
  for (int id = kFirstNameText; skin; ++id) {
    const char* text = skin->GetText(id);
    if (!text) break;
    const char* comma = std::strchr(text, ',');
    if (!comma) continue;
    // Only the first comma separates, so "nb.psf,North,East" names the file "nb.psf" and displays
    // "North,East".
    const std::string fileName(text, comma);
    const std::string display(comma + 1);
    for (const std::string& path : files_) {
      const std::string name = path.substr(path.rfind('\\') + 1);
      // The file's own extension: a card or folder whose name holds a dot must not hide its maps.
      const std::size_t dot = name.rfind('.');
      if (SameNoCase(name, fileName)) {
        SetMap(path, display);
        // The pointer goes into files_, which stays unchanged during this loop; a pointer into
        // maps_ could dangle when emplace_back reallocates.
        settings_.SetCurrentPsf(path.c_str());
      } else if (dot != std::string::npos && SameNoCase(name.substr(dot), ".map") && !HasMap(path)) {
        // The path stands in as the display text. If a later skin text names this file, SetMap
        // above replaces it; HasMap keeps a name found earlier from being overwritten.
        SetMap(path, path);
        settings_.SetCurrentPsf(path.c_str());
      }
    }
  }
  return static_cast<int>(maps_.size());
}

std::string MapSelectionScreen::StoredMap() {
  const std::string file = ShellActions::NavigatorRegFile();
  String value;
  if (file.empty() ||
      !RegFile::ReadString(String(file.c_str()), String(kNavigatorSection), String(u"CurrentPsf"), value)) {
    return {};
  }
  return Narrow(value);
}

bool MapSelectionScreen::IsSelectionNeeded() {
  SkinManager* skin = SkinManager::Instance();
  const char* mode = skin ? skin->GetSkinOption("SelectionMode") : nullptr;
  // With fewer than two maps there is nothing to choose, and `CurrentPsf` stays as BuildMapList
  // left it.
  if (!mode || CompareTextsNoCase(mode, "everytime") == 0) return maps_.size() >= 2;
  // A mode other than the two known ones asks for the selection whatever the number of maps.
  if (CompareTextsNoCase(mode, "lastNotAvailabel") != 0) return true;
  if (maps_.size() < 2) return false;
  const std::string stored = StoredMap();
  for (const auto& map : maps_) {
    // The stored text only has to contain the map's path. An empty stored text matches no path, so
    // the user is asked.
    if (stored.find(map.first) != std::string::npos) {
      // Answering "not needed" also makes the stored map current, replacing the last one added by
      // BuildMapList.
      settings_.SetCurrentPsf(map.first.c_str());
      return false;
    }
  }
  return true;
}

bool MapSelectionScreen::HandleMessage(SkinElement* element, SkinMessage* message) {
  if (!message) return false;
  SkinManager* skin = SkinManager::Instance();
  if (message->type == SkinMessage::kFormShown) {
    auto* list = skin ? dynamic_cast<ListBox*>(skin->FindElement("MapsTextListBox")) : nullptr;
    if (!list) return true;
    const std::string stored = StoredMap();
    std::vector<const std::pair<std::string, std::string>*> sorted;
    // Sorting pointers leaves maps_ in the order added, and the paths given to the list below
    // belong to maps_, not to a local copy.
    for (const auto& map : maps_) sorted.push_back(&map);
    // Byte-wise, as unsigned characters: upper case before lower case.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
      return std::lexicographical_compare(a->second.begin(), a->second.end(), b->second.begin(), b->second.end(),
                                          [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    list->Clear(false);
    // The first entry is selected when no stored map is found again.
    int selected = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      list->AddEntry(sorted[i]->second.c_str(), -1, nullptr, -1, false, reinterpret_cast<std::intptr_t>(sorted[i]->first.c_str()));
      if (!stored.empty() && stored.find(sorted[i]->first) != std::string::npos) selected = static_cast<int>(i);
    }
    if (!sorted.empty()) {
      list->Select(selected, true);
      settings_.SetCurrentPsf(sorted[selected]->first.c_str());
    }
    list->Refresh();
    return true;
  }
  if (message->type == SkinMessage::kSelection) {
    auto* list = dynamic_cast<ListBox*>(element);
    if (list && element->GetName() && std::strcmp(element->GetName(), "MapsTextListBox") == 0) {
      // A negative index means that nothing is selected; `CurrentPsf` then keeps its value.
      const int index = list->GetSelected();
      if (ListEntry* entry = index >= 0 ? list->GetEntry(index) : nullptr) {
        // userData carries the path pointer that the form-shown branch stored with the entry.
        settings_.SetCurrentPsf(reinterpret_cast<const char*>(entry->userData));
      }
    }
    return true;
  }
  return false;
}
