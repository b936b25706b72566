/*
 * Serves the American phrases by laying its own rows over a copy of the British table. The merge
 * runs once, on first use, and its result is a function-local static that all instances share and
 * both getters read. The British rows go in first with their trailing blanks removed, then each
 * own row replaces the text and, where it names one, the recording. Ids outside the table are
 * answered with null.
 */
#include "voice/prompters/USEnglishPhraseTable.h"

#include <string>

#include "voice/prompters/EnglishPhraseTable.h"

namespace {

// The id, not the position, picks the row to replace, so entries may stand in any order. It
// indexes the arrays unchecked and must stay below kRows.
struct Row {
  int id;
  const char* wav;  // null: the British row's file
  const char* text;
};

// The rows that differ from the British table, and the rows after it.
constexpr Row kOwnRows[] = {
    {0, nullptr, "50"},
    {1, nullptr, "100"},
    {2, nullptr, "150"},
    {3, nullptr, "200"},
    {4, nullptr, "300"},
    {5, nullptr, "400"},
    {6, nullptr, "500"},
    {7, nullptr, "600"},
    {8, nullptr, "700"},
    {9, nullptr, "1000"},
    {11, nullptr, "1500"},
    {10, nullptr, "if possible"},
    {29, nullptr, "do a U-turn"},
    {31, nullptr, "go straight ahead"},
    {35, nullptr, "change motorways"},
    {57, nullptr, "follow the road"},
    {44, nullptr, "take the 4th"},
    {52, nullptr, "take the twelfth"},
    {64, nullptr, "the destination can not be reached directly"},
    {65, nullptr, "you are leaving the loaded map"},
    {66, nullptr, "you will leave the loaded map"},
    {80, nullptr, "immediately"},
    {83, nullptr, "the destination is in the direction shown"},
    {84, nullptr, "route is being calculated"},
    {85, nullptr, "route has been calculated"},
    {86, nullptr, "selected destination not directly reachable"},
    {87, nullptr, "please confirm the destination"},
    {88, nullptr, "address ambiguous"},
    {89, "Audio\\OverSpeedLimit_US.wav", "please observe the speed limit"},
    {90, nullptr, "after the tunnel"},
    {91, nullptr, "inside the tunnel"},
    {96, "Audio\\", ""},
    {98, nullptr, "your route has been updated"},
    {99, nullptr, "there are traffic disruptions on your route"},
    {100, nullptr, "no alternative route can be calculated"},
    {101, "Audio\\", ""},
    {102, "Audio\\kilometer.wav", "kilometer"},
    {103, "Audio\\kilometers.wav", "kilometers"},
    {104, "Audio\\", ""},
    {105, "Audio\\", ""},
    {106, "Audio\\", ""},
    {107, "Audio\\", ""},
    {108, "Audio\\point03miles.wav", "point zero three miles"},
    {109, "Audio\\point06miles.wav", "point zero six miles"},
    {110, "Audio\\1mile.wav", "one mile"},
    {111, "Audio\\point1miles.wav", "point one miles"},
    {112, "Audio\\point2miles.wav", "point two miles"},
    {113, "Audio\\point3miles.wav", "point three miles"},
    {114, "Audio\\point4miles.wav", "point four miles"},
    {115, "Audio\\point5miles.wav", "point five miles"},
    {116, "Audio\\point6miles.wav", "point six miles"},
    {117, "Audio\\point7miles.wav", "point seven miles"},
    {118, "Audio\\point8miles.wav", "point eight miles"},
    {119, "Audio\\point9miles.wav", "point nine miles"},
};

struct Rows {
  // A row for which neither table names a recording keeps null.
  const char* wav[USEnglishPhraseTable::kRows] = {};
  std::string text[USEnglishPhraseTable::kRows];
};

// Built once from the British rows: the texts lose their trailing blank.
const Rows& TheRows() {
  static const Rows rows = [] {
    Rows made;
    const EnglishPhraseTable british;
    for (int id = 0; id < british.GetCount(); ++id) {
      // Only the pointer is kept and british is gone after the build, so the British file names
      // must outlive their table object. The text is copied instead.
      made.wav[id] = british.GetWav(id);
      std::string text = british.GetRowText(id);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      made.text[id] = text;
    }
    for (const Row& row : kOwnRows) {
      // Own texts come after the trimming and are stored as written, so they must not end in a
      // blank. Row 0 keeps the British file under the text 50, while row 89 replaces both.
      if (row.wav != nullptr) made.wav[row.id] = row.wav;
      made.text[row.id] = row.text;
    }
    return made;
  }();
  return rows;
}

}  // namespace

USEnglishPhraseTable::USEnglishPhraseTable() : PhraseTable("onto ", "towards ", kLanguageId) { TheRows(); }

const char* USEnglishPhraseTable::GetWav(int id) const { return id >= 0 && id < kRows ? TheRows().wav[id] : nullptr; }

const char* USEnglishPhraseTable::GetRowText(int id) const {
  // The pointer stays valid between calls because the shared strings do not change after the
  // build.
  return id >= 0 && id < kRows ? TheRows().text[id].c_str() : nullptr;
}
