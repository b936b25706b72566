// The speech engine binding against the fake speech library.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Device.h"
#include "platform/TestDeviceRoot.h"
#include "support/FakeSvox.h"
#include "voice/sound/SpeechSink.h"
#include "voice/sound/SvoxLibrary.h"
#include "voice/sound/TtsEngine.h"

namespace {

// Drives the speech engine through its life against a fake speech library. The fixture installs
// the fake, names the library in the device configuration, creates the TTS folder and registers a
// counting sink. The tests then put lingware files there and call LoadLingware, GetVoices,
// SelectVoice and Speak in that order. Results are judged from two records: the fake's call log
// and the sink's totals of samples and markers.
struct CountingSink : SpeechSink {
  void OnAudio(const std::int16_t*, std::uint32_t count) override { samples += count; }
  void OnMarker(const String&, std::uint32_t) override { ++markers; }
  std::uint32_t samples = 0;
  int markers = 0;
};

class TtsEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.Install();
    ce::DeviceConfig config;
    config.libraries = {u"svoxdll.dll"};
    ce::SetDeviceConfig(config);
    std::filesystem::create_directories(root_.HostFolder() + "/TTS");
    SpeechSink::Register(&sink_);
  }
  void TearDown() override {
    SpeechSink::Unregister(&sink_);
    FakeSvox::Uninstall();
    ce::ResetDeviceConfig();
  }
  // The temporary stream closes at the end of the statement, so the file is complete before
  // LoadLingware looks for it. It holds only an x, so no voice detail can come from its content.
  void AddLingware(const char* name) { std::ofstream(root_.HostFolder() + "/TTS/" + name) << "x"; }

  ce::TestDeviceRoot root_;
  FakeSvox fake_;
  CountingSink sink_;
};

TEST_F(TtsEngineTest, LoadsOnlyWithEveryEntryPoint) {
  EXPECT_TRUE(TtsEngine().IsLoaded());
  // Each pass hides a single export, so a load that tolerates even one absent function fails here.
  for (const char16_t* name : SvoxLibrary::kNames) {
    ce::DeviceConfig config;
    config.libraries = {u"svoxdll.dll"};
    config.hiddenExports = {name};
    ce::SetDeviceConfig(config);
    EXPECT_FALSE(TtsEngine().IsLoaded());
  }
  // The engines above were temporaries, so zero means that failed loads released the library as
  // well.
  EXPECT_EQ(ce::GetDeviceActivity().loadedLibraries, 0);
}

TEST_F(TtsEngineTest, ListsVoicesInTheLingwareOrder) {
  // The files are created in the order en-GB, de-DE but expected back as de-DE, en-GB, so creation
  // order does not decide.
  AddLingware("svoxen-GB.pil");
  AddLingware("svoxde-DE.pil");
  TtsEngine engine;
  EXPECT_FALSE(engine.LoadLingware(String(u"\\Missing")));
  TtsVoiceArray none;
  engine.GetVoices(none);
  EXPECT_EQ(none.GetCount(), 0);

  ASSERT_TRUE(engine.LoadLingware(String(u"\\TTS")));
  TtsVoiceArray voices;
  engine.GetVoices(voices);
  ASSERT_EQ(voices.GetCount(), 4);
  EXPECT_TRUE(voices[0].language == "de-DE");
  EXPECT_TRUE(voices[1].name == "de-DE B");
  EXPECT_TRUE(voices[2].language == "en-GB");
  EXPECT_TRUE(voices[2].lingwareFile == "svoxen-GB.pil");
  // The index counts within one lingware file: the fourth voice overall is the second of
  // svoxen-GB.pil, hence 1.
  EXPECT_EQ(voices[3].index, 1u);
  EXPECT_EQ(voices[0].number1, 7u);
  EXPECT_EQ(voices[0].number2, 6u);
}

TEST_F(TtsEngineTest, ASecondVoiceOfTheSameFileReopensOnlyTheChannel) {
  AddLingware("svoxde-DE.pil");
  TtsEngine engine;
  ASSERT_TRUE(engine.LoadLingware(String(u"\\TTS\\")));
  TtsVoiceArray voices;
  engine.GetVoices(voices);
  ASSERT_TRUE(engine.SelectVoice(voices[0]));
  const std::size_t from = fake_.calls.size();
  ASSERT_TRUE(engine.SelectVoice(voices[1]));
  // The callbacks are set again because the channel is new; the lingware stays open.
  EXPECT_EQ(fake_.CallsSince(from), (std::vector<std::string>{"CloseChannel", "NewChannel", "SetOutputCallbacks"}));
}

TEST_F(TtsEngineTest, AFailingCallbackSetupResetsEverything) {
  AddLingware("svoxde-DE.pil");
  TtsEngine engine;
  ASSERT_TRUE(engine.LoadLingware(String(u"\\TTS")));
  TtsVoiceArray voices;
  engine.GetVoices(voices);
  fake_.failing = {"SetOutputCallbacks"};
  EXPECT_FALSE(engine.SelectVoice(voices[0]));
  // Terminate as the last call shows that the failure undoes the whole setup, not just the
  // channel.
  EXPECT_EQ(fake_.calls.back(), "Terminate");
  fake_.failing.clear();
  TtsVoiceArray after;
  engine.GetVoices(after);
  EXPECT_EQ(after.GetCount(), 0);
  EXPECT_FALSE(engine.Speak(u"Hallo"));
  ASSERT_TRUE(engine.LoadLingware(String(u"\\TTS")));
  engine.GetVoices(after);
  EXPECT_EQ(after.GetCount(), 2);
  // The same voice again loads its lingware again: nothing is open after the reset.
  EXPECT_TRUE(engine.SelectVoice(after[0]));
  EXPECT_TRUE(engine.Speak(u"Hallo"));
}

TEST_F(TtsEngineTest, SpeaksTextThenMarkerAndNothingForAnEmptyText) {
  AddLingware("svoxde-DE.pil");
  TtsEngine engine;
  ASSERT_TRUE(engine.LoadLingware(String(u"\\TTS")));
  TtsVoiceArray voices;
  engine.GetVoices(voices);
  ASSERT_TRUE(engine.SelectVoice(voices[0]));
  const std::size_t from = fake_.calls.size();
  EXPECT_TRUE(engine.Speak(u""));
  // An empty text counts as success but must not reach the library.
  EXPECT_EQ(fake_.calls.size(), from);
  EXPECT_EQ(sink_.samples, 0u);
  EXPECT_TRUE(engine.Speak(u"Hallo"));
  EXPECT_EQ(fake_.CallsSince(from), (std::vector<std::string>{"SynthStr", "PutPosMarker", "SynthString", "SynthFinish"}));
  // The fake delivers 100 samples a character: 6 * 100 = 600.
  EXPECT_EQ(sink_.samples, 600u);  // five characters and the space
  EXPECT_EQ(sink_.markers, 1);
  // Set only after a successful Speak, so the voice is known to be usable and SynthStr alone
  // causes the failure.
  fake_.failing = {"SynthStr"};
  EXPECT_FALSE(engine.Speak(u"Hallo"));
}

}  // namespace
