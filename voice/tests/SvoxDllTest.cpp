// The speech library on libespeak-ng, called through the platform's library loader as the
// binding calls it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Device.h"
#include "platform/TestDeviceRoot.h"
#include "voice/svoxdll/SvoxApi.h"
#include "voice/svoxdll/SvoxDll.h"

namespace {

// What the library hands to the callbacks. They are free functions with no fixture to reach, so
// they record into one global, which SetUp clears for each test and the multi-voice loops clear
// again before each voice.
struct Output {
  std::vector<std::string> events;  // "audio" runs collapsed, markers by name
  std::size_t samples = 0;
  std::vector<std::uint8_t> bytes;  // the PCM, little-endian
};
// Held without a lock: the tests read it as soon as Say returns and so rely on the callbacks
// having finished by then.
Output g_output;

void OnAudio(std::uint32_t, std::uint32_t, const std::int16_t* samples, std::uint32_t count) {
  g_output.samples += count;
  // Splits each sample low byte first; -2 is 0xFFFE and becomes FE, FF. The cast to unsigned
  // before the shift keeps the sign out of the high byte.
  for (std::uint32_t i = 0; i < count; ++i) {
    g_output.bytes.push_back(static_cast<std::uint8_t>(samples[i]));
    g_output.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(samples[i]) >> 8));
  }
  // Consecutive chunks count as one event, so the expected list does not depend on how many pieces
  // the audio arrives in: audio, audio, word is stored as audio, word.
  if (g_output.events.empty() || g_output.events.back() != "audio") g_output.events.push_back("audio");
}
void OnMarker(std::uint32_t, std::uint32_t, const char* name, std::uint32_t) { g_output.events.push_back(name); }

class SvoxDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSvoxDll();
    std::filesystem::create_directories(root_.HostFolder() + "/TTS");
    // The files go below the test's own device root, where the library finds them as \TTS.
    for (const auto& entry : std::filesystem::directory_iterator(VELOMAR_LINGWARE_DIR)) {
      std::filesystem::copy_file(entry.path(), root_.HostFolder() + "/TTS/" + entry.path().filename().string());
    }
    ce::DeviceConfig config;
    config.libraries = {u"svoxdll.dll"};
    ce::SetDeviceConfig(config);
    module_ = ce::LoadLibrary(u"svoxdll.dll");
    ASSERT_NE(module_, nullptr);
    g_output = Output{};
  }
  void TearDown() override {
    ce::FreeLibrary(module_);
    ce::ResetDeviceConfig();
  }

  // F must be the function pointer type that belongs to the export called name; the cast does not
  // check it.
  template <typename F>
  F Proc(const char16_t* name) {
    auto address = ce::GetProcAddress(module_, name);
    EXPECT_NE(address, nullptr) << "missing export";
    return reinterpret_cast<F>(address);
  }

  // Initialises a system, loads the lingware and opens engine and channel of a voice.
  bool Open(const char* file, const char* voice) {
    // The path argument holds two lines, "\" and "\TTS\". Each call below needs a handle filled in
    // by an earlier one, so the order is fixed, and the first non-zero result ends the sequence.
    if (Proc<SvoxInitialize>(u"SVOX_Initialize")("\\\n\\TTS\\", &system_) != 0) return false;
    if (Proc<SvoxLoadLingware>(u"SVOX_LoadLingware")(system_, "", file, &lingware_) != 0) return false;
    if (Proc<SvoxNewEngine>(u"SVOX_NewEngine")(system_, "", &engine_) != 0) return false;
    if (Proc<SvoxNewChannel>(u"SVOX_NewChannel")(engine_, voice, &channel_, &rate_) != 0) return false;
    return Proc<SvoxSetOutputCallbacks>(u"SVOX_SetOutputCallbacks")(engine_, channel_, &OnAudio, &OnMarker, 0, 0) ==
           0;
  }
  // Returns the result of the synthesis call alone. The marker is put after the text, so its event
  // shows where the text's audio ended, and the finish call comes last.
  SvoxResult Say(const char16_t* text) {
    const SvoxResult result = Proc<SvoxSynthStr>(u"SVOX_SynthStr")(engine_, channel_, text, 1);
    Proc<SvoxPutPosMarker>(u"SVOX_PutPosMarker")(engine_, channel_, "word", 0);
    Proc<SvoxSynthFinish>(u"SVOX_SynthFinish")(engine_, channel_);
    return result;
  }
  // Releases in the reverse order of Open, channel first and system last. The handles go in by
  // address, and the system's must come back as 0. A test that opens several voices calls this
  // before the next Open.
  void Close() {
    Proc<SvoxCloseChannel>(u"SVOX_CloseChannel")(engine_, &channel_);
    Proc<SvoxCloseEngine>(u"SVOX_CloseEngine")(system_, &engine_);
    Proc<SvoxUnloadLingware>(u"SVOX_UnloadLingware")(system_, &lingware_);
    EXPECT_EQ(Proc<SvoxTerminate>(u"SVOX_Terminate")(&system_), 0);
    EXPECT_EQ(system_, 0u);
  }

  ce::TestDeviceRoot root_;
  ce::HMODULE module_ = nullptr;
  SvoxHandle system_ = 0, lingware_ = 0, engine_ = 0, channel_ = 0;
  std::uint32_t rate_ = 0;
};

TEST_F(SvoxDllTest, SpeaksSynchronouslyWithTheMarkerAfterItsAudio) {
  ASSERT_TRUE(Open("svoxen-GB.pil", "Emily"));
  EXPECT_EQ(rate_, 22050u);
  EXPECT_EQ(Say(u"In three hundred metres, turn left."), 0);
  // Exactly two events: all audio came before the marker, and finishing added none after it.
  EXPECT_EQ(g_output.events, (std::vector<std::string>{"audio", "word"}));
  EXPECT_GT(g_output.samples, 22050u);      // more than a second
  EXPECT_LT(g_output.samples, 22050u * 8);  // and not endless
  Close();
}

TEST_F(SvoxDllTest, ListsTheVoicesOfALingwareFile) {
  ASSERT_EQ(Proc<SvoxInitialize>(u"SVOX_Initialize")("\\\n\\TTS\\", &system_), 0);
  char id[kSvoxTextBytes], text[kSvoxTextBytes], language[kSvoxTextBytes], country[kSvoxTextBytes];
  std::uint32_t a = 0, b = 0, flags = 0, count = 0;
  // Needs only an initialised system, no loaded lingware. The id it fills in is the key for the
  // voice queries below.
  ASSERT_EQ(Proc<SvoxGetLingwareInfo>(u"SVOX_GetLingwareInfo")(system_, "\\TTS", "svoxde-DE.pil", id, text, &a, &b,
                                                               language, country, &flags, &count),
            0);
  ASSERT_EQ(count, 2u);
  char name[kSvoxTextBytes], detail[kSvoxTextBytes];
  std::uint32_t n[4];
  ASSERT_EQ(Proc<SvoxGetLingwareVoiceInfo>(u"SVOX_GetLingwareVoiceInfo")(system_, id, 1, name, detail, &n[0], &n[1],
                                                                         &n[2], &n[3]),
            0);
  EXPECT_STREQ(name, "Stefan");
  // Voice indexes start at 0, so with two voices 1 is the last and 2 must be refused.
  EXPECT_NE(Proc<SvoxGetLingwareVoiceInfo>(u"SVOX_GetLingwareVoiceInfo")(system_, id, 2, name, detail, &n[0], &n[1],
                                                                         &n[2], &n[3]),
            0);
  EXPECT_NE(Proc<SvoxGetLingwareInfo>(u"SVOX_GetLingwareInfo")(system_, "\\TTS", "svoxsv-SE.pil", id, text, &a, &b,
                                                               language, country, &flags, &count),
            0);
  EXPECT_EQ(Proc<SvoxTerminate>(u"SVOX_Terminate")(&system_), 0);
}

// The binding initialises and terminates many times in one run; libespeak-ng stays up.
TEST_F(SvoxDllTest, RepeatedInitialiseAndTerminateKeepSpeaking) {
  // std::pair deduces const char* for both members whatever the string lengths, which gives the
  // list a single element type. German comes back after French with its other voice.
  for (const auto& [file, voice] : {std::pair{"svoxde-DE.pil", "Anna"}, std::pair{"svoxfr-FR.pil", "Claire"},
                                    std::pair{"svoxde-DE.pil", "Stefan"}}) {
    g_output = Output{};
    ASSERT_TRUE(Open(file, voice)) << voice;
    EXPECT_EQ(Say(u"Bonjour, guten Tag."), 0);
    // Half a second at 22050 Hz.
    EXPECT_GT(g_output.samples, 11025u) << voice;
    Close();
  }
}

// One sentence per locale straight from the library (the sink's files are kept by the
// end-to-end test).
TEST_F(SvoxDllTest, EveryLocaleSpeaksASentence) {
  // The library takes UTF-16 text, so accented letters are written as code points.
  struct Case {
    const char* file;
    const char* voice;
    const char16_t* text;
  } cases[] = {{"svoxde-DE.pil", "Anna", u"In dreihundert Metern links abbiegen."},
               {"svoxen-GB.pil", "Emily", u"In three hundred metres, turn left."},
               {"svoxfr-FR.pil", "Claire", u"Dans trois cents m\u00e8tres, tournez \u00e0 gauche."},
               {"svoxit-IT.pil", "Giulia", u"Tra trecento metri, svoltate a sinistra."},
               {"svoxes-ES.pil", "Lucia", u"En trescientos metros, gire a la izquierda."},
               {"svoxnl-NL.pil", "Sanne", u"Over driehonderd meter linksaf slaan."}};
  for (const Case& c : cases) {
    g_output = Output{};
    ASSERT_TRUE(Open(c.file, c.voice)) << c.voice;
    EXPECT_EQ(Say(c.text), 0) << c.voice;
    EXPECT_GT(g_output.samples, 22050u) << c.voice;  // between one and eight seconds
    EXPECT_LT(g_output.samples, 8u * 22050u) << c.voice;
    std::int32_t peak = 0;
    // Joins the bytes as OnAudio split them: FE, FF gives 0xFFFE, which the cast turns back into
    // -2. The absolute value is taken as an int, so -32768 gives 32768 without overflow.
    for (std::size_t i = 0; i + 1 < g_output.bytes.size(); i += 2) {
      const auto v = static_cast<std::int16_t>(g_output.bytes[i] | (g_output.bytes[i + 1] << 8));
      peak = std::max<std::int32_t>(peak, std::abs(v));
    }
    // The sample count alone would also pass for a stream of zeros.
    EXPECT_GT(peak, 1000) << c.voice << ": silence";
    Close();
  }
}

// Calls the synthesis export directly at first, because Say would also put a marker and finish.
// Once the abort is reset, the same channel speaks again without being reopened.
TEST_F(SvoxDllTest, AnAbortedChannelSpeaksNothingUntilReset) {
  ASSERT_TRUE(Open("svoxit-IT.pil", "Giulia"));
  Proc<SvoxAbort>(u"SVOX_Abort")(engine_, channel_);
  EXPECT_NE(Proc<SvoxSynthStr>(u"SVOX_SynthStr")(engine_, channel_, u"Buongiorno", 1), 0);
  EXPECT_EQ(g_output.samples, 0u);
  EXPECT_EQ(Proc<SvoxResetAbort>(u"SVOX_ResetAbort")(engine_, channel_), 0);
  EXPECT_EQ(Say(u"Buongiorno"), 0);
  EXPECT_GT(g_output.samples, 0u);
  // A voice of a lingware that is not loaded opens no channel.
  SvoxHandle other = 0;
  // Anna belongs to the German file, while only the Italian one is loaded. The separate handle
  // leaves channel_ intact for Close.
  EXPECT_NE(Proc<SvoxNewChannel>(u"SVOX_NewChannel")(engine_, "Anna", &other, &rate_), 0);
  Close();
}

}  // namespace
