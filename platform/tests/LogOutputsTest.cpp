// The outputs behind the log: debug text outputs, log files and datagrams.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/DatagramSocket.h"
#include "platform/DebugOutput.h"
#include "platform/LogFile.h"
#include "platform/TestDeviceRoot.h"

namespace {

// The `%s` must come back verbatim, since the text is recorded and not used as a format. The null
// call must add no entry, so the debugger list holds exactly one text.
TEST(DebugOutputTest, CaptureRecordsEachOutputSeparately) {
  ce::DebugOutputCapture capture;
  ce::OutputDebugStringW(u"to the debugger %s");
  ce::KernelDebugOutputW(u"to the kernel");
  ce::OutputDebugStringW(nullptr);
  EXPECT_EQ(capture.Texts(ce::DebugOutputCapture::kDebugger), std::vector<std::u16string>{u"to the debugger %s"});
  EXPECT_EQ(capture.Texts(ce::DebugOutputCapture::kKernel), std::vector<std::u16string>{u"to the kernel"});
  capture.Clear();
  EXPECT_TRUE(capture.Texts(ce::DebugOutputCapture::kDebugger).empty());
}

// Reads the files back through the host's file system rather than through LogFile, so the tests
// see what really reached the file.
class LogFileTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& name) const {
    // Binary mode keeps every byte as written. A missing file gives an empty string, the same as
    // an empty file.
    std::ifstream in(root_.HostFolder() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ce::TestDeviceRoot root_;
};

TEST_F(LogFileTest, WritesTruncatesAndGoesOnAtTheEnd) {
  auto file = ce::LogFile::OpenAlways(u"\\Nav.log");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("abcdef", 6));
  EXPECT_TRUE(file->Flush());
  EXPECT_EQ(Read("Nav.log"), "abcdef");  // visible at once
  // Truncating moves the write position as well: "abcdef" becomes "ab", and "XY" lands at offset
  // 2, which gives "abXY".
  EXPECT_TRUE(file->Truncate(2));
  EXPECT_TRUE(file->Write("XY", 2));
  EXPECT_EQ(Read("Nav.log"), "abXY");
  // Opening an existing file keeps it and writes from its start.
  file.reset();
  // The other spelling must reach the same host file, and the write replaces only the first byte:
  // "abXY" becomes "1bXY".
  file = ce::LogFile::OpenAlways(u"\\NAV.LOG");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->Write("1", 1));
  EXPECT_EQ(Read("Nav.log"), "1bXY");
  EXPECT_EQ(ce::LogFile::OpenAlways(u"\\Missing\\Nav.log"), nullptr);
}

TEST_F(LogFileTest, MoveRefusesAnExistingTarget) {
  // The file object is a temporary that ends with the statement, so neither file is held open by
  // the test when it is moved or deleted.
  ce::LogFile::OpenAlways(u"\\a.log")->Write("a", 1);
  ce::LogFile::OpenAlways(u"\\b.log")->Write("b", 1);
  EXPECT_TRUE(ce::LogFile::Exists(u"\\A.LOG"));
  EXPECT_FALSE(ce::LogFile::Move(u"\\a.log", u"\\b.log"));
  EXPECT_EQ(Read("b.log"), "b");
  EXPECT_TRUE(ce::LogFile::Delete(u"\\b.log"));
  EXPECT_FALSE(ce::LogFile::Exists(u"\\b.log"));
  EXPECT_TRUE(ce::LogFile::Move(u"\\a.log", u"\\b.log"));
  EXPECT_EQ(Read("b.log"), "a");
  EXPECT_FALSE(ce::LogFile::Exists(u"\\a.log"));
  EXPECT_FALSE(ce::LogFile::Delete(u"\\a.log"));
}

TEST(DatagramSocketTest, DottedAddresses) {
  const struct {
    const char* text;
    std::uint32_t address;
  } cases[] = {
      {"127.0.0.1", 0x7F000001u}, {"10.1.2.3", 0x0A010203u}, {"256.0.0.1", ce::kInvalidIpv4},
      {"1.2.3", ce::kInvalidIpv4}, {"", ce::kInvalidIpv4},      {nullptr, ce::kInvalidIpv4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(ce::ParseDottedIpv4(c.text), c.address);
  }
  std::uint32_t address = 0;
  EXPECT_TRUE(ce::ResolveIpv4("localhost", &address));
  // Only the top byte is compared, so any address in 127.x.x.x is accepted for localhost.
  EXPECT_EQ(address >> 24, 127u);
}

TEST(DatagramSocketTest, SendsOneDatagramOverLoopback) {
  auto receiver = ce::DatagramSocket::Create();
  auto sender = ce::DatagramSocket::Create();
  ASSERT_TRUE(receiver && sender);
  // Port 0 lets the system pick a free port, so parallel runs do not collide; LocalPort then tells
  // the sender where to send.
  ASSERT_TRUE(receiver->Bind(0x7F000001u, 0));
  ASSERT_NE(receiver->LocalPort(), 0);
  char buffer[16];
  // Must come before the send: with nothing queued, a zero timeout returns -1 at once.
  EXPECT_EQ(receiver->Receive(buffer, sizeof buffer, 0), -1);
  ASSERT_TRUE(sender->SendTo(0x7F000001u, receiver->LocalPort(), "hello", 5));
  // The result is the length of the datagram, 5, not the 16 bytes of room. No terminator is added
  // to the count, so the text is built with its length.
  ASSERT_EQ(receiver->Receive(buffer, sizeof buffer, 5000), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
}

}  // namespace
