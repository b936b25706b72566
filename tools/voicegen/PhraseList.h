// A language's phrase list (data/voice/<code>.tsv): per row of the prompter's table what its
// recording says. A line is "<row>\t<utterance>" (UTF-8) or "<row>\t<n> ms" for a pause of n
// milliseconds; "#" starts a comment line. Rows not listed say their speech text.
#pragma once

#include <map>
#include <string>

struct PhraseEntry {
  std::string utterance;  // UTF-8; empty for a pause
  int silenceMs = -1;     // the pause's length; -1 for an utterance
  int line = 0;           // where it was listed

  bool operator==(const PhraseEntry& other) const {
    return utterance == other.utterance && silenceMs == other.silenceMs;
  }
};

// Parses the list; false with the reason (and its line) for a malformed line or a row listed twice.
bool ParsePhraseList(const std::string& text, std::map<int, PhraseEntry>& rows, std::string& error);
