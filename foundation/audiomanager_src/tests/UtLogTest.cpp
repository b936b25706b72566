// Log lines, their outputs (debug outputs, log file with rotation and truncation, UDP) and the
// assertion reports.
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/audiomanager_src/util/UtLog.h"
#include "foundation/audiomanager_src/util/UtLogChannel.h"
#include "foundation/audiomanager_src/util/UtLogSink.h"
#include "foundation/audiomanager_src/util/UtThreadName.h"
#include "foundation/audiomanager_src/util/UtUdpSender.h"
#include "foundation/audiomanager_src/util/UtilAssert.h"
#include "platform/Clock.h"
#include "platform/DatagramSocket.h"
#include "platform/DebugOutput.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"

namespace {

// Passes its arguments on as a va_list and checks that the returned length matches the place of
// the terminator.
std::u16string FormatLine(const UtLogChannel& channel, const char16_t* format, ...) {
  char16_t line[UtLog::kLineChars];
  va_list args;
  va_start(args, format);
  const std::size_t length = UtLog::FormatLine(line, channel, format, args);
  va_end(args);
  EXPECT_EQ(std::u16string(line).size(), length);
  return std::u16string(line, length);
}

// The header of every line while the test clock stands at its start (100000 ms).
const std::u16string kHeader = u"<4>[glob.const]TC =    100000| ";

// Each test gets its own sink, so channel names registered by one test are not found in another,
// and a test clock that stands still, so the tick in the header is known.
class UtLogTest : public ::testing::Test {
 protected:
  ce::TestClock clock_;
  UtSmartPtr<UtLogSink> sink_ = UtLogSink::Create();
};

TEST_F(UtLogTest, LineHasHeaderAndLineEnd) {
  UtLogChannel channel(u"TEST", 0, sink_);
  UtLogChannel raw(u"RAW", UtLogChannel::kFlagNoLineEnd, sink_);
  const std::u16string filler(600, u'x');
  const struct {
    const char* what;
    const UtLogChannel& channel;
    const char16_t* format;
    std::u16string expected;
  } cases[] = {
      {"no line feed gets CR LF", channel, u"plain", kHeader + u"plain\r\n"},
      {"a line feed gets nothing", channel, u"ends\n", kHeader + u"ends\n"},
      {"flag 0x40000000 gets nothing", raw, u"raw", kHeader + u"raw"},
      {"empty message", channel, u"", kHeader + u"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FormatLine(c.channel, c.format), c.expected);
  }
  // A message that fills the buffer is cut, and its last two characters become the line end.
  const std::u16string full = FormatLine(channel, u"%s", filler.c_str());
  ASSERT_EQ(full.size(), UtLog::kLineChars - 1);
  EXPECT_EQ(full.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(full.substr(full.size() - 3), u"x\r\n");
  // Room for exactly the line end: appended.
  const std::u16string fits(UtLog::kLineChars - 3 - kHeader.size(), u'y');
  // Header, text and CR LF add up to kLineChars - 1, so the terminator takes the last place and
  // nothing is cut.
  EXPECT_EQ(FormatLine(channel, u"%s", fits.c_str()), kHeader + fits + u"\r\n");
}

TEST_F(UtLogTest, HeaderShowsThreadNameTickAndNesting) {
  UtLogChannel channel(u"TEST", 0, sink_);
  clock_.Advance(1234);
  // 100000 + 1234 gives the tick 101234. %hs takes a narrow string inside the wide format.
  EXPECT_EQ(FormatLine(channel, u"%d|%s|%hs", 7, u"w", "n"), u"<4>[glob.const]TC =    101234| 7|w|n\r\n");
  UtThreadNameRecord record{u"worker", 3};
  UtThreadName::Set(&record);
  EXPECT_EQ(FormatLine(channel, u"m"), u"<4>[worker    ]TC =    101234|>>> m\r\n");
  // The record is changed without another Set: the thread keeps the pointer and reads the record
  // again for the next line. The name is cut to ten characters and the 40 marks to 23.
  record = {u"a-very-long-thread-name", 40};
  EXPECT_EQ(FormatLine(channel, u"m"), u"<4>[a-very-lon]TC =    101234|" + std::u16string(23, u'>') + u" m\r\n");
  // Detaches the record before it goes out of scope, as only its pointer was stored.
  UtThreadName::Set(nullptr);
}

TEST_F(UtLogTest, CheckFormatCountsPlaceholders) {
  // "%%" is a literal percent sign and counts nothing, so "%%%d" has one placeholder; a null
  // format counts 0 as well.
  const struct {
    const char16_t* format;
    int count;
  } cases[] = {
      {u"put a message (%s) to channel %d (%s) \n", 3},
      {u"100%% sure", 0},
      {u"%%%d", 1},
      {u"", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(UtLogChannel::CheckFormat(c.format), c.count);
  }
}

TEST_F(UtLogTest, LinesGoToTheOutputsOfTheMask) {
  ce::DebugOutputCapture capture;
  UtLogChannel channel(u"TEST", 0, sink_);
  EXPECT_EQ(channel.OutputMask(), UtLogChannel::kOutputDebug);  // the default
  EXPECT_EQ(channel.Flags(), UtLogChannel::kDefaultFlags);
  channel.Printf(u"one %d", 1);
  channel.SetOutputMask(UtLogChannel::kOutputDebug | UtLogChannel::kOutputKernel);
  channel.Printf(u"two %s", u"50%");  // the kernel output takes the line as text, not as a format
  channel.SetOutputMask(0);
  channel.Printf(u"none");
  // Flags of -1 switch the channel off, even though its output mask is still the default.
  UtLogChannel off(u"OFF", -1, sink_);
  off.Printf(u"never");

  using Output = ce::DebugOutputCapture;
  EXPECT_EQ(capture.Texts(Output::kDebugger),
            (std::vector<std::u16string>{kHeader + u"one 1\r\n", kHeader + u"two 50%\r\n"}));
  EXPECT_EQ(capture.Texts(Output::kKernel), (std::vector<std::u16string>{kHeader + u"two 50%\r\n"}));
}

TEST_F(UtLogTest, ChannelsRegisterByName) {
  UtLogChannel first(u"NAME", 0, sink_);
  UtLogChannel second(u"NAME", 0, sink_);
  // Both channels exist before this call, yet `first` is found after it: AttachSink enters the
  // name, not the constructor.
  first.AttachSink();
  EXPECT_EQ(sink_->FindChannel(u"NAME"), &first);
  second.AttachSink();
  EXPECT_EQ(sink_->FindChannel(u"NAME"), &second);
  EXPECT_EQ(sink_->FindChannel(u"OTHER"), nullptr);
}

TEST_F(UtLogTest, AssertReportsOnTheAlwaysChannel) {
  UtLogChannel& always = UtLog::AlwaysChannel();
  EXPECT_EQ(UtLogSink::Instance()->FindChannel(u"ALWAYS"), &always);
  // The channel is shared by the process, so the flags read here are put back at the end.
  const std::int32_t flags = always.Flags();
  // Earlier reports may have cleared the "written before" bit.
  EXPECT_EQ(flags | UtLogChannel::kFlagFileWritten, 0xFFFFF | UtLogChannel::kDefaultFlags);
  ce::DebugOutputCapture capture;
  const long asserts = UtilAssertCount();
  EXPECT_EQ(UtilAssert("x > 0", "src/Widget.cpp", 42), 0);
  // Printing a report clears the bit, which is why the check above ORs it in.
  EXPECT_EQ(always.Flags() & UtLogChannel::kFlagFileWritten, 0);
  const int value = 0;
  // UT_ASSERT gives the condition's value back, so code can report and branch in one expression.
  EXPECT_FALSE(UT_ASSERT(value == 1));
  // Two reports were printed, but the count rose by one: printing and counting are not the same
  // step.
  EXPECT_EQ(UtilAssertCount(), asserts + 1);
  const std::vector<std::u16string> texts = capture.Texts(ce::DebugOutputCapture::kDebugger);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], kHeader + u"UTIL_ASSERT COND 'x > 0' failed\r\n src/Widget.cpp(42): \r\n");

  // Without the report bit, or with the channel off, nothing is printed.
  capture.Clear();
  always.SetFlags(flags & ~UtLogChannel::kFlagReportAsserts);
  UtilAssert("a", "b", 1);
  // -1 has the report bit set too, so here it is the switched-off channel that stops the line.
  always.SetFlags(-1);
  UtilAssert("a", "b", 1);
  always.SetFlags(flags);
  EXPECT_TRUE(capture.Texts(ce::DebugOutputCapture::kDebugger).empty());
}

// The log file in a private device root, for the program "\Storage\Nav.exe".
class UtLogFileTest : public ::testing::Test {
 protected:
  // The log file's name is derived from the module path, so the path is set before a sink is made;
  // "\Storage\Nav.exe" leads to "Storage/Nav.log" in the host folder.
  void SetUp() override {
    std::filesystem::create_directories(root_.HostFolder() + "/Storage");
    ce::SetModulePath(u"\\Storage\\Nav.exe");
  }
  // The default mask is static; left with the file bit it would make later sinks open log files
  // too.
  void TearDown() override { UtLogChannel::SetDefaultOutputMask(UtLogChannel::kOutputDebug); }

  std::string HostPath(const std::string& name) const { return root_.HostFolder() + "/Storage/" + name; }
  void WriteHostFile(const std::string& name, const std::string& content) const {
    std::ofstream(HostPath(name), std::ios::binary) << content;
  }
  std::string ReadHostFile(const std::string& name) const {
    std::ifstream in(HostPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The file's text after its byte-order signature (which must be there).
  std::u16string ReadLog(const std::string& name) const {
    const std::string bytes = ReadHostFile(name);
    EXPECT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      // Two bytes make one character, low byte first: 41 00 gives 'A'. The casts to unsigned char
      // keep a byte such as E9 from being sign-extended into the high half.
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return text;
  }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
};

TEST_F(UtLogFileTest, FileOpensOnlyWhenTheDefaultMaskSelectsIt) {
  EXPECT_FALSE(UtLogSink::Create()->HasLogFile());
  EXPECT_FALSE(std::filesystem::exists(HostPath("Nav.log")));
  // The mask is read when a sink or a channel is made, so it has to be set before both.
  UtLogChannel::SetDefaultOutputMask(UtLogChannel::kOutputDebug | UtLogChannel::kOutputFile);
  UtSmartPtr<UtLogSink> sink = UtLogSink::Create();
  EXPECT_TRUE(sink->HasLogFile());
  UtLogChannel channel(u"TEST", 0, sink);
  EXPECT_EQ(channel.OutputMask(), UtLogChannel::kOutputDebug | UtLogChannel::kOutputFile);
  channel.SetOutputMask(UtLogChannel::kOutputFile);
  channel.Printf(u"first");
  channel.Printf(u"second\n");
  // The sink is still open here, so the lines must be in the file already, not just in a buffer.
  EXPECT_EQ(ReadLog("Nav.log"), kHeader + u"first\r\n" + kHeader + u"second\n");
}

TEST_F(UtLogFileTest, LogFileNameFollowsTheModulePath) {
  // Both ".exe" parts of "\A.exe\B.exe" are replaced, the folder's too, and case matters: ".EXE"
  // is not matched, so ".log" is appended.
  const struct {
    const char16_t* module;
    const char16_t* log;
  } cases[] = {
      {u"\\Storage\\Nav.exe", u"\\Storage\\Nav.log"},
      {u"\\A.exe\\B.exe", u"\\A.log\\B.log"},
      // Without ".exe" the name gets ".log" appended instead of naming the program itself.
      {u"\\Storage\\Nav", u"\\Storage\\Nav.log"},
      {u"\\Storage\\Nav.EXE", u"\\Storage\\Nav.EXE.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.module)));
    EXPECT_EQ(UtLogSink::LogFileName(c.module), c.log);
  }
  // A program without extension keeps its file.
  WriteHostFile("Nav", "program");
  UtLogChannel::SetDefaultOutputMask(UtLogChannel::kOutputFile);
  ce::SetModulePath(u"\\Storage\\Nav");
  EXPECT_TRUE(UtLogSink::Create()->HasLogFile());
  EXPECT_EQ(ReadHostFile("Nav"), "program");
  EXPECT_EQ(ReadHostFile("Nav.log"), "\xFF\xFE");
}

TEST_F(UtLogFileTest, OpeningRotatesTheThreeNewestLogs) {
  WriteHostFile("Nav.log", "newest");
  WriteHostFile("Nav2.log", "older");
  WriteHostFile("Nav3.log", "oldest");
  UtLogChannel::SetDefaultOutputMask(UtLogChannel::kOutputFile);
  EXPECT_TRUE(UtLogSink::Create()->HasLogFile());
  // Contents move one name on: "newest" from Nav.log to Nav2.log, "older" from Nav2.log to
  // Nav3.log, and "oldest" is dropped.
  EXPECT_EQ(ReadHostFile("Nav.log"), "\xFF\xFE");
  EXPECT_EQ(ReadHostFile("Nav2.log"), "newest");
  EXPECT_EQ(ReadHostFile("Nav3.log"), "older");

  // With only the .log present, it becomes 2.log and no 3.log appears.
  std::filesystem::remove(HostPath("Nav2.log"));
  std::filesystem::remove(HostPath("Nav3.log"));
  WriteHostFile("Nav.log", "only");
  EXPECT_TRUE(UtLogSink::Create()->HasLogFile());
  EXPECT_EQ(ReadHostFile("Nav2.log"), "only");
  EXPECT_FALSE(std::filesystem::exists(HostPath("Nav3.log")));
}

TEST_F(UtLogFileTest, LargeFileIsCutBackToTheNotice) {
  UtLogChannel::SetDefaultOutputMask(UtLogChannel::kOutputFile);
  UtSmartPtr<UtLogSink> sink = UtLogSink::Create();
  UtLogChannel channel(u"TEST", 0, sink);
  const std::u16string message(400, u'x');
  const std::size_t lineBytes = 2 * (kHeader.size() + message.size() + 2);
  // A line has 31 header characters, 400 of text and 2 for its end: 433 characters or 866 bytes.
  // 512000 / 866 is 591, so 591 lines (511806 bytes) stay below the limit and the 592nd (512672
  // bytes) passes it.
  const std::size_t linesBeforeCut = UtLogSink::kTruncateAfterBytes / lineBytes + 1;
  for (std::size_t i = 0; i + 1 < linesBeforeCut; ++i) channel.Printf(u"%s", message.c_str());
  // FileBytes leaves the two signature bytes out, so the file itself is two bytes longer.
  EXPECT_EQ(sink->FileBytes(), static_cast<long>((linesBeforeCut - 1) * lineBytes));
  EXPECT_EQ(ReadHostFile("Nav.log").size(), 2 + (linesBeforeCut - 1) * lineBytes);
  channel.Printf(u"%s", message.c_str());  // passes 512000 bytes
  // The count restarts at 0 although the notice is in the file; the line that passed the limit is
  // cut away with the rest.
  EXPECT_EQ(sink->FileBytes(), 0);
  channel.Printf(u"after");
  EXPECT_EQ(ReadLog("Nav.log"), u"*** LOG FILE TRUNCATED ****\n" + kHeader + u"after\r\n");
}

TEST_F(UtLogTest, DatagramReachesTheLoopbackPort) {
  std::unique_ptr<ce::DatagramSocket> receiver = ce::DatagramSocket::Create();
  ASSERT_NE(receiver, nullptr);
  // Port 0 lets the system pick a free one, which the sender's default port is then set to.
  ASSERT_TRUE(receiver->Bind(ce::ParseDottedIpv4("127.0.0.1"), 0));
  const std::uint16_t defaultPort = UtUdpSender::DefaultPort();
  EXPECT_EQ(defaultPort, 514);
  UtUdpSender::SetDefaultPort(receiver->LocalPort());

  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    sink_->SetUdpHost(host);
    UtLogChannel channel(u"TEST", 0, sink_);
    channel.SetOutputMask(UtLogChannel::kOutputUdp);
    channel.Printf(u"caf\u00e9 %d", 5);
    char buffer[600];
    const int n = receiver->Receive(buffer, sizeof buffer, 5000);
    ASSERT_GT(n, 0);
    // One datagram per line, in the ANSI code page, without terminator.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), "<4>[glob.const]TC =    100000| caf\xE9 5\r\n");
  }

  // A sink made while the default mask holds 0x10 sends to 127.0.0.1.
  UtLogChannel::SetDefaultOutputMask(UtLogChannel::kOutputUdp);
  UtSmartPtr<UtLogSink> sink = UtLogSink::Create();
  // Reset at once, as the sink has taken its host already; the channel made next selects UDP by
  // its own mask.
  UtLogChannel::SetDefaultOutputMask(UtLogChannel::kOutputDebug);
  UtLogChannel channel(u"TEST", 0, sink);
  channel.SetOutputMask(UtLogChannel::kOutputUdp);
  channel.Printf(u"default");
  char buffer[600];
  const int n = receiver->Receive(buffer, sizeof buffer, 5000);
  // A failed receive gives an empty string, so a negative count is not cast to a huge length.
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "<4>[glob.const]TC =    100000| default\r\n");
  // The default port is static, so the earlier value is put back for later tests.
  UtUdpSender::SetDefaultPort(defaultPort);
}

}  // namespace
