// The wave output: argument checks, header flags and volumes of the calls themselves, the choice
// of back end, and the headless file sink (conversion, volume, timing on the platform clock, log).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOut.h"
#include "platform/WaveOutFileSink.h"
#include "platform/WaveOutTestDevice.h"

namespace {

using namespace ce;

// Derives block size and byte rate so that they agree with the other fields: 22050 Hz, 16 bits,
// mono gives a block of 2 bytes and 44100 bytes a second. Nothing is checked, so tests also build
// refused formats with it, such as 24 bits with a block of 3.
WAVEFORMATEX Format(DWORD rate, WORD bits, WORD channels) {
  const WORD block = static_cast<WORD>(channels * bits / 8);
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// Reads the samples that the sink's file really holds, going by the file's size and not by the
// length in its header. A missing file, or one no longer than the header, gives an empty list.
std::vector<std::int16_t> SinkSamples() {
  std::ifstream in(WaveOutSinkPath(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  // Samples begin behind the 44 bytes of header that SinkWav also writes. The condition needs two
  // bytes, so an odd byte at the end is skipped.
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
    // Low byte first. The casts to unsigned char prevent sign extension: 1234 is stored as D2 04,
    // and a negative D2 would fill the upper bits and yield -46.
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                (static_cast<unsigned char>(bytes[at + 1]) << 8)));
  }
  return samples;
}

// A missing log reads as no lines.
std::vector<std::string> LogLines() {
  std::ifstream in(WaveOutSinkLogPath());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Waits in real time for the sink's thread to mark the header done.
bool BecomesDone(const WAVEHDR& header, int ms = 60000) {  // the minute guards against a hang
  // Real time on purpose: the platform clock may be a TestClock that stands still, while the
  // sink's thread still needs a moment to run after it is advanced.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!WaveHeaderDone(&header)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

TEST(WaveOutTest, OpenChecksItsArguments) {
  WaveOutTestDevice device;
  HWAVEOUT stream = nullptr;
  const WAVEFORMATEX good = Format(22050, 16, 1);
  WAVEFORMATEX badAlign = good;
  // One 16-bit channel makes blocks of 2 bytes, so 4 contradicts the other fields.
  badAlign.nBlockAlign = 4;
  WAVEFORMATEX notPcm = good;
  notPcm.wFormatTag = 2;
  const struct {
    const char* name;
    WAVEFORMATEX format;
    UINT device;
    DWORD_PTR callback;
    MMRESULT result;
  } cases[] = {
      {"mapper", good, WAVE_MAPPER, 0, MMSYSERR_NOERROR},
      {"device 0", Format(8000, 8, 2), 0, 0, MMSYSERR_NOERROR},
      {"device 1", good, 1, 0, MMSYSERR_BADDEVICEID},
      {"callback", good, WAVE_MAPPER, 0x1234, MMSYSERR_INVALPARAM},
      {"24 bits", Format(22050, 24, 1), WAVE_MAPPER, 0, WAVERR_BADFORMAT},
      {"three channels", Format(22050, 16, 3), WAVE_MAPPER, 0, WAVERR_BADFORMAT},
      {"block alignment", badAlign, WAVE_MAPPER, 0, WAVERR_BADFORMAT},
      {"not PCM", notPcm, WAVE_MAPPER, 0, WAVERR_BADFORMAT},
      {"rate 0", Format(0, 16, 1), WAVE_MAPPER, 0, WAVERR_BADFORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(waveOutOpen(&stream, c.device, &c.format, c.callback, 0, CALLBACK_NULL), c.result);
    if (c.result == MMSYSERR_NOERROR) {
      EXPECT_EQ(waveOutClose(stream), MMSYSERR_NOERROR);
    }
  }
  // Refused opens must not leave a stream behind, and the accepted ones were closed in the loop.
  EXPECT_EQ(device.OpenStreams(), 0);
  EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &good, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
}

TEST(WaveOutTest, HeadersArePreparedWrittenFinishedAndUnprepared) {
  WaveOutTestDevice device;
  HWAVEOUT stream = nullptr;
  const WAVEFORMATEX format = Format(22050, 16, 1);
  // The instance value 5 is passed on to the back end and reappears below in the written buffers
  // and as #5 in the call list.
  ASSERT_EQ(waveOutOpen(&stream, WAVE_MAPPER, &format, 0, 5, CALLBACK_NULL), MMSYSERR_NOERROR);
  char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The flags start at 0, so the header counts as unprepared.
  WAVEHDR first{bytes, 8, 0, 0, 0, 0, nullptr, 0};
  WAVEHDR second{bytes, 4, 0, 0, 0, 0, nullptr, 0};
  EXPECT_EQ(waveOutWrite(stream, &first, sizeof first), WAVERR_UNPREPARED);
  // A header size one byte short is refused before the header is touched; the prepare that follows
  // still succeeds.
  EXPECT_EQ(waveOutPrepareHeader(stream, &first, sizeof first - 1), MMSYSERR_INVALPARAM);
  ASSERT_EQ(waveOutPrepareHeader(stream, &first, sizeof first), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutPrepareHeader(stream, &second, sizeof second), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(stream, &first, sizeof first), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(stream, &second, sizeof second), MMSYSERR_NOERROR);
  EXPECT_EQ(device.Held(), 2);
  // While the device holds the buffers, neither the header nor the stream may be released, since
  // their memory is still in use.
  EXPECT_EQ(waveOutUnprepareHeader(stream, &first, sizeof first), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(stream), WAVERR_STILLPLAYING);

  // Buffers finish in the order they were written, so this ends the first and leaves the second
  // playing.
  EXPECT_TRUE(device.FinishNext());
  EXPECT_TRUE(WaveHeaderDone(&first));
  EXPECT_FALSE(WaveHeaderDone(&second));
  EXPECT_EQ(waveOutUnprepareHeader(stream, &first, sizeof first), MMSYSERR_NOERROR);
  EXPECT_EQ(first.dwFlags & WHDR_PREPARED, 0u);
  // Reset hands back what is still queued as done; without it the close below would report
  // WAVERR_STILLPLAYING again.
  EXPECT_EQ(waveOutReset(stream), MMSYSERR_NOERROR);  // the rest is done at once
  EXPECT_TRUE(WaveHeaderDone(&second));
  EXPECT_EQ(waveOutUnprepareHeader(stream, &second, sizeof second), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(stream), MMSYSERR_NOERROR);
  // The handle ended with the first close, so using it again is an error and not a second close.
  EXPECT_EQ(waveOutClose(stream), MMSYSERR_INVALHANDLE);

  const auto written = device.WrittenBuffers();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].bytes, std::vector<BYTE>(bytes, bytes + 8));
  EXPECT_EQ(written[1].instance, 5u);
  // The refused write and the refused close are absent: the argument and state checks stop them
  // before they reach the back end.
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"open 22050/16/1 #5", "write 8", "write 4", "reset", "close"}));
}

TEST(WaveOutTest, StreamPlaysAtItsVolumeScaledByTheDevice) {
  WaveOutTestDevice device;
  HWAVEOUT stream = nullptr;
  const WAVEFORMATEX format = Format(22050, 16, 1);
  DWORD volume = 0;
  // A null handle means the device's own volume instead of a stream's. The value packs two
  // channels of 16 bits, both at full here.
  ASSERT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFFFFFFu);
  ASSERT_EQ(waveOutOpen(&stream, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_EQ(device.EffectiveVolume(), 0xFFFF);
  waveOutSetVolume(stream, 0x80008000u);
  EXPECT_EQ(device.EffectiveVolume(), 0x8000);
  waveOutSetVolume(nullptr, 0x80008000u);
  // The two settings multiply: 0x8000 times 0x8000 over 0xFFFF is 16384, or 0x4000.
  EXPECT_EQ(device.EffectiveVolume(), 0x4000);
  // The stream reports its own setting, not the product with the device volume.
  ASSERT_EQ(waveOutGetVolume(stream, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x80008000u);
  // Arms a single failing volume query, so the first call below fails and the next one works
  // again.
  device.SetFailures({.volumeQuery = 1});
  EXPECT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_ERROR);
  EXPECT_EQ(waveOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
  waveOutClose(stream);
}

// Covers two steps: parsing the configuration text, then picking a back end when a stream is
// opened. An unknown back end name falls back to auto, and a file name with a path in it keeps the
// default name.
TEST(WaveOutTest, DeviceConfigurationChoosesTheBackEnd) {
  const struct {
    const char* text;
    std::string waveOut;
    std::string file;
  } cases[] = {
      {"wave out = file", "file", "sound.wav"},
      {"wave out = sdl\nwave out file = speech.wav", "sdl", "speech.wav"},
      {"wave out = loud", "auto", "sound.wav"},
      {"wave out file = ../escape.wav", "auto", "sound.wav"},
      {"wave out file = sub\\x.wav", "auto", "sound.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh object for each case, so that a refused value shows as the default and not as a
    // leftover.
    DeviceConfig config;
    ParseDeviceConfig(c.text, config);
    EXPECT_EQ(config.waveOut, c.waveOut);
    EXPECT_EQ(config.waveOutFile, c.file);
  }

  // A window's back end is taken unless the file sink is asked for; "sdl" without one opens none.
  TestDeviceRoot root;
  // Static so that the lambda below can count without a capture; a capturing lambda does not
  // convert to a plain function pointer.
  static int made = 0;
  struct Silent : WaveOutBackend {
    bool Open(const WAVEFORMATEX&, DWORD_PTR) override { return true; }
    bool Write(WAVEHDR* header) override {
      SetWaveHeaderDone(header);
      return true;
    }
    bool Reset() override { return true; }
    void Close() override {}
    void SetVolume(DWORD, DWORD, DWORD) override {}
  };
  const WAVEFORMATEX format = Format(22050, 16, 1);
  const struct {
    const char* waveOut;
    bool window;
    MMRESULT result;
    // How often the window's factory must have run. With "file" it is passed over although a
    // window exists, and in the two cases without a window there is none to call.
    int made;
  } choices[] = {{"auto", true, MMSYSERR_NOERROR, 1}, {"file", true, MMSYSERR_NOERROR, 0},
                 {"sdl", false, MMSYSERR_NODRIVER, 0}, {"auto", false, MMSYSERR_NOERROR, 0}};
  for (const auto& c : choices) {
    SCOPED_TRACE(std::string(c.waveOut) + (c.window ? " with a window" : ""));
    made = 0;
    DeviceConfig config;
    config.waveOut = c.waveOut;
    SetDeviceConfig(config);
    // The plus turns the lambda into a function pointer, which gives both branches of the
    // conditional a common type with nullptr.
    SetWaveOutWindowBackend(c.window ? +[]() -> std::unique_ptr<WaveOutBackend> {
      ++made;
      return std::make_unique<Silent>();
    }
                                     : nullptr);
    HWAVEOUT stream = nullptr;
    EXPECT_EQ(waveOutOpen(&stream, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), c.result);
    if (c.result == MMSYSERR_NOERROR) waveOutClose(stream);
    EXPECT_EQ(made, c.made);
  }
  // Factory and configuration are shared by the process, so both are put back for the tests that
  // follow.
  SetWaveOutWindowBackend(nullptr);
  ResetDeviceConfig();
}

// A window whose sound cannot open (no sound device) loses nothing: every stream plays into the
// device's sound log, and the program says once, not at every announcement, where the sound went.
TEST(WaveOutTest, AWindowWithoutSoundDevicePlaysIntoTheSoundLogAndSaysSoOnce) {
  TestDeviceRoot root;
  // Refuses every open, as a machine without sound would; the stream must then fall back to the
  // file sink while waveOutOpen still reports success.
  struct Refused : WaveOutBackend {
    bool Open(const WAVEFORMATEX&, DWORD_PTR) override { return false; }
    bool Write(WAVEHDR*) override { return false; }
    bool Reset() override { return true; }
    void Close() override {}
    void SetVolume(DWORD, DWORD, DWORD) override {}
  };
  SetWaveOutWindowBackend(+[]() -> std::unique_ptr<WaveOutBackend> { return std::make_unique<Refused>(); });
  const WAVEFORMATEX format = Format(22050, 16, 1);
  std::vector<std::int16_t> samples(2205, 1000);
  testing::internal::CaptureStderr();
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    HWAVEOUT stream = nullptr;
    ASSERT_EQ(waveOutOpen(&stream, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    WAVEHDR header{};
    header.lpData = reinterpret_cast<char*>(samples.data());
    // The length counts bytes: 2205 samples of 2 bytes are 4410.
    header.dwBufferLength = static_cast<DWORD>(samples.size() * 2);
    ASSERT_EQ(waveOutPrepareHeader(stream, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(stream, &header, sizeof header), MMSYSERR_NOERROR);
    // Ends the header without waiting out its 100 ms, so that unprepare and close can follow at
    // once.
    waveOutReset(stream);
    waveOutUnprepareHeader(stream, &header, sizeof header);
    waveOutClose(stream);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  SetWaveOutWindowBackend(nullptr);
  // Three runs of 2205 samples make 6615, so later runs are appended and do not replace earlier
  // ones.
  EXPECT_EQ(SinkSamples().size(), 3 * samples.size()) << "every run reached the sound log";
  const std::size_t first = said.find("sound: no sound device");
  ASSERT_NE(first, std::string::npos) << said;
  // Searching again from just behind the first hit finds a repeated message.
  EXPECT_EQ(said.find("sound: no sound device", first + 1), std::string::npos) << "said once: " << said;
  EXPECT_NE(said.find(WaveOutSinkPath()), std::string::npos) << said;
}

// Starts each test with the default configuration and a reset wave output. The members are built
// before SetUp and destroyed after TearDown, so the sink is shut down while its device root and
// clock still exist.
class WaveOutFileSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDeviceConfig(DeviceConfig{});
    ResetWaveOut();
  }
  void TearDown() override {
    ResetWaveOut();
    ResetDeviceConfig();
  }
  TestDeviceRoot root_;
  TestClock clock_;
};

TEST_F(WaveOutFileSinkTest, HeadersAreDoneAfterTheirPlayingTimeOnThePlatformClock) {
  HWAVEOUT stream = nullptr;
  const WAVEFORMATEX format = Format(22050, 16, 1);
  ASSERT_EQ(waveOutOpen(&stream, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<std::int16_t> samples(2205, 1234);  // 100 ms
  // 4410 bytes are 2205 samples; at 22050 a second they play for 100 ms.
  WAVEHDR first{reinterpret_cast<char*>(samples.data()), 4410, 0, 0, 0, 0, nullptr, 0};
  // Copied before either is prepared, so both start with clear flags. They share the sample data,
  // which is only read.
  WAVEHDR second = first;
  for (WAVEHDR* header : {&first, &second}) {
    ASSERT_EQ(waveOutPrepareHeader(stream, header, sizeof *header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(stream, header, sizeof *header), MMSYSERR_NOERROR);
  }
  // Written at once; played one after the other.
  EXPECT_EQ(SinkSamples(), std::vector<std::int16_t>(4410, 1234));
  // The sink's thread must already be waiting on the clock; an advance made earlier would not
  // count towards its wait.
  ASSERT_TRUE(clock_.WaitForTimedWaiters(1));
  clock_.Advance(99);
  // Makes sure the thread is waiting at 99 ms, so the check below tests a header that is still
  // playing and not a thread that has yet to react.
  ASSERT_TRUE(clock_.WaitForTimedWaiters(1));
  EXPECT_FALSE(WaveHeaderDone(&first));
  clock_.Advance(1);
  EXPECT_TRUE(BecomesDone(first));
  // The second header's time starts when the first ends, so it is due at 200 ms and not at 100.
  EXPECT_FALSE(WaveHeaderDone(&second));
  // The thread has to begin its wait for the second header before the clock moves on.
  ASSERT_TRUE(clock_.WaitForTimedWaiters(1));
  clock_.Advance(100);
  EXPECT_TRUE(BecomesDone(second));
  for (WAVEHDR* header : {&first, &second}) waveOutUnprepareHeader(stream, header, sizeof *header);
  EXPECT_EQ(waveOutClose(stream), MMSYSERR_NOERROR);
}

TEST_F(WaveOutFileSinkTest, RunsAreConvertedAppendedAndLogged) {
  // 8-bit stereo at 11025 Hz: each frame twice, the channels averaged, at half volume.
  HWAVEOUT stream = nullptr;
  const WAVEFORMATEX stereo = Format(11025, 8, 2);
  ASSERT_EQ(waveOutOpen(&stream, WAVE_MAPPER, &stereo, 0, 1, CALLBACK_NULL), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutSetVolume(stream, 0x80008000u), MMSYSERR_NOERROR);
  // Unsigned samples around 0x80. The first frame averages to 0xA0, which is 0x20 above the
  // middle; the second averages to 0x70, which is 0x10 below it.
  char frames[4] = {static_cast<char>(0x90), static_cast<char>(0xB0), static_cast<char>(0x80), static_cast<char>(0x60)};
  WAVEHDR header{frames, 4, 0, 0, 0, 0, nullptr, 0};
  ASSERT_EQ(waveOutPrepareHeader(stream, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(stream, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutReset(stream), MMSYSERR_NOERROR);
  waveOutUnprepareHeader(stream, &header, sizeof header);
  ASSERT_EQ(waveOutClose(stream), MMSYSERR_NOERROR);
  // Widening to 16 bits multiplies by 256, then the volume scales: 0x20 * 256 is 8192, and 0x8000
  // of 0xFFFF leaves 4096. The soft value becomes -2048 in the same way; integer division drops
  // the fraction.
  const std::int16_t loud = static_cast<std::int16_t>(0x20 * 256 * 0x8000 / 0xFFFF);
  const std::int16_t soft = static_cast<std::int16_t>(-0x10 * 256 * 0x8000 / 0xFFFF);
  // The sink runs at 22050 Hz, twice the source rate, so each of the two frames appears twice.
  EXPECT_EQ(SinkSamples(), (std::vector<std::int16_t>{loud, loud, soft, soft}));

  // A second run goes behind the first.
  clock_.Advance(500);
  const WAVEFORMATEX mono = Format(22050, 16, 1);
  ASSERT_EQ(waveOutOpen(&stream, WAVE_MAPPER, &mono, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::int16_t sample = 77;
  WAVEHDR one{reinterpret_cast<char*>(&sample), 2, 0, 0, 0, 0, nullptr, 0};
  waveOutPrepareHeader(stream, &one, sizeof one);
  waveOutWrite(stream, &one, sizeof one);
  waveOutReset(stream);
  waveOutUnprepareHeader(stream, &one, sizeof one);
  waveOutClose(stream);
  // The 77 is stored unchanged: a new stream starts at full volume and does not inherit the half
  // volume of the one before.
  EXPECT_EQ(SinkSamples(), (std::vector<std::int16_t>{loud, loud, soft, soft, 77}));
  // The log prints the time as a DWORD, so the expected text is cut to 32 bits in the same way.
  const std::string start = std::to_string(static_cast<DWORD>(TestClock::kDefaultStart));
  const std::string later = std::to_string(static_cast<DWORD>(TestClock::kDefaultStart + 500));
  // Opening a stream logs both its run and its starting volume; the category is the instance value
  // given to waveOutOpen. The number after "at" is the count of samples already in the file: 0 for
  // the first run, 4 for the second.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "run " + start + " category 1 format 11025/8/2 at 0",
                            "volume " + start + " category 1 value 65535",
                            "volume " + start + " category 1 value 32768",
                            "run " + later + " category 0 format 22050/16/1 at 4",
                            "volume " + later + " category 0 value 65535",
                        }));
}

// The device's sound file outlives each program: a program started again (after a language change,
// a reboot, the shell before the navigator) puts its runs behind what the earlier ones played, and
// the log keeps their lines. What is not the sink's own file, or half a sample that a killed program
// left, does not spoil the runs that follow.
struct EarlierSoundFile {
  const char* name;
  std::string bytes;  // the file as the earlier run left it
  std::vector<std::int16_t> expected;  // the samples after one run of 5 and 6
};

// Found by GoogleTest through the argument's namespace; it prints the case name where the raw
// bytes would otherwise be dumped.
void PrintTo(const EarlierSoundFile& file, std::ostream* out) { *out << file.name; }

// Builds the whole file the sink is expected to leave: a 44-byte header for 16-bit mono PCM, then
// the samples, low byte first. Three samples give a data length of 6 and a file of 50 bytes.
// Another rate makes a well-formed file that the sink must not append to.
std::string SinkWav(const std::vector<std::int16_t>& samples, DWORD rate = 22050) {
  std::string bytes;
  auto u16 = [&](std::uint32_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  bytes += "RIFF";
  // The RIFF length leaves out its own tag and length field, 8 bytes, so the 44 bytes of header
  // count as 36.
  u32(36 + data);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  bytes += "data";
  u32(data);
  for (std::int16_t s : samples) u16(static_cast<std::uint16_t>(s));
  return bytes;
}

// Takes the reset and the test clock from the sink fixture and adds the earlier file as the
// parameter.
class WaveOutFileSinkRestartTest : public WaveOutFileSinkTest, public ::testing::WithParamInterface<EarlierSoundFile> {};

TEST_P(WaveOutFileSinkRestartTest, ARunGoesBehindWhatEarlierProgramsPlayed) {
  const EarlierSoundFile& earlier = GetParam();
  // The temporary stream is closed at the end of the statement, so the file is complete on disk
  // before the sink opens it.
  std::ofstream(WaveOutSinkPath(), std::ios::binary) << earlier.bytes;
  std::ofstream(WaveOutSinkLogPath()) << "run 1 category 0 format 22050/16/1 at 0\n";
  // Counts whatever lies behind the first 44 bytes, even in a file of another format; it serves
  // the failure message alone.
  const std::size_t before = SinkSamples().size();

  HWAVEOUT stream = nullptr;
  const WAVEFORMATEX mono = Format(22050, 16, 1);
  ASSERT_EQ(waveOutOpen(&stream, WAVE_MAPPER, &mono, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::int16_t samples[2] = {5, 6};
  WAVEHDR header{reinterpret_cast<char*>(samples), 4, 0, 0, 0, 0, nullptr, 0};
  waveOutPrepareHeader(stream, &header, sizeof header);
  waveOutWrite(stream, &header, sizeof header);
  waveOutReset(stream);
  waveOutUnprepareHeader(stream, &header, sizeof header);
  waveOutClose(stream);

  EXPECT_EQ(SinkSamples(), earlier.expected);
  std::ifstream in(WaveOutSinkPath(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compares every byte, so the lengths in the header must cover old and new samples together and
  // a stray half sample must be gone.
  EXPECT_EQ(bytes, SinkWav(earlier.expected)) << "a header that tells the whole file";
  const std::vector<std::string> lines = LogLines();
  // The line from the earlier program, then the run and volume lines that this open adds.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "run 1 category 0 format 22050/16/1 at 0");
  // The last two expected samples are this run's own, so the rest is what was kept: 3 for
  // "Played", 0 for "AnotherFormat".
  const std::size_t kept = earlier.expected.size() - 2;
  EXPECT_NE(lines[1].find("format 22050/16/1 at " + std::to_string(kept)), std::string::npos)
      << lines[1] << " (the file held " << before << " samples' worth)";
}

// "HalfASampleLeft" has one odd byte that must be dropped. "HeaderBehindItsData" has a header that
// counts one sample while two are present, and the second is kept; its string needs the explicit
// length 2 because it contains a zero byte. A file of another rate, one that is no WAV and an
// empty one are started afresh, leaving just 5 and 6.
INSTANTIATE_TEST_SUITE_P(
    Files, WaveOutFileSinkRestartTest,
    ::testing::Values(EarlierSoundFile{"Played", SinkWav({1, 2, 3}), {1, 2, 3, 5, 6}},
                      EarlierSoundFile{"HalfASampleLeft", SinkWav({1, 2}) + std::string(1, '\x7F'), {1, 2, 5, 6}},
                      EarlierSoundFile{"HeaderBehindItsData", SinkWav({1}) + std::string("\x02\x00", 2), {1, 2, 5, 6}},
                      EarlierSoundFile{"AnotherFormat", SinkWav({1, 2, 3}, 8000), {5, 6}},
                      EarlierSoundFile{"NotAWav", "sound", {5, 6}}, EarlierSoundFile{"Empty", "", {5, 6}}),
    [](const ::testing::TestParamInfo<EarlierSoundFile>& info) { return std::string(info.param.name); });

}  // namespace
