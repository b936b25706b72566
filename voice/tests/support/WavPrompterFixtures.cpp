/*
 * Turns a row list into the log lines expected from a recordings-only prompter, gathering one
 * announcement at a time so that its last entry can be marked.
 */
#include "support/WavPrompterFixtures.h"

#include <sstream>

#include "voice/prompters/RecordingPath.h"
#include "voice/prompters/WavPhraseRows.h"

namespace prompttest {

std::vector<std::string> ExpectedWavs(const WavPhraseRows& rows, const std::string& phrases) {
  std::vector<std::string> result;
  std::vector<std::string> announcement;
  // The mark goes to the last entry kept, not the last row named; an announcement with no entries
  // adds nothing.
  auto end = [&] {
    for (std::size_t i = 0; i < announcement.size(); ++i) {
      result.push_back(announcement[i] + (i + 1 == announcement.size() ? " (last)" : ""));
    }
    announcement.clear();
  };
  std::istringstream words(phrases);
  std::string word;
  while (words >> word) {
    if (word == "|") {
      end();
      continue;
    }
    const char* path = rows.GetWav(std::stoi(word));
    if (path == nullptr) {
      // A row without a path still gets an entry, so a wrong row id shows up in the comparison
      // instead of vanishing.
      announcement.push_back("wav (outside the table)");
    } else if (NamesARecording(path)) {
      announcement.push_back(std::string("wav ") + path);
    }
  }
  end();
  return result;
}

}  // namespace prompttest
