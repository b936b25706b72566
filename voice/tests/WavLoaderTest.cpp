// The WAV loader: fixed header offsets, the compressed form, the lead-in of an announcement's
// first sound, the names it takes, and files that do not hold what they claim.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"
#include "platform/WaveOutTestDevice.h"
#include "support/SoundFixtures.h"
#include "voice/sound/SoundBuffer.h"
#include "voice/sound/WavLoader.h"
#include "voice/sound/WaveOutPlayer.h"

namespace {

using soundtest::Compressed;
using soundtest::Samples16;
using soundtest::WavFile;
using Bytes = std::vector<std::uint8_t>;

Bytes Sequence(std::size_t count) {
  Bytes bytes;
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  return bytes;
}

Bytes BufferBytes(const SoundBuffer& buffer) { return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength()); }

TEST(WavLoaderTest, HeaderIsReadAtFixedOffsets) {
  // Another chunk between the format and the data is not looked for: the samples are taken from
  // offset 44 and the length from offset 40 all the same.
  Bytes file = WavFile(16000, 16, 2, Sequence(40));
  file[36] = 'L';
  file[37] = 'I';
  file[38] = 'S';
  file[39] = 'T';
  file[8] = 'X';  // nor is the form type checked
  WavLoader loader;
  auto buffer = loader.Decode(file, false);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(BufferBytes(*buffer), Sequence(40));
  EXPECT_EQ(Bytes(buffer->GetFormat().begin(), buffer->GetFormat().end()), Bytes(file.begin() + 20, file.begin() + 36));
  EXPECT_EQ(buffer->GetSamplesPerSec(), 16000u);
  EXPECT_EQ(buffer->GetBitsPerSample(), 16u);
  EXPECT_EQ(buffer->GetChannels(), 2u);
}

TEST(WavLoaderTest, CompressedFileUnpacksToThePlainOne) {
  const Bytes plain = WavFile(22050, 16, 1, Sequence(100));
  WavLoader loader;
  auto packed = loader.Decode(Compressed(plain, static_cast<std::uint32_t>(plain.size())), false);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(BufferBytes(*packed), Sequence(100));
  EXPECT_EQ(packed->GetSamplesPerSec(), 22050u);
}

TEST(WavLoaderTest, LeadInOfTheFirstSoundOfAnAnnouncement) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t bits;
    std::uint16_t channels;
    std::uint32_t bytes;
    std::uint8_t value;
  } cases[] = {
      {22050, 16, 1, 3086, 0x00},  // 1543 samples
      {11025, 8, 1, 770, 0x7F},    // 771 rounded down to even; 0x7F, not 0x80
      {22050, 16, 2, 6172, 0x00},
      {8000, 8, 1, 560, 0x7F},
      {44100, 24, 1, 0, 0x00},  // no lead-in for other sample sizes
  };
  WavLoader loader;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + "/" + std::to_string(c.bits) + "/" + std::to_string(c.channels));
    const Bytes samples(12, 0x55);
    auto buffer = loader.Decode(WavFile(c.rate, c.bits, c.channels, samples), true);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->GetLength(), c.bytes + samples.size());
    const Bytes bytes = BufferBytes(*buffer);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.bytes), Bytes(c.bytes, c.value));
    EXPECT_EQ(Bytes(bytes.begin() + c.bytes, bytes.end()), samples);
    auto plain = loader.Decode(WavFile(c.rate, c.bits, c.channels, samples), false);
    EXPECT_EQ(BufferBytes(*plain), samples);
  }
}

TEST(WavLoaderTest, AcceptsNamesEndingInWavInAnyCase) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {{"Audio\\VOICE.WAV", true}, {"voice.wav", true}, {"voicewav", true}, {"x.Wav", true},
               {"voice.wa", false},        {"voice.mp3", false}, {"wav.txt", false}, {"", false}};
  WavLoader loader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loader.Accepts(String(kEncodingNarrow, c.name)), c.accepted);
  }
  EXPECT_EQ(loader.CreateSource(), &loader);
}

// Files that do not hold the sound they claim: dropped, or cut to the whole frames they hold.
TEST(WavLoaderTest, MalformedFiles) {
  const Bytes plain = WavFile(22050, 16, 1, Sequence(64));
  Bytes shortData = plain;
  shortData.resize(44 + 10);  // the header says 64 bytes
  Bytes hugeData = plain;
  hugeData[43] = 0x7F;  // about 2 GiB of samples
  Bytes claimsCap(plain.begin(), plain.begin() + 59);
  claimsCap[40] = claimsCap[41] = claimsCap[42] = 0;
  claimsCap[43] = 0x01;  // exactly the cap
  Bytes hugeChannels = plain;
  hugeChannels[22] = hugeChannels[23] = 0xFF;
  Bytes hugeLength = Compressed(plain, static_cast<std::uint32_t>(plain.size()));
  hugeLength[3] = 0x40;  // an unpacked length of 1 GiB
  Bytes garbage = {0x10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    const char* name;
    Bytes file;
    bool leadIn;
    int length;  // -1: dropped
  } cases[] = {
      {"empty file", {}, false, -1},
      {"three bytes", {'R', 'I', 'F'}, false, -1},
      {"RIFF shorter than its header", Bytes(plain.begin(), plain.begin() + 43), false, -1},
      {"header only", Bytes(plain.begin(), plain.begin() + 44), false, 0},
      {"fewer samples than the header says", shortData, false, 10},
      {"half a sample at the end", Bytes(plain.begin(), plain.begin() + 44 + 11), false, 10},
      {"a 59-byte file that claims 16 MiB", claimsCap, false, 14},
      {"data size above the cap", hugeData, false, -1},
      {"a lead-in of 65535 channels", hugeChannels, true, -1},
      {"stream ends before its length", Compressed(plain, static_cast<std::uint32_t>(plain.size() + 100)), false, -1},
      {"stream longer than its length", Compressed(plain, static_cast<std::uint32_t>(plain.size() - 1)), false, -1},
      {"unpacked length above the cap", hugeLength, false, -1},
      {"not a zlib stream", garbage, false, -1},
      {"unpacks to less than a header", Compressed(Bytes(plain.begin(), plain.begin() + 30), 30), false, -1},
  };
  WavLoader loader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto buffer = loader.Decode(c.file, c.leadIn);
    if (c.length < 0) {
      EXPECT_EQ(buffer, nullptr);
      continue;
    }
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(static_cast<int>(buffer->GetLength()), c.length);
  }
  // The samples present are kept as they are.
  auto partial = loader.Decode(shortData, false);
  EXPECT_EQ(BufferBytes(*partial), Sequence(10));
}

class WavLoaderPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.SetAutoFinish(false);
    loader_.SetTarget(&player_);
  }
  // A file of the device; its device path.
  String Put(const char* name, const Bytes& bytes) {
    const std::u16string path = u"\\" + std::u16string(name, name + std::char_traits<char>::length(name));
    soundtest::WriteFile(ce::MapDevicePath(path), bytes);
    return String(kEncodingNarrow, (std::string("\\") + name).c_str());
  }
  // The lengths of the buffers written to the device.
  std::vector<std::size_t> Written() const {
    std::vector<std::size_t> lengths;
    for (const auto& written : device_.WrittenBuffers()) lengths.push_back(written.bytes.size());
    return lengths;
  }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  ce::WaveOutTestDevice device_;
  WaveOutPlayer player_{nullptr};
  WavLoader loader_;
};

TEST_F(WavLoaderPlayTest, OnlyTheFirstSoundAfterALastFlaggedOneGetsTheLeadIn) {
  const String phrase = Put("phrase.wav", WavFile(22050, 16, 1, Samples16(100, 7)));
  EXPECT_EQ(loader_.Play(phrase, 0, 16000, false), 1);  // first of the announcement
  EXPECT_EQ(loader_.Play(phrase, 0, 16000, true), 1);   // follows one without the flag
  EXPECT_EQ(loader_.Play(phrase, 0, 16000, true), 1);   // follows a last one
  EXPECT_EQ(Written(), (std::vector<std::size_t>{3086 + 200, 200, 3086 + 200}));
  EXPECT_TRUE(loader_.GetLeadIn());
}

TEST_F(WavLoaderPlayTest, LastFlaggedRequestThatQueuesNothingStillEndsTheAnnouncement) {
  const String phrase = Put("phrase.wav", WavFile(22050, 16, 1, Samples16(100, 7)));
  const String broken = Put("broken.wav", Compressed(WavFile(22050, 16, 1, Samples16(10, 1)), 5000));
  const String missing("\\missing.wav");
  const struct {
    const char* name;
    String path;
    int result;
  } cases[] = {{"missing file", missing, 0}, {"failed unpack", broken, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = Written().size();
    EXPECT_EQ(loader_.Play(phrase, 0, 16000, false), 1);
    EXPECT_EQ(loader_.Play(phrase, 0, 16000, false), 1);
    EXPECT_EQ(Written().size(), before);  // waiting for the announcement's end
    EXPECT_EQ(loader_.Play(c.path, 0, 16000, true), c.result);
    // The phrases before it play now, and the next announcement begins with its lead-in.
    EXPECT_EQ(Written().size(), before + 2);
    EXPECT_TRUE(loader_.GetLeadIn());
    device_.FinishAll();
    player_.OnPumpTimer();
  }
  // A request without the flag that queues nothing changes nothing.
  EXPECT_EQ(loader_.Play(phrase, 0, 16000, false), 1);
  EXPECT_EQ(loader_.Play(missing, 0, 16000, false), 0);
  EXPECT_FALSE(loader_.GetLeadIn());
  EXPECT_EQ(loader_.Play(phrase, 0, 16000, true), 1);
  EXPECT_EQ(Written().back(), 200u);
}

TEST_F(WavLoaderPlayTest, BufferCarriesCategoryValidityAndStartFlag) {
  const String tone = Put("tone.WAV", WavFile(11025, 8, 1, Bytes(50, 0x90)));
  EXPECT_EQ(loader_.Play(tone, 1, 9000, false), 1);
  EXPECT_EQ(player_.PendingCount(), 1u);  // no start flag: it waits
  clock_.Advance(9001);
  player_.Start();
  EXPECT_EQ(player_.PendingCount(), 0u);  // dropped after its 9000 ms
  EXPECT_TRUE(device_.WrittenBuffers().empty());
  EXPECT_EQ(loader_.Play(tone, 1, 9000, true), 1);
  ASSERT_EQ(device_.WrittenBuffers().size(), 1u);
  EXPECT_EQ(device_.WrittenBuffers()[0].instance, 1u);  // the run's category
  EXPECT_EQ(device_.WrittenBuffers()[0].bytes, Bytes(50, 0x90));
}

}  // namespace
