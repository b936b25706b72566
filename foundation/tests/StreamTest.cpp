#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "foundation/BufferedStreamReader.h"
#include "foundation/RingBuffer.h"
#include "foundation/Stream.h"
#include "foundation/tests/support/ScriptedReader.h"
#include "platform/Clock.h"

namespace {

std::string Contents(RingBuffer& ring) {
  std::string out(ring.GetUsed(), '\0');
  ring.Peek(out.data(), static_cast<std::uint32_t>(out.size()));
  return out;
}

TEST(RingBufferTest, FillsOverwritesAndWraps) {
  RingBuffer ring(8);
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.GetFree(), 8u);
  // Too much at once: the first capacity bytes, ring full.
  EXPECT_EQ(ring.Write("0123456789", 10), 8u);
  EXPECT_EQ(ring.GetUsed(), 8u);
  EXPECT_EQ(ring.GetFree(), 0u);
  EXPECT_FALSE(ring.IsEmpty());
  EXPECT_EQ(Contents(ring), "01234567");

  // 4 stored, 6 more: the oldest are overwritten and the newest 7 stay, in write order.
  ring.Clear();
  ring.Write("abcd", 4);
  EXPECT_EQ(ring.Write("efghij", 6), 6u);
  EXPECT_EQ(ring.GetUsed(), 7u);
  EXPECT_EQ(Contents(ring), "defghij");

  // Exactly the free space fills the ring.
  ring.Clear();
  ring.Write("abc", 3);
  EXPECT_EQ(ring.Write("defgh", 5), 5u);
  EXPECT_EQ(ring.GetUsed(), 8u);
  EXPECT_EQ(ring.GetFree(), 0u);
  EXPECT_FALSE(ring.IsEmpty());

  // Reading after wrap-around keeps write order; Skip consumes and clears the full flag.
  char out[8] = {};
  EXPECT_EQ(ring.Read(out, 6), 6u);
  EXPECT_EQ(std::string(out, 6), "abcdef");
  ring.Write("XYZW", 4);
  EXPECT_EQ(Contents(ring), "ghXYZW");
  ring.Skip(100);
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.Read(out, 4), 0u);
}

TEST(RingBufferTest, DirectWritesAndEmptyRings) {
  RingBuffer ring(8);
  ring.Write("abcdef", 6);
  ring.Skip(6);
  std::uint32_t length = 0;
  unsigned char* region = ring.GetWriteRegion(length);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(length, 2u);  // up to the end of the storage
  std::memcpy(region, "gh", 2);
  EXPECT_EQ(ring.CommitWrite(2), 2u);
  EXPECT_EQ(Contents(ring), "gh");
  region = ring.GetWriteRegion(length);
  EXPECT_EQ(length, 8u);
  // Overwriting keeps capacity - 1 bytes, so the ring is not full afterwards.
  ring.Write("12345678", 8);
  EXPECT_EQ(Contents(ring), "2345678");
  ring.Clear();
  ring.Write("12345678", 8);
  ring.GetWriteRegion(length);
  EXPECT_EQ(length, 0u) << "full";

  RingBuffer none(0);
  EXPECT_EQ(none.Write("abc", 3), 0u);
  EXPECT_EQ(none.GetUsed(), 0u);
  EXPECT_EQ(none.GetFree(), 0u);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.CommitWrite(1), 0u);
  EXPECT_TRUE(none.Allocate(4));
  EXPECT_EQ(none.Write("abcdef", 6), 4u);
  EXPECT_EQ(ring.Write("x", 0), 0u);
}

// A scripted source: each Read takes one step (bytes or a result code) and lets the test clock
// pass a fixed time.
class ScriptedSource : public StreamReader {
 public:
  struct Step {
    int result;
    std::string bytes;
  };
  ScriptedSource(ce::TestClock& clock, std::uint32_t msPerRead) : clock_(clock), msPerRead_(msPerRead) {}

  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    ++reads;
    clock_.Advance(msPerRead_);
    count = 0;
    if (steps.empty()) return kStreamOk;  // nothing arrived
    Step step = steps.front();
    steps.pop_front();
    count = static_cast<std::uint32_t>(std::min<std::size_t>(length, step.bytes.size()));
    std::memcpy(buffer, step.bytes.data(), count);
    return step.result;
  }
  int ResetInput() override {
    ++resets;
    return 0;
  }
  int ArmDataEvent() override { return 0; }
  int WaitDataEvent() override { return 0; }
  int DisarmDataEvent() override { return 0; }
  int Cancel() override { return 0; }
  int SetTimeout(std::uint32_t ms) override {
    timeout = ms;
    return 0;
  }
  std::uint32_t GetTimeout() override { return timeout; }

  std::deque<Step> steps;
  int reads = 0;
  int resets = 0;
  std::uint32_t timeout = 0;

 private:
  ce::TestClock& clock_;
  std::uint32_t msPerRead_;
};

TEST(BufferedStreamReaderTest, ServesFromTheRingAndTimesOut) {
  ce::TestClock clock;
  ScriptedSource source(clock, 100);
  BufferedStreamReader reader(&source, 16);
  EXPECT_EQ(reader.GetTimeout(), 1000u);
  reader.SetTimeout(500);
  EXPECT_EQ(reader.GetTimeout(), 500u);
  EXPECT_EQ(source.timeout, 50u);

  // Data after two empty reads: delivered in pieces from the ring.
  source.steps = {{0, ""}, {0, ""}, {0, "hello"}};
  char out[8] = {};
  std::uint32_t count = 0;
  EXPECT_EQ(reader.Read(out, 3, count), kStreamOk);
  EXPECT_EQ(std::string(out, count), "hel");
  EXPECT_EQ(reader.Read(out, 8, count), kStreamOk);
  EXPECT_EQ(std::string(out, count), "lo");
  EXPECT_EQ(source.reads, 3);

  // Nothing for longer than the time-out: 0 with no bytes, after about timeout / 100 reads.
  source.reads = 0;
  EXPECT_EQ(reader.Read(out, 8, count), kStreamOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(source.reads, 6);

  // A source error ends the read at once with that result.
  source.steps = {{0, ""}, {kStreamTimeout, ""}};
  EXPECT_EQ(reader.Read(out, 8, count), kStreamTimeout);
  EXPECT_EQ(count, 0u);
  source.steps = {{kStreamError, ""}};
  EXPECT_EQ(reader.Read(out, 8, count), kStreamError);

  // Data that arrives with the read that passes the time-out is still delivered.
  source.reads = 0;
  source.steps = {{0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, ""}, {0, "late"}};
  EXPECT_EQ(reader.Read(out, 8, count), kStreamOk);
  EXPECT_EQ(std::string(out, count), "late");

  // Reset empties the ring and resets the source.
  source.steps = {{0, "abcdef"}};
  reader.Read(out, 1, count);
  EXPECT_EQ(reader.ResetInput(), 0);
  EXPECT_EQ(source.resets, 1);
  source.steps = {{0, "Z"}};
  EXPECT_EQ(reader.Read(out, 8, count), kStreamOk);
  EXPECT_EQ(std::string(out, count), "Z");
  EXPECT_EQ(reader.ArmDataEvent(), kStreamError);
  EXPECT_EQ(reader.Reserved(7), 7);

  BufferedStreamReader orphan(nullptr, 8);
  EXPECT_EQ(orphan.Read(out, 8, count), kStreamNotOpen);
}

// A reader over fixed bytes: 0 per chunk, then 7 at the end.
class BytesReader : public ScriptedSource {
 public:
  BytesReader(ce::TestClock& clock, const std::u16string& text)
      : BytesReader(clock, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2)) {}
  BytesReader(ce::TestClock& clock, std::string bytes) : ScriptedSource(clock, 0), data_(std::move(bytes)) {}
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    count = static_cast<std::uint32_t>(std::min<std::size_t>(length, data_.size() - pos_));
    if (!pieces.empty()) count = std::min<std::uint32_t>(count, pieces[reads++ % pieces.size()]);
    if (count == 0) return kStreamEnd;
    std::memcpy(buffer, data_.data() + pos_, count);
    pos_ += count;
    return kStreamOk;
  }

  // Most bytes each read hands out, in turn (none: as many as asked for).
  std::vector<std::uint32_t> pieces;
  std::size_t reads = 0;

 private:
  std::string data_;
  std::size_t pos_ = 0;
};

TEST(StreamReadLineTest, ReadsLinesUpToCapacity) {
  ce::TestClock clock;
  struct Case {
    const char* what;
    std::u16string input;
    std::uint32_t capacity;
    std::u16string line;
    int result;
  } cases[] = {
      {"line feed kept", u"ab\ncd", 4, u"ab\n", kStreamOk},
      {"cut at capacity - 1", u"abcdef", 4, u"abc", kStreamOk},
      {"carriage return stays", u"k=v\r\nnext", 100, u"k=v\r\n", kStreamOk},
      {"end of input", u"xy", 100, u"xy", kStreamEnd},
      {"empty input", u"", 100, u"", kStreamEnd},
      {"capacity 1 only terminates", u"abc", 1, u"", kStreamOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BytesReader reader(clock, c.input);
    std::vector<char16_t> buffer(c.capacity + 1, u'#');
    std::uint32_t count = 99;
    EXPECT_EQ(StreamReadLine(reader, buffer.data(), c.capacity, count), c.result);
    EXPECT_EQ(count, c.line.size());
    EXPECT_EQ(std::u16string(buffer.data()), c.line);
  }
  // A last byte that does not make a whole character ends the line without becoming one; the
  // read itself went well.
  BytesReader odd(clock, std::string("a\0b\0c", 5));
  std::vector<char16_t> buffer(8, u'#');
  std::uint32_t count = 99;
  EXPECT_EQ(StreamReadLine(odd, buffer.data(), 8, count), kStreamOk);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(std::u16string(buffer.data()), u"ab");
}

TEST(StreamReadLineTest, AReadOfOneByteLosesNothing) {
  // A pipe or a socket hands out what has arrived: a character may come in two reads.
  ce::TestClock clock;
  for (const std::vector<std::uint32_t>& pieces :
       {std::vector<std::uint32_t>{1}, {1, 2}, {3, 1}, {1, 1, 2}, {2, 1, 1, 2}}) {
    SCOPED_TRACE(::testing::PrintToString(pieces));
    BytesReader reader(clock, u"k\u00e9=v\n\u20acx\n");
    reader.pieces = pieces;
    std::vector<char16_t> buffer(16, u'#');
    std::uint32_t count = 99;
    std::vector<std::u16string> lines;
    int result = kStreamOk;
    while (result == kStreamOk) {
      result = StreamReadLine(reader, buffer.data(), 16, count);
      if (count > 0) lines.emplace_back(buffer.data(), count);
    }
    EXPECT_EQ(result, kStreamEnd);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"k\u00e9=v\n", u"\u20acx\n"}));
  }
}

TEST(StreamReadLineTest, ATimeOutBetweenACharactersBytesLosesNothing) {
  // A serial line or a socket answers a time-out (a buffered reader: nothing) when the second
  // byte of a character has not arrived yet; the reader is called again on a time-out.
  struct Case {
    const char* what;
    std::vector<int> waits;  // the answers between the first byte of "k" and the rest
    std::u16string text;
    int last;
  } cases[] = {
      {"a time-out", {kStreamTimeout}, u"k=v\n", kStreamEnd},
      {"nothing from a buffered reader", {kStreamOk, kStreamOk}, u"k=v\n", kStreamEnd},
      {"a broken line", {kStreamError}, u"", kStreamError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedReader reader;
    reader.AddBytes("k");
    for (int answer : c.waits) reader.AddResult(answer);
    reader.AddBytes(std::string("\0=\0v\0\n\0", 7));
    std::vector<char16_t> buffer(16, u'#');
    std::uint32_t count = 99;
    std::u16string text;
    int result = kStreamOk;
    for (int calls = 0; calls < 10 && (result == kStreamOk || result == kStreamTimeout); ++calls) {
      result = StreamReadLine(reader, buffer.data(), 16, count);
      text.append(buffer.data(), count);
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(result, c.last);
  }
}

}  // namespace
