// Makes a language's phrase recordings with espeak-ng: for every row of the prompter's table that
// names a file, the utterance of the phrase list (or the row's speech text) is spoken, trimmed of
// the engine's silence at both ends and written under <out>/<code>/ by the name the player asks
// for. Rows that share a file share one utterance. For a prompter that speaks only from
// recordings, only the files of listed rows are written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PhraseTable;

struct VoiceLanguage {
  const char* code;         // folder and phrase list name ("de")
  unsigned codePage;        // the ANSI code page of its texts and file names
  const char* espeakVoice;  // the espeak-ng voice that speaks it
  std::unique_ptr<PhraseTable> (*makeTable)();
  // The prompter speaks only from recordings: its table has no speech texts, and only the rows
  // the phrase list names get a file (rows that no rule plays need none).
  bool recordingsOnly = false;
};

// The languages whose prompters are built; null for another code.
const VoiceLanguage* FindVoiceLanguage(const std::string& code);

// The host name of a table's WAV path ("Audio\x.wav" in the code page) below the language
// folder: UTF-8, "/" between folders. Empty for paths that name no file ("Audio\", "Audio\.wav").
std::string HostFileName(const char* wavPath, unsigned codePage);

struct VoiceGeneratorOptions {
  bool compressed = false;  // the unpacked length, then the zlib stream of the plain file
};

struct VoiceGeneratorResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> files;  // host paths written, in row order
};

// The phrase list's language is its file name without ".tsv".
VoiceGeneratorResult GenerateVoice(const std::string& phraseListPath, const std::string& outFolder,
                                   const VoiceGeneratorOptions& options);

// The samples of an utterance (UTF-8) in the voice at 22050 Hz, 16-bit mono; empty when espeak-ng
// cannot speak. One process-wide engine serves every call; it shapes an utterance after the ones
// before it, so a run gives the same files as another only as the first run of its process.
std::vector<std::int16_t> SpeakUtterance(const std::string& espeakVoice, const std::string& utf8);
constexpr std::uint32_t kVoiceSampleRate = 22050;
