// The phrase generator: its phrase lists, the names of its files as the player asks for them, and
// the recordings read back through the program's file layer and WAV loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "app/frame/VoicePrompterChoice.h"
#include "app/frame/VoicePrompterMakers.h"
#include "foundation/File.h"
#include "foundation/SoundService.h"
#include "foundation/String.h"
#include "guidance/GuidanceNotice.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Text.h"
#include "tools/voicegen/PhraseList.h"
#include "tools/voicegen/VoiceGenerator.h"
#include "voice/prompters/CzechVoicePrompter.h"
#include "voice/prompters/FinnishVoicePrompter.h"
#include "voice/prompters/GreekVoicePrompter.h"
#include "voice/prompters/PortugueseVoicePrompter.h"
#include "voice/prompters/DanishVoicePrompter.h"
#include "voice/prompters/GermanPhraseTable.h"
#include "voice/prompters/PhraseTable.h"
#include "voice/prompters/PolishVoicePrompter.h"
#include "voice/prompters/RussianVoicePrompter.h"
#include "voice/prompters/TurkishVoicePrompter.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/WavLoader.h"

namespace {

const std::string kGermanList = std::string(VELOMAR_PHRASE_LIST_DIR) + "/de.tsv";

TEST(PhraseListTest, LinesErrorsAndPauses) {
  std::map<int, PhraseEntry> rows;
  std::string error;
  ASSERT_TRUE(ParsePhraseList("# comment\n\n61\t300 ms\r\n65\tDem Stra\xc3\x9f" "enverlauf\n7\tin 5 ms Abstand\n", rows, error))
      << error;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[61].silenceMs, 300);
  EXPECT_EQ(rows[65].utterance, "Dem Stra\xc3\x9f" "enverlauf");
  EXPECT_EQ(rows[7].silenceMs, -1) << "only a whole \"<n> ms\" is a pause";

  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"12 zwoelf\n", "line 1: no tab"},
      {"x\tzwoelf\n", "line 1: bad row"},
      {"-3\tminus\n", "line 1: bad row"},
      {"99999999\tviel\n", "line 1: bad row"},
      {"# c\n12\t   \n", "line 2: empty utterance"},
      {"61\t0 ms\n", "line 1: a pause"},
      {"61\t20000 ms\n", "line 1: a pause"},
      {"12\teins\n12\tzwei\n", "line 2: row 12 listed twice"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.text);
    std::map<int, PhraseEntry> parsed;
    std::string why;
    EXPECT_FALSE(ParsePhraseList(b.text, parsed, why));
    EXPECT_EQ(why.rfind(b.error, 0), 0u) << why;
  }
}

// The player converts the table's 8-bit path with the language's ANSI code page; the file must be
// named as that conversion gives.
TEST(VoiceGeneratorTest, FileNamesFollowTheCodePage) {
  EXPECT_EQ(HostFileName("Audio\\50m.wav", 1252), "Audio/50m.wav");
  EXPECT_EQ(HostFileName("Audio\\routest\xf6rungen.wav", 1252), "Audio/routest\xc3\xb6rungen.wav");
  EXPECT_NE(HostFileName("Audio\\routest\xf6rungen.wav", 1251), "Audio/routest\xc3\xb6rungen.wav");
  EXPECT_EQ(HostFileName("Audio\\", 1252), "");
  EXPECT_EQ(HostFileName("Audio\\.wav", 1252), "");
  EXPECT_EQ(HostFileName(nullptr, 1252), "");
}

std::string WriteList(const std::filesystem::path& folder, const std::string& name, const std::string& text) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  std::ofstream(path) << text;
  return path.string();
}

TEST(VoiceGeneratorTest, RefusesListsItCannotSpeak) {
  ce::TestDeviceRoot root;
  const std::filesystem::path lists = std::filesystem::path(root.HostFolder()) / "lists";
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"xx.tsv", "", "no prompter for the language \"xx\""},
      {"de.tsv", "19\tleer\n", "row 19 has no recording"},
      {"de.tsv", "14\tIn\n18\tBei\n", "rows 14 and 18 share Audio/in_1.wav but not their utterance"},
      {"de.tsv", "12 meter\n", "line 1: no tab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const VoiceGeneratorResult result =
        GenerateVoice(WriteList(lists, c.name, c.text), root.HostFolder() + "/out", VoiceGeneratorOptions{});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
  }
  // The silence row has no speech text: a list without its pause cannot be spoken.
  const VoiceGeneratorResult silent =
      GenerateVoice(WriteList(lists, "de.tsv", "# nothing\n"), root.HostFolder() + "/out", VoiceGeneratorOptions{});
  EXPECT_FALSE(silent.ok);
  EXPECT_NE(silent.error.find("row 61 (Audio/silence.wav) has no speech text"), std::string::npos) << silent.error;
}

std::vector<std::uint8_t> ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A row's recording as the player reads it: the table's 8-bit path below the language folder,
// opened through the device's file layer, decoded by the WAV loader.
std::unique_ptr<SoundBuffer> LoadRow(const char* languageFolder, const char* wav) {
  const String path(kEncodingNarrow, (std::string(languageFolder) + wav).c_str());
  File file(path, 0x80000000u, 0, 3);
  if (file.Open() != 0) return nullptr;
  std::uint32_t low = 0, high = 0, count = 0;
  if (file.GetSize(low, high) != 0 || high != 0) return nullptr;
  std::vector<std::uint8_t> bytes(low);
  if (low > 0) file.Read(bytes.data(), low, count);
  file.Close();
  return WavLoader().Decode(bytes, false);
}

double Rms(const SoundBuffer& buffer) {
  const auto* samples = reinterpret_cast<const std::int16_t*>(buffer.GetData());
  const std::size_t n = buffer.GetLength() / 2;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

// Every German row that names a file plays from the generated folder, and every one but the pause
// sounds; two runs write the same bytes, and the compressed files hold the same sound.
TEST(VoiceGeneratorTest, EveryGermanRowPlaysFromTheOutputFolder) {
  ce::TestDeviceRoot root;
  const std::string plain = root.HostFolder() + "/res";
  const std::string again = root.HostFolder() + "/again";
  const std::string packed = root.HostFolder() + "/packed";
  // Each run is the program's, in a process of its own.
  const std::pair<const char*, std::string> runs[] = {{"", plain}, {"--compressed ", packed}, {"", again}};
  for (const auto& [option, folder] : runs) {
    const std::string command = std::string("\"") + VELOMAR_VOICEGEN_EXE + "\" " + option + "\"" + folder + "\" \"" +
                                kGermanList + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  GermanPhraseTable table;
  std::set<std::string> named;
  int sounding = 0;
  for (int row = 0; row < table.GetCount(); ++row) {
    SCOPED_TRACE("row " + std::to_string(row) + " " + table.GetWav(row));
    const std::string name = HostFileName(table.GetWav(row), 1252);
    if (name.empty()) continue;
    named.insert(name);
    const std::unique_ptr<SoundBuffer> sound = LoadRow("\\res\\de\\", table.GetWav(row));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSamplesPerSec(), kVoiceSampleRate);
    EXPECT_EQ(sound->GetBitsPerSample(), 16);
    const std::unique_ptr<SoundBuffer> unpacked = LoadRow("\\packed\\de\\", table.GetWav(row));
    ASSERT_NE(unpacked, nullptr);
    ASSERT_EQ(unpacked->GetLength(), sound->GetLength());
    EXPECT_EQ(std::memcmp(unpacked->GetData(), sound->GetData(), sound->GetLength()), 0);
    if (row == 61) {
      EXPECT_EQ(Rms(*sound), 0) << "the pause";
      EXPECT_EQ(sound->GetLength(), 2u * kVoiceSampleRate * 300 / 1000);
      continue;
    }
    EXPECT_GT(Rms(*sound), 500) << "silent";
    EXPECT_GT(sound->GetLength(), 2u * kVoiceSampleRate / 10) << "shorter than 100 ms";
    ++sounding;
  }
  EXPECT_GT(sounding, 180);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(plain + "/de")) {
    if (!entry.is_regular_file()) continue;
    ++files;
    SCOPED_TRACE(entry.path().string());
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), plain);
    EXPECT_EQ(ReadHost(entry.path().string()), ReadHost((std::filesystem::path(again) / relative).string()));
  }
  EXPECT_EQ(files, named.size()) << "a file per named recording, none for the unused rows";
}

// Every English, French, Italian, Spanish and Dutch row that names a file sounds from its
// language's folder (but the pauses), and no file is written for the unused rows. The Dutch files
// whose names carry a "?" open like any other.
TEST(VoiceGeneratorTest, EveryOtherLanguagesRowPlaysFromTheOutputFolder) {
  ce::TestDeviceRoot root;
  const std::string out = root.HostFolder() + "/res";
  for (const char* code : {"gb", "us", "fr", "it", "es", "nl"}) {
    SCOPED_TRACE(code);
    const std::string list = std::string(VELOMAR_PHRASE_LIST_DIR) + "/" + code + ".tsv";
    const std::string command =
        std::string("\"") + VELOMAR_VOICEGEN_EXE + "\" \"" + out + "\" \"" + list + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::unique_ptr<PhraseTable> table = FindVoiceLanguage(code)->makeTable();
    std::set<std::string> named;
    for (int row = 0; row < table->GetCount(); ++row) {
      const std::string name = HostFileName(table->GetWav(row), 1252);
      if (name.empty()) continue;
      SCOPED_TRACE("row " + std::to_string(row) + " " + table->GetWav(row));
      named.insert(name);
      const std::unique_ptr<SoundBuffer> sound = LoadRow((std::string("\\res\\") + code + "\\").c_str(), table->GetWav(row));
      ASSERT_NE(sound, nullptr);
      if (std::string(table->GetWav(row)) == "Audio\\silence.wav") {
        EXPECT_EQ(Rms(*sound), 0) << "the pause";
        continue;
      }
      EXPECT_GT(Rms(*sound), 500) << "silent";
      EXPECT_GT(sound->GetLength(), 2u * kVoiceSampleRate / 10) << "shorter than 100 ms";
    }
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out + "/" + code)) {
      if (entry.is_regular_file()) ++files;
    }
    EXPECT_EQ(files, named.size());
  }
}

}  // namespace

// Records the names a prompter hands the sound manager.
class CollectingSound : public SoundService {
 public:
  int PlayWave(const char* fileName, std::int32_t, bool) override {
    if (fileName != nullptr) {
      played.insert(fileName);
      order.emplace_back(fileName);
    }
    return 1;
  }
  int Speak(const char*, std::int32_t, bool) override { return 0; }
  void SetPlaybackListener(PlaybackListener*) override {}
  void Disable() override {}
  void Enable() override {}
  void SetAudioDirectory(const char*) override {}
  bool IsTtsAvailable() override { return false; }
  void GetTtsVoices(TtsVoiceArray&) override {}
  bool SelectTtsVoice(const TtsVoice&) override { return false; }
  bool LoadTtsLingware(const String&) override { return false; }

  std::set<std::string> played;
  std::vector<std::string> order;
};

// Every path the prompter can play: each notice type, kind and sub-code on and off the motorway
// with every combination of the motorway flags, and follow-ups of every type, kind and sub-code
// after turns with and without a distance, a roundabout and a motorway notice.
std::set<std::string> EverythingPlayed(VoicePrompter& prompter, CollectingSound& sound) {
  GuidanceNotice notice;
  for (int type = 0; type <= 18; ++type) {
    for (int kind = 0; kind <= 35; ++kind) {
      for (int subCode = -1; subCode <= 60; ++subCode) {
        // The motorway flags count only before a motorway (road kind 0).
        for (int flags = 0; flags < 9; ++flags) {
          const std::int8_t roadKind = flags < 8 ? 0 : 3;
          notice.SetKind(static_cast<std::uint8_t>(kind));
          notice.SetSubCode(subCode);
          notice.SetType(static_cast<std::int16_t>(type));
          notice.SetSideInfo(flags & 1, (flags >> 1) & 1, (flags >> 2) & 1);
          prompter.Generate(&notice, roadKind, static_cast<std::int16_t>(type), 500);
        }
      }
    }
  }
  const struct {
    int kind, subCode, type, roadKind;
  } mains[] = {{2, 3, 1, 3}, {2, 1, 1, 3}, {5, 1, 1, 3}, {12, 1, 2, 3}, {0, 1, 1, 0}};
  GuidanceNotice followUp;
  for (const auto& main : mains) {
    notice.SetKind(static_cast<std::uint8_t>(main.kind));
    notice.SetSubCode(main.subCode);
    notice.SetType(static_cast<std::int16_t>(main.type));
    notice.SetSideInfo(main.roadKind == 0, 0, 0);
    notice.SetLinkedNotice(&followUp);
    for (int type = 0; type <= 5; ++type) {
      for (int kind = 0; kind <= 35; ++kind) {
        for (int subCode = -1; subCode <= 60; ++subCode) {
          followUp.SetKind(static_cast<std::uint8_t>(kind));
          followUp.SetSubCode(subCode);
          followUp.SetType(static_cast<std::int16_t>(type));
          prompter.Generate(&notice, static_cast<std::int8_t>(main.roadKind), static_cast<std::int16_t>(main.type), 500);
        }
      }
    }
    notice.SetLinkedNotice(nullptr);
  }
  return sound.played;
}

// The recordings-only languages: every recording a prompter can ask for sounds from the generated
// folder (but the pauses), every name it asks for is a sound file's (the Swedish and Norwegian 1500
// metres and the Finnish "route is being calculated" once named files without extension, which the
// loader refuses), and every file written is one it asks for.
TEST(VoiceGeneratorTest, EveryRecordingTheWavOnlyPromptersPlaySounds) {
  ce::TestDeviceRoot root;
  const std::string out = root.HostFolder() + "/res";
  const struct {
    const char* code;
    const char* prompter;
  } languages[] = {
      {"cz", "CzechVoicePrompter"},      {"dk", "DanishVoicePrompter"},  {"se", "SwedishVoicePrompter"},
      {"no", "NorwegianVoicePrompter"},  {"pl", "PolishVoicePrompter"},  {"ru", "RussianVoicePrompter"},
      {"tr", "TurkishVoicePrompter"},    {"fi", "FinnishVoicePrompter"}, {"gr", "GreekVoicePrompter"},
      {"pt", "PortugueseVoicePrompter"},
  };
  VoicePrompterMakers makers;
  makers.Add("CzechVoicePrompter", CzechVoicePrompter::Maker());
  makers.Add("DanishVoicePrompter", DanishVoicePrompter::Maker());
  makers.Add("PolishVoicePrompter", PolishVoicePrompter::Maker());
  makers.Add("RussianVoicePrompter", RussianVoicePrompter::Maker());
  makers.Add("TurkishVoicePrompter", TurkishVoicePrompter::Maker());
  const struct RestoreCodePage {
    ce::UINT codePage = ce::GetACP();
    ~RestoreCodePage() { ce::SetACP(codePage); }
  } restore;
  makers.Add("FinnishVoicePrompter", FinnishVoicePrompter::Maker());
  makers.Add("GreekVoicePrompter", GreekVoicePrompter::Maker());
  makers.Add("PortugueseVoicePrompter", PortugueseVoicePrompter::Maker());
  for (const auto& language : languages) {
    SCOPED_TRACE(language.code);
    const std::string list = std::string(VELOMAR_PHRASE_LIST_DIR) + "/" + language.code + ".tsv";
    const std::string command = std::string("\"") + VELOMAR_VOICEGEN_EXE + "\" \"" + out + "\" \"" + list + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string text;
    {
      std::ifstream in(list);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::map<int, PhraseEntry> listed;
    std::string error;
    ASSERT_TRUE(ParsePhraseList(text, listed, error)) << error;
    const VoiceLanguage* voice = FindVoiceLanguage(language.code);
    ASSERT_NE(voice, nullptr);
    // The player reads the names in the device's code page, that of the language.
    ASSERT_TRUE(ce::SetACP(voice->codePage));
    const std::unique_ptr<PhraseTable> table = voice->makeTable();
    std::set<std::string> pauses;
    for (const auto& [row, entry] : listed) {
      if (entry.silenceMs > 0) pauses.insert(table->GetWav(row));
    }

    CollectingSound sound;
    std::unique_ptr<VoicePrompter> prompter(
        VoicePrompterChoice::ForSkinText(language.prompter).Create(makers, &sound, nullptr));
    ASSERT_NE(prompter, nullptr);
    std::set<std::string> playedNames;
    std::set<std::string> refused;
    for (const std::string& path : EverythingPlayed(*prompter, sound)) {
      const std::string name = HostFileName(path.c_str(), voice->codePage);
      if (name.empty()) continue;
      if (name.size() < 4 || name.compare(name.size() - 4, 4, ".wav") != 0) {
        refused.insert(name);
        continue;
      }
      SCOPED_TRACE(path);
      playedNames.insert(name);
      const std::unique_ptr<SoundBuffer> recording =
          LoadRow((std::string("\\res\\") + language.code + "\\").c_str(), path.c_str());
      ASSERT_NE(recording, nullptr) << "no recording";
      if (pauses.count(path) != 0) {
        EXPECT_EQ(Rms(*recording), 0) << "a pause";
        continue;
      }
      EXPECT_GT(Rms(*recording), 500) << "silent";
      EXPECT_GT(recording->GetLength(), 2u * kVoiceSampleRate / 10) << "shorter than 100 ms";
    }
    EXPECT_EQ(refused, std::set<std::string>{}) << "names the loader refuses";
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out + "/" + language.code)) {
      if (entry.is_regular_file()) written.insert(std::filesystem::relative(entry.path(), out + "/" + language.code).string());
    }
    std::vector<std::string> unplayed;
    std::set_difference(written.begin(), written.end(), playedNames.begin(), playedNames.end(),
                        std::back_inserter(unplayed));
    EXPECT_EQ(unplayed, std::vector<std::string>{}) << "files for rows that no rule plays";
    EXPECT_EQ(written.size(), playedNames.size()) << "a file for every recording played";
  }
}

// What the recordings-only prompters say, in the words of their phrase lists: a notice's
// recordings in order, each turned back into what its row's line says (UTF-8).
TEST(VoiceGeneratorTest, RecordedSentencesSayWhatTheLanguageSays) {
  const struct {
    const char* code;
    const char* prompter;
    int kind;
    int subCode;
    int type;
    const char* said;
  } cases[] = {
      // "follow" is said once, after the distance
      {"tr", "TurkishVoicePrompter", 32, 14, 1, "yolu bir kilometre takip ediniz"},
      {"fi", "FinnishVoicePrompter", 32, 14, 1, "seuraa tiet\xc3\xa4 yhden kilometrin"},
      {"fi", "FinnishVoicePrompter", 0, 0, 8, "reitti\xc3\xa4 lasketaan"},
      // the distance at the end of a sentence, and no row without a recording in between
      {"se", "SwedishVoicePrompter", 2, 20, 1, "sv\xc3\xa4ng av \xc3\xa5t h\xc3\xb6ger efter 1500 meter."},
      {"no", "NorwegianVoicePrompter", 2, 20, 1, "sving til h\xc3\xb8yre etter 1500 meter."},
      {"dk", "DanishVoicePrompter", 2, 3, 1, "drej til h\xc3\xb8jre efter 50 meter"},
      // "на протяжении" takes the genitive: one kilometre in the singular, two and more in the plural
      {"ru", "RussianVoicePrompter", 32, 14, 1, "следуйте направлению дороги на протяжении одного километра"},
      {"ru", "RussianVoicePrompter", 32, 25, 1, "следуйте направлению дороги на протяжении двух километров"},
      {"ru", "RussianVoicePrompter", 32, 28, 1, "следуйте направлению дороги на протяжении четырёх километров"},
      {"ru", "RussianVoicePrompter", 32, 29, 1, "следуйте направлению дороги на протяжении пяти километров"},
  };
  VoicePrompterMakers makers;
  makers.Add("DanishVoicePrompter", DanishVoicePrompter::Maker());
  makers.Add("TurkishVoicePrompter", TurkishVoicePrompter::Maker());
  makers.Add("FinnishVoicePrompter", FinnishVoicePrompter::Maker());
  makers.Add("PortugueseVoicePrompter", PortugueseVoicePrompter::Maker());
  makers.Add("RussianVoicePrompter", RussianVoicePrompter::Maker());
  const struct RestoreCodePage {
    ce::UINT codePage = ce::GetACP();
    ~RestoreCodePage() { ce::SetACP(codePage); }
  } restore;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " kind " + std::to_string(c.kind) + " sub-code " + std::to_string(c.subCode) +
                 " type " + std::to_string(c.type));
    std::ifstream in(std::string(VELOMAR_PHRASE_LIST_DIR) + "/" + c.code + ".tsv");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<int, PhraseEntry> listed;
    std::string error;
    ASSERT_TRUE(ParsePhraseList(text, listed, error)) << error;
    const VoiceLanguage* voice = FindVoiceLanguage(c.code);
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(ce::SetACP(voice->codePage));
    const std::unique_ptr<PhraseTable> table = voice->makeTable();
    CollectingSound sound;
    std::unique_ptr<VoicePrompter> prompter(VoicePrompterChoice::ForSkinText(c.prompter).Create(makers, &sound, nullptr));
    ASSERT_NE(prompter, nullptr);
    GuidanceNotice notice;
    notice.SetKind(static_cast<std::uint8_t>(c.kind));
    notice.SetSubCode(c.subCode);
    notice.SetType(static_cast<std::int16_t>(c.type));
    prompter->Generate(&notice, 3, static_cast<std::int16_t>(c.type), 500);
    std::string said;
    for (const std::string& path : sound.order) {
      int row = 0;
      while (row < table->GetCount() && path != table->GetWav(row)) ++row;
      ASSERT_LT(row, table->GetCount()) << path;
      const auto line = listed.find(row);
      ASSERT_NE(line, listed.end()) << "row " << row << " (" << path << ") has no recording";
      said += (said.empty() ? "" : " ") + line->second.utterance;
    }
    EXPECT_EQ(said, c.said);
  }
}
