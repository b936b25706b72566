/*
 * Turns a phrase list into one sound file per recording name. GenerateVoice picks the language by
 * the list's file name, parses the list, and settles what each file says before it writes
 * anything. Then each file is either filled with zeros for a pause or spoken by SpeakUtterance and
 * cut by Trimmed, and is encoded, optionally packed, and written. The speech engine and the buffer
 * its callback fills are shared by the whole process, so SpeakUtterance holds a lock from the
 * engine's start to the last sample.
 */
#include "tools/voicegen/VoiceGenerator.h"

#include <espeak-ng/speak_lib.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/Text.h"
#include "platform/Utf8.h"
#include "tools/voicegen/PhraseList.h"
#include "tools/wavgen/WavWriter.h"
#include "voice/prompters/EnglishPhraseTable.h"
#include "voice/prompters/FrenchPhraseTable.h"
#include "voice/prompters/GermanPhraseTable.h"
#include "voice/prompters/USEnglishPhraseTable.h"
#include "voice/prompters/ItalianPhraseTable.h"
#include "voice/prompters/SpanishPhraseTable.h"
#include "voice/prompters/DutchPhraseTable.h"
#include "voice/prompters/CzechPhraseTable.h"
#include "voice/prompters/DanishPhraseTables.h"
#include "voice/prompters/PolishPhraseTable.h"
#include "voice/prompters/RussianPhraseTable.h"
#include "voice/prompters/TurkishPhraseTable.h"
#include "voice/prompters/FinnishPhraseTable.h"
#include "voice/prompters/GreekPhraseTable.h"
#include "voice/prompters/PortuguesePhraseTable.h"
#include "voice/prompters/WavPhraseRows.h"

namespace {

// The rows of a prompter that speaks only from recordings, seen as a phrase table without speech
// texts.
class RecordingRowsTable : public PhraseTable {
 public:
  // Only a reference to the rows is kept, so they must outlive the table.
  explicit RecordingRowsTable(const WavPhraseRows& rows) : PhraseTable("", "", 0), rows_(rows) {}
  const char* GetWav(int id) const override { return rows_.GetWav(id); }
  // An empty text marks a valid row without speech text, null an id out of range.
  const char* GetRowText(int id) const override { return id >= 0 && id < rows_.GetCount() ? "" : nullptr; }
  int GetCount() const override { return rows_.GetCount(); }

 private:
  const WavPhraseRows& rows_;
};

std::unique_ptr<PhraseTable> RecordingRows(const WavPhraseRows& rows) {
  return std::make_unique<RecordingRowsTable>(rows);
}

// The code names the folder and the phrase list and can differ from the espeak-ng voice: "gb" is
// spoken by "en", "cz" by "cs". Entries that end without true keep recordingsOnly false and so
// fall back to their speech texts. The lambdas capture nothing, which lets them convert to the
// plain function pointer makeTable.
const VoiceLanguage kLanguages[] = {
    {"de", 1252, "de", []() -> std::unique_ptr<PhraseTable> { return std::make_unique<GermanPhraseTable>(); }},
    {"gb", 1252, "en", []() -> std::unique_ptr<PhraseTable> { return std::make_unique<EnglishPhraseTable>(); }},
    {"fr", 1252, "fr", []() -> std::unique_ptr<PhraseTable> { return std::make_unique<FrenchPhraseTable>(); }},
    {"us", 1252, "en-us", []() -> std::unique_ptr<PhraseTable> { return std::make_unique<USEnglishPhraseTable>(); }},
    {"it", 1252, "it", []() -> std::unique_ptr<PhraseTable> { return std::make_unique<ItalianPhraseTable>(); }},
    {"es", 1252, "es", []() -> std::unique_ptr<PhraseTable> { return std::make_unique<SpanishPhraseTable>(); }},
    {"nl", 1252, "nl", []() -> std::unique_ptr<PhraseTable> { return std::make_unique<DutchPhraseTable>(); }},
    {"cz", CzechPhraseTable::kCodePage, "cs", []() { return RecordingRows(CzechPhraseTable::Rows()); }, true},
    {"dk", DanishPhraseTables::kCodePage, "da", []() { return RecordingRows(DanishPhraseTables::Danish()); }, true},
    {"se", DanishPhraseTables::kCodePage, "sv", []() { return RecordingRows(DanishPhraseTables::Swedish()); }, true},
    {"no", DanishPhraseTables::kCodePage, "nb", []() { return RecordingRows(DanishPhraseTables::Norwegian()); }, true},
    {"pl", PolishPhraseTable::kCodePage, "pl", []() { return RecordingRows(PolishPhraseTable::Rows()); }, true},
    {"ru", RussianPhraseTable::kCodePage, "ru", []() { return RecordingRows(RussianPhraseTable::Rows()); }, true},
    {"tr", TurkishPhraseTable::kCodePage, "tr", []() { return RecordingRows(TurkishPhraseTable::Rows()); }, true},
    {"fi", FinnishPhraseTable::kCodePage, "fi", []() { return RecordingRows(FinnishPhraseTable::Rows()); }, true},
    {"gr", GreekPhraseTable::kCodePage, "el", []() { return RecordingRows(GreekPhraseTable::Rows()); }, true},
    {"pt", PortuguesePhraseTable::kCodePage, "pt", []() { return RecordingRows(PortuguesePhraseTable::Rows()); }, true},
};

// Samples below this level at the ends are the engine's silence; a little of it is kept so that
// joined phrases do not clip.
constexpr int kSilenceLevel = 200;
// 22050 / 50 = 441 samples at each end.
constexpr std::size_t kKeptSilence = kVoiceSampleRate / 50;  // 20 ms

// Guards the engine and both variables below. collecting points at a local vector of the running
// SpeakUtterance and is null between calls.
std::mutex engineLock;
bool engineReady = false;
std::vector<std::int16_t>* collecting = nullptr;

// The engine delivers an utterance in several chunks, so each is appended. It signals the end with
// null samples, which are skipped. Returning 0 lets synthesis go on; 1 would abort it.
int OnAudio(short* samples, int count, espeak_EVENT*) {
  if (samples != nullptr && count > 0 && collecting != nullptr) collecting->insert(collecting->end(), samples, samples + count);
  return 0;
}

// One UTF-16 unit per input byte is room enough for an ANSI code page; the string is then cut to
// the units really written. A failed conversion gives an empty string, just as empty text does.
std::string Utf8FromCodePage(const char* text, unsigned codePage) {
  const int length = static_cast<int>(std::strlen(text));
  if (length == 0) return {};
  std::u16string wide(static_cast<std::size_t>(length), u'\0');
  const int n = ce::MultiByteToWideChar(codePage, 0, text, length, reinterpret_cast<ce::WCHAR*>(wide.data()), length);
  if (n <= 0) return {};
  wide.resize(static_cast<std::size_t>(n));
  return ce::ToUtf8(wide);
}

// Finds the first and last samples that reach the level, then moves both cuts outwards by the kept
// silence, within the recording. With the first loud sample at 1000 the result starts at 559; with
// it at 300, at 0.
std::vector<std::int16_t> Trimmed(const std::vector<std::int16_t>& samples) {
  std::size_t first = 0;
  std::size_t last = samples.size();
  while (first < last && std::abs(samples[first]) < kSilenceLevel) ++first;
  while (last > first && std::abs(samples[last - 1]) < kSilenceLevel) --last;
  // Must come before the silence is added back: an all-quiet recording would otherwise return a
  // stretch of silence instead of the empty result that GenerateVoice reports as an error.
  if (first == last) return {};
  first = first > kKeptSilence ? first - kKeptSilence : 0;
  last = std::min(samples.size(), last + kKeptSilence);
  return {samples.begin() + static_cast<std::ptrdiff_t>(first), samples.begin() + static_cast<std::ptrdiff_t>(last)};
}

// The length prefix is little-endian whatever the host: 300 bytes give 2C 01 00 00. size goes into
// compress2 as the room available and comes back as the bytes used, hence the second resize. Empty
// means failure.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& plain) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::vector<std::uint8_t> packed(4 + size);
  const auto length = static_cast<std::uint32_t>(plain.size());
  for (int i = 0; i < 4; ++i) packed[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
  if (compress2(packed.data() + 4, &size, plain.data(), static_cast<uLong>(plain.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return {};
  }
  packed.resize(4 + size);
  return packed;
}

// Succeeds for an empty file too: the insertion then only sets a fail flag on the string stream,
// and the text is empty.
bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

}  // namespace

// The pointer refers to the static table, so it stays valid and must not be freed.
const VoiceLanguage* FindVoiceLanguage(const std::string& code) {
  for (const VoiceLanguage& language : kLanguages) {
    if (code == language.code) return &language;
  }
  return nullptr;
}

// The check for a missing name looks at the part after the last backslash, but the whole path is
// converted, so its folders stay in the result. Replacing single bytes after the conversion is
// sound because every byte of a multi-byte UTF-8 character is above 0x7F.
std::string HostFileName(const char* wavPath, unsigned codePage) {
  if (wavPath == nullptr) return {};
  const char* name = std::strrchr(wavPath, '\\');
  name = name != nullptr ? name + 1 : wavPath;
  if (*name == '\0' || std::strcmp(name, ".wav") == 0) return {};
  std::string host = Utf8FromCodePage(wavPath, codePage);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

std::vector<std::int16_t> SpeakUtterance(const std::string& espeakVoice, const std::string& utf8) {
  std::lock_guard<std::mutex> guard(engineLock);
  if (!engineReady) {
    // espeak_Initialize returns its sample rate, or an error value that cannot match. Another rate
    // is refused as well, since the files are written as kVoiceSampleRate. engineReady stays false
    // on failure, so the next call tries again.
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) != static_cast<int>(kVoiceSampleRate)) return {};
    espeak_SetSynthCallback(&OnAudio);
    engineReady = true;
  }
  if (espeak_SetVoiceByName(espeakVoice.c_str()) != EE_OK) return {};
  std::vector<std::int16_t> samples;
  collecting = &samples;
  const espeak_ERROR result =
      espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  // Waits for the engine to finish before collecting is cleared and the local vector goes away.
  // The size passed above counts the terminating zero.
  espeak_Synchronize();
  collecting = nullptr;
  if (result != EE_OK) return {};
  return samples;
}

// Returns at the first error with ok still false. Errors in the list or table come before any
// output; one during speaking or writing leaves the earlier files on disk, named in result.files.
VoiceGeneratorResult GenerateVoice(const std::string& phraseListPath, const std::string& outFolder,
                                   const VoiceGeneratorOptions& options) {
  VoiceGeneratorResult result;
  const std::string code = std::filesystem::path(phraseListPath).stem().string();
  const VoiceLanguage* language = FindVoiceLanguage(code);
  if (language == nullptr) {
    result.error = "no prompter for the language \"" + code + "\"";
    return result;
  }
  std::string text;
  std::map<int, PhraseEntry> listed;
  if (!ReadText(phraseListPath, text)) {
    result.error = "cannot read " + phraseListPath;
    return result;
  }
  if (!ParsePhraseList(text, listed, result.error)) {
    result.error = phraseListPath + ": " + result.error;
    return result;
  }
  const std::unique_ptr<PhraseTable> table = language->makeTable();
  // The count is tested first so that GetWav is not asked for a row beyond the table. Listing a
  // row that names no file is an error, not a line to ignore.
  for (const auto& [row, entry] : listed) {
    if (row >= table->GetCount() || HostFileName(table->GetWav(row), language->codePage).empty()) {
      result.error = phraseListPath + ": line " + std::to_string(entry.line) + ": row " + std::to_string(row) +
                     " has no recording";
      return result;
    }
  }

  // The utterance of every file: that of its listed rows, which must agree, else the speech text
  // of the first row that names it.
  std::vector<std::string> order;
  std::map<std::string, std::pair<int, PhraseEntry>> files;  // the row that decided, and what it says
  // Listed rows are settled in a pass of their own, so that they win over the speech text of an
  // earlier row. Rows 14 and 18 of the German table share Audio/in_1.wav: if only 18 is listed,
  // its utterance is used although 14 comes first. A row number of -1 means that nothing has
  // decided yet.
  for (int row = 0; row < table->GetCount(); ++row) {
    const std::string name = HostFileName(table->GetWav(row), language->codePage);
    if (name.empty()) continue;
    const auto it = listed.find(row);
    auto known = files.find(name);
    if (known == files.end()) {
      order.push_back(name);
      known = files.emplace(name, std::make_pair(-1, PhraseEntry{})).first;
    }
    if (it == listed.end()) continue;
    // The comparison leaves out the line number, so two rows may list the same utterance on
    // different lines.
    if (known->second.first >= 0 && !(known->second.second == it->second)) {
      result.error = "rows " + std::to_string(known->second.first) + " and " + std::to_string(row) + " share " + name +
                     " but not their utterance";
      return result;
    }
    known->second = {row, it->second};
  }
  // Fills the files still at -1 from the first row with that name; later rows then find it
  // decided. Blank speech text is an error here, which is why a pause row of such a table has to
  // be listed.
  for (int row = 0; row < table->GetCount(); ++row) {
    const std::string name = HostFileName(table->GetWav(row), language->codePage);
    if (name.empty() || files[name].first >= 0) continue;
    if (language->recordingsOnly) continue;
    PhraseEntry entry;
    entry.utterance = Utf8FromCodePage(table->GetRowText(row), language->codePage);
    if (entry.utterance.find_first_not_of(' ') == std::string::npos) {
      result.error = "row " + std::to_string(row) + " (" + name + ") has no speech text and is not listed";
      return result;
    }
    files[name] = {row, entry};
  }

  const std::filesystem::path folder = std::filesystem::path(outFolder) / code;
  for (const std::string& name : order) {
    if (files[name].first < 0) continue;  // no listed row of a recordings-only table names it
    const PhraseEntry& entry = files[name].second;
    std::vector<std::int16_t> samples;
    if (entry.silenceMs > 0) {
      // 300 ms give 300 * 22050 / 1000 = 6615 zero samples. Multiplying first keeps the division
      // from losing the fraction. Pauses bypass Trimmed, which would empty them.
      samples.assign(static_cast<std::size_t>(entry.silenceMs) * kVoiceSampleRate / 1000, 0);
    } else {
      samples = Trimmed(SpeakUtterance(language->espeakVoice, entry.utterance));
      if (samples.empty()) {
        result.error = "espeak-ng said nothing for \"" + entry.utterance + "\" (" + name + ")";
        return result;
      }
    }
    std::vector<std::uint8_t> bytes = EncodeWav16(kVoiceSampleRate, samples);
    if (options.compressed) bytes = Compress(bytes);
    const std::filesystem::path path = folder / name;
    std::error_code failed;
    // The name may contain folders such as "Audio/", so the file's parent is created, not just the
    // language folder. The error_code form does not throw.
    std::filesystem::create_directories(path.parent_path(), failed);
    // Empty bytes are how a failed Compress arrives here.
    if (bytes.empty() || !WriteWavFile(path.string(), bytes)) {
      result.error = "cannot write " + path.string();
      return result;
    }
    result.files.push_back(path.string());
  }
  result.ok = true;
  return result;
}
