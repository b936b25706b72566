// The Danish prompter over the Danish, Swedish and Norwegian tables: events, the Nordic word order
// with the mid-sentence distances of Swedish before a follow-up, tunnels, the motorway sentence of
// every notice type, follow-ups, and a sentence whose last recording the sound manager refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Device.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Utf8.h"
#include "platform/WaveOutFileSink.h"
#include "support/PrompterFixtures.h"
#include "support/SoundFixtures.h"
#include "support/WavPrompterFixtures.h"
#include "voice/prompters/DanishPhraseTables.h"
#include "voice/prompters/DanishVoicePrompter.h"
#include "voice/sound/SoundLoaderRegistry.h"
#include "voice/sound/SoundManager.h"

namespace {

using prompttest::Announce;
using prompttest::ExpectedWavs;
using prompttest::Follow;
using prompttest::LoggingSoundService;
using prompttest::NoticeFields;

struct DanishVoicePrompterCase {
  const char* name;
  NoticeFields notice;
  const char* danish;   // "" for a silent notice
  const char* swedish;  // null: as Danish
};

class DanishVoicePrompterTest : public testing::Test {
 protected:
  void SetUp() override { prompter_.SetSoundManager(&sound_); }
  template <std::size_t N>
  void Check(const DanishVoicePrompterCase (&cases)[N]) {
    for (int variant : {0, 1}) {
      prompter_.SelectLanguageTable(variant);
      for (const DanishVoicePrompterCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (variant == 0 ? " (Danish)" : " (Swedish)"));
        sound_.log.clear();
        Announce(prompter_, c.notice, 500);
        const char* rows = variant == 1 && c.swedish != nullptr ? c.swedish : c.danish;
        EXPECT_EQ(sound_.log, ExpectedWavs(prompter_.GetTable(), rows));
      }
    }
  }

  LoggingSoundService sound_;
  DanishVoicePrompter prompter_;
};

TEST_F(DanishVoicePrompterTest, EventsAndSpecialKinds) {
  const DanishVoicePrompterCase cases[] = {
      {"no notice", {.kind = 33, .subCode = 0, .type = 0}, "", nullptr},
      {"guidance ends: two announcements", {.type = 7}, "67 | 83", nullptr},
      {"route being calculated: a row without recording", {.type = 8}, "84", nullptr},
      {"route calculated", {.type = 9}, "85", nullptr},
      {"confirm the destination", {.type = 10}, "87", nullptr},
      {"address ambiguous", {.type = 11}, "88", nullptr},
      {"not directly reachable", {.type = 12}, "86", nullptr},
      {"traffic on the route", {.type = 13}, "144", nullptr},
      {"no alternative route", {.type = 14}, "145", nullptr},
      {"route updated", {.type = 15}, "143", nullptr},
      {"speed limit", {.type = 17}, "79", nullptr},
      {"destination reached", {.kind = 26, .subCode = 3}, "63", nullptr},
      {"not reachable, then leaving the map", {.kind = 27, .subCode = 1, .type = 6}, "64 67 | 65", nullptr},
      {"not reachable, nothing after it", {.kind = 27, .subCode = 3}, "64 67", nullptr},
      {"not reachable in a tunnel", {.kind = 27, .subCode = 54}, "64 67 | 39 108 37", nullptr},
      {"leaving the map now", {.kind = 2, .subCode = 59, .type = 6}, "65", nullptr},
      {"leaving the map soon", {.kind = 2, .subCode = 2, .type = 6}, "66", nullptr},
      {"type 6, another sub-code", {.kind = 2, .subCode = 3, .type = 6}, "", nullptr},
      {"follow the road further", {.kind = 32, .subCode = 8}, "53", nullptr},
      {"follow the road 1 km", {.kind = 32, .subCode = 20}, "57 69", nullptr},
      {"follow the road 4 km", {.kind = 32, .subCode = 28}, "57 72", nullptr},
      {"follow the road 10 km", {.kind = 32, .subCode = 34}, "57 78", nullptr},
      {"follow the road, no distance", {.kind = 32, .subCode = 40}, "57", nullptr},
      {"follow the road very long", {.kind = 32, .subCode = 50}, "57 59", nullptr},
  };
  Check(cases);
}

TEST_F(DanishVoicePrompterTest, VerbDirectionDistance) {
  const DanishVoicePrompterCase cases[] = {
      {"right after 50 m", {.kind = 2, .subCode = 3}, "99 33 23 15 0", nullptr},
      {"right after 50 m, then left", {.kind = 2, .subCode = 3, .followUp = Follow{5, 1, 3}},
       "99 33 23 15 0 56 34 102", "99 33 23 17 125 56 34 102"},
      {"right now, then left", {.kind = 2, .subCode = 1, .followUp = Follow{5, 1, 3}}, "100 33 103 56 34 102", nullptr},
      {"right now", {.kind = 2, .subCode = 1}, "100 33 101", nullptr},
      {"after the roundabout: no distance", {.kind = 2, .subCode = 52}, "99 33 23", nullptr},
      {"800 m said as 1000", {.kind = 2, .subCode = 13}, "99 33 23 15 9", nullptr},
      {"900 m said as 1000", {.kind = 2, .subCode = 14}, "99 33 23 15 9", nullptr},
      {"1500 m", {.kind = 5, .subCode = 20}, "99 33 26 15 11", nullptr},
      {"sub-code 7: the preposition alone", {.kind = 2, .subCode = 7}, "99 33 23 15", nullptr},
      {"half left soon", {.kind = 6, .subCode = 2}, "80 21 102", nullptr},
      {"sharp right if possible", {.kind = 3, .subCode = 51}, "18 24 23", nullptr},
      {"straight on after 300 m", {.kind = 0, .subCode = 8}, "31 111 15 4", nullptr},
      {"straight on now", {.kind = 0, .subCode = 45}, "98 112", nullptr},
      {"straight on soon, then turn back", {.kind = 0, .subCode = 2, .followUp = Follow{7, 1, 3}}, "30 111 25", nullptr},
      {"turn back now", {.kind = 7, .subCode = 1}, "19", nullptr},
      {"turn back soon", {.kind = 7, .subCode = 2}, "113", nullptr},
      {"turn back after 100 m", {.kind = 7, .subCode = 4}, "29 15 1", nullptr},
      {"keep right soon", {.kind = 29, .subCode = 2}, "62 101", nullptr},
      {"keep left after the roundabout", {.kind = 28, .subCode = 52}, "60 26", nullptr},
      {"keep left after 700 m", {.kind = 28, .subCode = 12}, "60 26 15 8", nullptr},
      {"a kind without phrases", {.kind = 15, .subCode = 8}, "", nullptr},
      {"kind 30 has no main sentence", {.kind = 30, .subCode = 8}, "", nullptr},
      {"first road right in the tunnel", {.kind = 2, .subCode = 54}, "39 108 23 37", nullptr},
      {"second road left in the tunnel", {.kind = 5, .subCode = 56}, "39 109 26 37", nullptr},
      {"third road in the tunnel", {.kind = 0, .subCode = 57}, "39 110 37", nullptr},
      {"after the tunnel every kind is said", {.kind = 15, .subCode = 58}, "39 108 38", nullptr},
  };
  Check(cases);
}

TEST_F(DanishVoicePrompterTest, Roundabouts) {
  const DanishVoicePrompterCase cases[] = {
      {"third exit after 50 m", {.kind = 12, .subCode = 3, .type = 2}, "12 125 14 43 22", nullptr},
      {"twelfth exit now", {.kind = 21, .subCode = 1, .type = 3}, "20 52 22", nullptr},
      {"an exit kind without ordinal", {.kind = 25, .subCode = 1, .type = 2}, "20 22", nullptr},
      {"soon: silent", {.kind = 12, .subCode = 2, .type = 2}, "", nullptr},
      {"soon, with a follow-up: only the follow-up", {.kind = 12, .subCode = 2, .type = 2, .followUp = Follow{2, 1, 3}},
       "56 34 101", nullptr},
      {"with a follow-up: to do so take", {.kind = 10, .subCode = 3, .type = 2, .followUp = Follow{1, 1, 3}},
       "115 41 22 56 21 101", nullptr},
  };
  Check(cases);
}

TEST_F(DanishVoicePrompterTest, MotorwayPhrasingOfEveryType) {
  const DanishVoicePrompterCase cases[] = {
      {"leave now, although kind 10 alone is silent", {.kind = 10, .subCode = 1, .type = 0, .roadKind = 0}, "82", nullptr},
      {"leave now before a follow-up", {.kind = 2, .subCode = 1, .roadKind = 0, .followUp = Follow{5, 1, 3}},
       "138 56 34 102", nullptr},
      {"leave soon", {.kind = 2, .subCode = 2, .roadKind = 0}, "81", nullptr},
      {"leave after 300 m", {.kind = 2, .subCode = 8, .roadKind = 0}, "36 13 4", nullptr},
      {"leave after 300 m before a follow-up", {.kind = 2, .subCode = 8, .roadKind = 0, .followUp = Follow{0, 1, 3}},
       "36 13 4 32 112", "36 13 129 32 112"},
      {"keep on, sharp right: silent", {.kind = 3, .subCode = 1, .roadKind = 0, .keepOn = 1}, "", nullptr},
      {"keep on, silent main, the follow-up is said",
       {.kind = 3, .subCode = 1, .roadKind = 0, .keepOn = 1, .followUp = Follow{5, 1, 3}},
       "56 34 102", nullptr},
      {"follow the motorway, keep right", {.kind = 2, .subCode = 3, .roadKind = 0, .keepOn = 1},
       "116 117 13 0 16 34 101", "116 117 13 125 16 34 101"},
      {"follow the motorway now, straight on", {.kind = 0, .subCode = 1, .roadKind = 0, .keepOn = 1},
       "114 117 89 112", nullptr},
      {"follow the motorway soon: complete", {.kind = 5, .subCode = 2, .roadKind = 0, .keepOn = 1}, "118 137", nullptr},
      {"change direction now, keep left", {.kind = 28, .subCode = 1, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "124 16 34 102", nullptr},
      {"change direction soon: complete", {.kind = 6, .subCode = 2, .roadKind = 0, .keepOn = 1, .changeDirection = 1},
       "123", nullptr},
      {"change motorway after 300 m", {.kind = 6, .subCode = 8, .roadKind = 0, .keepOn = 1, .changeMotorway = 1},
       "119 13 4 16 34 102", "119 13 129 16 34 102"},
      {"type 4: take the third exit", {.kind = 12, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1},
       "114 117 115 141", nullptr},
      {"type 4: leave now, then the first exit", {.kind = 10, .subCode = 1, .type = 4, .roadKind = 0},
       "138 28 139", nullptr},
      {"type 4: leave, then straight on", {.kind = 25, .subCode = 8, .type = 4, .roadKind = 0},
       "36 13 4 32 112", "36 13 129 32 112"},
      {"type 4: another kind adds nothing", {.kind = 2, .subCode = 1, .type = 4, .roadKind = 0, .keepOn = 1},
       "114 117", nullptr},
      {"type 2: the motorway sentence alone", {.kind = 12, .subCode = 1, .type = 2, .roadKind = 0}, "82", nullptr},
      {"a tunnel code is not a motorway sentence", {.kind = 2, .subCode = 54, .roadKind = 0}, "39 108 23 37", nullptr},
  };
  Check(cases);
}

TEST_F(DanishVoicePrompterTest, FollowUps) {
  const DanishVoicePrompterCase cases[] = {
      {"then straight on", {.kind = 2, .subCode = 1, .followUp = Follow{0, 1, 3}}, "100 33 103 32 112", nullptr},
      {"then half right", {.kind = 5, .subCode = 1, .followUp = Follow{1, 1, 3}}, "100 33 104 56 21 101", nullptr},
      {"then right after a right", {.kind = 2, .subCode = 1, .followUp = Follow{2, 1, 3}}, "100 33 103 56 33 101", nullptr},
      {"then sharp left", {.kind = 2, .subCode = 1, .followUp = Follow{4, 1, 3}}, "100 33 103 56 24 102", nullptr},
      {"then keep left after a left", {.kind = 5, .subCode = 1, .followUp = Follow{30, 1, 3}}, "100 33 104 55 33 102", nullptr},
      {"then keep right", {.kind = 5, .subCode = 1, .followUp = Follow{31, 1, 3}}, "100 33 104 55 34 101", nullptr},
      {"then the second road right", {.kind = 2, .subCode = 1, .followUp = Follow{3, 1, 44}}, "100 33 103 28 109 101", nullptr},
      {"then the third road left", {.kind = 2, .subCode = 1, .followUp = Follow{30, 1, 45}}, "100 33 103 28 110 102", nullptr},
      {"second road straight on: nothing", {.kind = 2, .subCode = 1, .followUp = Follow{0, 1, 44}}, "100 33 103", nullptr},
      {"tunnel", {.kind = 2, .subCode = 3, .followUp = Follow{28, 1, 54}},
       "99 33 23 15 0 28 108 26 37", "99 33 23 17 125 28 108 26 37"},
      {"after the tunnel, no side", {.kind = 2, .subCode = 1, .followUp = Follow{31, 1, 58}}, "100 33 103 28 108 38", nullptr},
      {"roundabout", {.kind = 2, .subCode = 1, .followUp = Follow{11, 3, 3}}, "100 33 103 28 115 42 22", nullptr},
      {"roundabout soon", {.kind = 2, .subCode = 1, .followUp = Follow{11, 2, 2}}, "100 33 103 28", nullptr},
      {"type 4 appends nothing", {.kind = 2, .subCode = 3, .followUp = Follow{5, 4, 3}}, "99 33 23 15 0",
       "99 33 23 17 125"},
      {"a kind without phrases", {.kind = 2, .subCode = 1, .followUp = Follow{15, 1, 3}}, "100 33 103", nullptr},
  };
  Check(cases);
}

TEST(DanishPhraseTablesTest, TheVariantSelectsTheTable) {
  DanishVoicePrompter prompter;
  EXPECT_STREQ(prompter.GetWav(14), "Audio\\ta.wav") << "Danish until a table is selected";
  const struct {
    int variant;
    const char* row14;
    const char* row41;
    const char* row11;
  } cases[] = {
      {1, "Audio\\ta.wav", "Audio\\1stFrak\xf8rsel.wav", "Audio\\1500m.wav"},
      {2, "Audio\\taden.wav", "Audio\\1stavkjorselen.wav", "Audio\\1500m.wav"},
      {0, "Audio\\ta.wav", "Audio\\1stfrakorsel.wav", "Audio\\1500m.wav"},
      {7, "Audio\\ta.wav", "Audio\\1stfrakorsel.wav", "Audio\\1500m.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variant);
    prompter.SelectLanguageTable(c.variant);
    EXPECT_EQ(prompter.GetTable().GetCount(), DanishPhraseTables::kRows);
    EXPECT_STREQ(prompter.GetWav(14), c.row14);
    EXPECT_STREQ(prompter.GetWav(41), c.row41);
    EXPECT_STREQ(prompter.GetWav(11), c.row11);
    EXPECT_STREQ(prompter.GetWav(135), "Audio\\");
    EXPECT_EQ(prompter.GetWav(146), nullptr);
  }
}

// Norwegian: its own recordings and the mid-sentence distances of its table.
TEST(DanishPhraseTablesTest, NorwegianRowsPlay) {
  LoggingSoundService sound;
  DanishVoicePrompter prompter;
  prompter.SetSoundManager(&sound);
  prompter.SelectLanguageTable(2);
  Announce(prompter, {.kind = 12, .subCode = 3, .type = 2}, 500);
  Announce(prompter, {.kind = 2, .subCode = 8, .followUp = Follow{5, 1, 3}}, 500);
  const std::vector<std::string> expected = {
      "wav Audio\\50mmid.wav", "wav Audio\\taden.wav", "wav Audio\\3rdavkjorselen.wav",
      "wav Audio\\irundkjoringen.wav (last)",
      "wav Audio\\sving.wav", "wav Audio\\tilhoyre.wav", "wav Audio\\300mmid.wav",
      "wav Audio\\svingderetterstrax.wav", "wav Audio\\tilvenstreend.wav (last)"};
  EXPECT_EQ(sound.log, expected);
}

// Through the real sound manager: a Swedish turn 1500 metres ahead plays every phrase of its
// sentence, the distance at its end too, as one announcement with its lead-in.
class SwedishSoundTest : public testing::Test {
 protected:
  void SetUp() override {
    ce::SetDeviceConfig(ce::DeviceConfig{});
    SoundLoaderRegistry::Instance().OnAnnouncementEnd();
    manager_ = std::make_unique<SoundManager>(nullptr, nullptr);
    manager_->SetAudioDirectory("\\Voice\\se\\");
    std::filesystem::create_directories(ce::MapDevicePath(u"\\Voice\\se\\Audio"));
  }
  void TearDown() override {
    manager_.reset();
    ce::ResetDeviceConfig();
  }
  void Recording(const char* name, std::int16_t value) {
    const std::u16string device = u"\\Voice\\se\\Audio\\" + ce::FromUtf8(name);
    soundtest::WriteFile(ce::MapDevicePath(device), soundtest::WavFile(22050, 16, 1, soundtest::Samples16(100, value)));
  }
  ce::TestDeviceRoot root_;
  std::unique_ptr<SoundManager> manager_;
};

TEST_F(SwedishSoundTest, TheDistanceAtTheEndOfTheSentencePlays) {
  Recording("svang.wav", 1000);
  Recording("avat.wav", 2000);
  Recording("hoger.wav", 3000);
  Recording("efter.wav", 4000);
  Recording("1500m.wav", 5000);
  DanishVoicePrompter prompter;
  prompter.SelectLanguageTable(1);
  prompter.SetSoundManager(manager_.get());
  Announce(prompter, {.kind = 2, .subCode = 20}, 1500);
  ASSERT_TRUE(soundtest::PlayOut(manager_->GetPlayer())) << "the announcement did not start";
  std::vector<std::pair<std::int16_t, std::size_t>> runs;
  for (std::int16_t sample : soundtest::SinkSamples(ce::WaveOutSinkPath())) {
    if (runs.empty() || runs.back().first != sample) runs.emplace_back(sample, 0);
    ++runs.back().second;
  }
  const std::vector<std::pair<std::int16_t, std::size_t>> expected = {
      {0, 1543}, {1000, 100}, {2000, 100}, {3000, 100}, {4000, 100}, {5000, 100}};
  EXPECT_EQ(runs, expected);
}

}  // namespace
