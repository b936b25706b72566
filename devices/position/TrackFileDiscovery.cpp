/*
 * Builds the list afresh: it collects the base folders, cards before the program folder, searches
 * the "tracks\" folder of each for track files, then marks the list done and notifies.
 */
#include "devices/position/TrackFileDiscovery.h"

#include <string>
#include <vector>

#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "platform/Files.h"

int TrackFileDiscovery::Discover() {
  Clear();
  std::vector<std::u16string> folders;
  FileEntryArray cards;
  ListStorageCardFolders(cards);
  for (int i = 0; i < cards.GetSize(); ++i) {
    const std::u16string card = WideText(cards[i].name);
    // "Card\" becomes "\Card\"; the closing backslash must already be there, as "tracks\" is
    // appended directly.
    folders.push_back(!card.empty() && card[0] == u'\\' ? card : u"\\" + card);
  }
  String program;
  program.AssignModuleFolder();
  folders.push_back(WideText(program));
  for (const std::u16string& folder : folders) {
    const std::u16string tracks = folder + u"tracks\\";
    ce::WIN32_FIND_DATA data{};
    const ce::HANDLE find = ce::FindFirstFile((tracks + u"*.trk").c_str(), &data);
    if (find == ce::INVALID_HANDLE_VALUE) continue;
    do {
      // In a do-while, continue goes to the condition, so the search still moves on.
      if ((data.dwFileAttributes & ce::FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      Add(PosEquipmentDescriptor(-1, String((tracks + data.cFileName).c_str()), String()));
    } while (ce::FindNextFile(find, &data));
    ce::FindClose(find);
  }
  SetDone();
  Notify();
  return 1;
}
