/*
 * Parses a phrase list in one pass, line by line, and stops at the first bad line with a message
 * that begins with its number. Blank and "#" lines are skipped but still counted, so the numbers
 * match the file. Rows read before the bad line stay in the caller's map.
 */
#include "tools/voicegen/PhraseList.h"

#include <cctype>
#include <sstream>

namespace {

// Both limits are checked after AllDigits, whose six digits at most keep std::stoi from
// overflowing or throwing.
constexpr int kMaxSilenceMs = 10000;
constexpr int kMaxRow = 100000;

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

bool ParsePhraseList(const std::string& text, std::map<int, PhraseEntry>& rows, std::string& error) {
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      error = where + "no tab between row and utterance";
      return false;
    }
    const std::string row = line.substr(0, tab);
    const std::string said = line.substr(tab + 1);
    if (!AllDigits(row) || std::stoi(row) >= kMaxRow) {
      error = where + "bad row \"" + row + "\"";
      return false;
    }
    PhraseEntry entry;
    entry.line = number;
    // Only digits followed by " ms" make a pause: "300 ms" splits at 3 into "300" and " ms", while
    // "in 5 ms" leaves "in 5" and stays an utterance.
    const std::size_t ms = said.size() >= 3 ? said.size() - 3 : std::string::npos;
    if (ms != std::string::npos && said.compare(ms, 3, " ms") == 0 && AllDigits(said.substr(0, ms))) {
      entry.silenceMs = std::stoi(said.substr(0, ms));
      if (entry.silenceMs < 1 || entry.silenceMs > kMaxSilenceMs) {
        error = where + "a pause of 1 to " + std::to_string(kMaxSilenceMs) + " ms";
        return false;
      }
    } else if (said.find_first_not_of(' ') == std::string::npos) {
      error = where + "empty utterance";
      return false;
    } else {
      entry.utterance = said;
    }
    // emplace keeps an existing entry, so a row already in the map on entry also counts as listed
    // twice.
    if (!rows.emplace(std::stoi(row), entry).second) {
      error = where + "row " + row + " listed twice";
      return false;
    }
  }
  return true;
}
