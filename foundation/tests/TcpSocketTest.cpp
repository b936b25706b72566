#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/String.h"
#include "foundation/TcpSocket.h"
#include "foundation/TimerManager.h"
#include "platform/Network.h"
#include "support/LoopbackServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest a wait may take to end after what ends it (a time-out of a few hundred
// milliseconds, a close from another thread), scheduling delays of a busy machine included: far
// above those, far below the 20 s connect limit and the host's own TCP time-outs that would
// otherwise end it.
constexpr long long kTcpSocketPromptMs = 10000;

long long TcpSocketMsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string TcpSocketNameOf(TcpSocket& socket) {
  String name;
  socket.GetName(name);
  std::string out;
  for (const char16_t* p = name.GetWide(); *p != 0; ++p) out += static_cast<char>(*p);
  return out;
}

TEST(TcpSocketTest, SetAddressTakesDottedAddressesAndResolvesNames) {
  TcpSocket socket;
  EXPECT_EQ(socket.GetTimeout(), 45000u);
  EXPECT_EQ(socket.SetAddress("10.0.0.1", 80), kStreamOk);
  EXPECT_EQ(socket.GetAddress(), 0x0A000001u);
  EXPECT_EQ(socket.GetPort(), 80);
  EXPECT_EQ(TcpSocketNameOf(socket), "10.0.0.1");

  EXPECT_EQ(socket.SetAddress("localhost", 8080), kStreamOk);
  EXPECT_EQ(socket.GetAddress(), ce::kLoopbackIpv4);

  // Names that cannot be resolved (a label longer than any name allows is refused without asking a
  // name server) and malformed dotted addresses leave the address unresolved and the name empty.
  const std::string unresolvable = std::string(70, 'q') + ".invalid";
  for (const char* name : {unresolvable.c_str(), "1.2.3.4.5", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(socket.SetAddress(name, 80), kStreamError);
    EXPECT_EQ(socket.GetAddress(), TcpSocket::kUnresolved);
    EXPECT_EQ(TcpSocketNameOf(socket), "");
  }
  EXPECT_EQ(socket.Open(), kStreamError);  // nothing to connect to
}

TEST(TcpSocketTest, OperationsWithoutSocket) {
  TcpSocket socket;
  char buffer[4];
  std::uint32_t count = 77;
  EXPECT_FALSE(socket.IsOpen());
  EXPECT_EQ(socket.Read(buffer, sizeof buffer, count), kStreamNotOpen);
  EXPECT_EQ(socket.Send("x", 1, count), kStreamNotOpen);
  EXPECT_EQ(socket.WriteAll("x", 1, count), kStreamNotOpen);
  EXPECT_EQ(socket.Close(), 0);
}

TEST(TcpSocketTest, ConnectReadWriteAndPeerClose) {
  std::string received;
  LoopbackServer server([&](ce::StreamSocket& connection) {
    received = LoopbackServer::ReadHead(connection);
    LoopbackServer::SendAll(connection, "pong");
  });
  TcpSocket socket;
  ASSERT_EQ(socket.SetAddress("127.0.0.1", server.Port()), kStreamOk);
  ASSERT_EQ(socket.Open(), kStreamOk);
  EXPECT_TRUE(socket.IsOpen());
  EXPECT_EQ(socket.SetAddress("127.0.0.2", 1), kStreamError);  // not while open
  EXPECT_EQ(socket.GetAddress(), ce::kLoopbackIpv4);

  std::uint32_t count = 5;
  EXPECT_EQ(socket.WriteAll("", 0, count), kStreamOk);
  EXPECT_EQ(count, 5u);  // untouched
  EXPECT_EQ(socket.WriteAll("ping\r\n\r\n", 8, count), kStreamOk);
  EXPECT_EQ(count, 8u);

  std::string reply;
  while (reply.size() < 4) {
    char buffer[16];
    ASSERT_EQ(socket.Read(buffer, sizeof buffer, count), kStreamOk);
    reply.append(buffer, count);
  }
  EXPECT_EQ(reply, "pong");
  server.Stop();
  EXPECT_EQ(received, "ping\r\n\r\n");
  // The server closed: the next read fails with no bytes.
  char buffer[4];
  EXPECT_EQ(socket.Read(buffer, sizeof buffer, count), kStreamError);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(socket.Close(), 0);
  EXPECT_FALSE(socket.IsOpen());
}

TEST(TcpSocketTest, GuardedConnectTakesTheStreamTimeOut) {
  LoopbackServer server([](ce::StreamSocket& connection) { LoopbackServer::WaitForClose(connection); });
  TcpSocket socket;
  ASSERT_EQ(socket.SetAddress("127.0.0.1", server.Port()), kStreamOk);
  // Without a timer manager the time-out stays; with one it becomes the connect's time-out.
  ASSERT_EQ(socket.Connect(nullptr, 1500), kStreamOk);
  EXPECT_EQ(socket.GetTimeout(), 45000u);
  socket.Close();
  server.Stop();

  LoopbackServer second([](ce::StreamSocket& connection) { LoopbackServer::WaitForClose(connection); });
  ASSERT_EQ(socket.SetAddress("127.0.0.1", second.Port()), kStreamOk);
  ASSERT_EQ(socket.Connect(TimerManager::Instance(), 1500), kStreamOk);
  EXPECT_EQ(socket.GetTimeout(), 1500u);
  EXPECT_TRUE(socket.IsOpen());
  socket.Close();
  TimerManager::DestroyInstance();
}

TEST(TcpSocketTest, ConnectToAClosedPortFails) {
  std::uint16_t port = 0;
  {
    auto listener = ce::ListeningSocket::Create(ce::kLoopbackIpv4, 0);
    ASSERT_TRUE(listener);
    port = listener->LocalPort();
  }
  TcpSocket socket;
  ASSERT_EQ(socket.SetAddress("127.0.0.1", port), kStreamOk);
  EXPECT_EQ(socket.Connect(nullptr, 0), kStreamError);
  EXPECT_FALSE(socket.IsOpen());
}

TEST(TcpSocketTest, ReadAndSendTimeOutsLeaveTheConnectionOpen) {
  // A server that neither sends nor reads until the test ends.
  LoopbackServer server([](ce::StreamSocket& connection) {
    while (!connection.IsAborted()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  TcpSocket socket;
  ASSERT_EQ(socket.SetAddress("127.0.0.1", server.Port()), kStreamOk);
  ASSERT_EQ(socket.Open(), kStreamOk);
  ASSERT_EQ(socket.SetTimeout(300), kStreamOk);

  char buffer[16];
  std::uint32_t count = 0;
  const auto start = Clock::now();
  EXPECT_EQ(socket.Read(buffer, sizeof buffer, count), kStreamTimeout);
  EXPECT_GE(TcpSocketMsSince(start), 250);
  EXPECT_LT(TcpSocketMsSince(start), kTcpSocketPromptMs);
  EXPECT_TRUE(socket.IsOpen());

  // The server reads nothing: sends fill the buffers and then time out.
  const std::string block(1 << 20, 'z');
  int result = kStreamOk;
  for (int i = 0; i < 256 && result == kStreamOk; ++i) result = socket.WriteAll(block.data(), 1 << 20, count);
  EXPECT_EQ(result, kStreamTimeout);
  EXPECT_TRUE(socket.IsOpen());
}

TEST(TcpSocketTest, CloseFromAnotherThreadEndsABlockedRead) {
  LoopbackServer server([](ce::StreamSocket& connection) { LoopbackServer::WaitForClose(connection); });
  TcpSocket socket;
  ASSERT_EQ(socket.SetAddress("127.0.0.1", server.Port()), kStreamOk);
  ASSERT_EQ(socket.Open(), kStreamOk);
  socket.SetTimeout(static_cast<std::uint32_t>(-1));  // no limit
  std::atomic<int> result{-1};
  std::thread reader([&] {
    char buffer[8];
    std::uint32_t count = 0;
    result = socket.Read(buffer, sizeof buffer, count);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(result.load(), -1);
  const auto start = Clock::now();
  socket.Close();
  reader.join();
  EXPECT_LT(TcpSocketMsSince(start), kTcpSocketPromptMs);
  EXPECT_EQ(result.load(), kStreamError);
}

TEST(TcpSocketTest, CloseFromAnotherThreadAbandonsAHangingConnect) {
  // A listener that accepts nothing: once its queue is full, further connects hang.
  auto listener = ce::ListeningSocket::Create(ce::kLoopbackIpv4, 0, 0);
  ASSERT_TRUE(listener);
  std::vector<std::shared_ptr<ce::StreamSocket>> fillers;
  bool hangs = false;
  for (int i = 0; i < 16 && !hangs; ++i) {
    auto filler = ce::StreamSocket::Create();
    ASSERT_TRUE(filler);
    hangs = !filler->Connect(ce::kLoopbackIpv4, listener->LocalPort(), 200);
    fillers.push_back(filler);
  }
  if (!hangs) GTEST_SKIP() << "the host completes every loopback connect";

  TcpSocket socket;
  ASSERT_EQ(socket.SetAddress("127.0.0.1", listener->LocalPort()), kStreamOk);
  std::atomic<int> result{-1};
  std::thread connector([&] { result = socket.Connect(nullptr, 0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(result.load(), -1);
  const auto start = Clock::now();
  socket.OnGuardTimer();
  connector.join();
  EXPECT_LT(TcpSocketMsSince(start), kTcpSocketPromptMs);
  EXPECT_EQ(result.load(), kStreamError);
  EXPECT_FALSE(socket.IsOpen());
}

}  // namespace

TEST(TcpSocketTest, ConnectLimitEndsAConnectThatTheServerNeverTakes) {
  // A listener that accepts nothing: once its backlog is full, further connects hang until the
  // limit ends them.
  auto listener = ce::ListeningSocket::Create(ce::kLoopbackIpv4, 0, 1);
  ASSERT_TRUE(listener);
  std::vector<std::unique_ptr<TcpSocket>> sockets;
  bool limited = false;
  for (int i = 0; i < 32 && !limited; ++i) {
    sockets.push_back(std::make_unique<TcpSocket>());
    ASSERT_EQ(sockets.back()->SetAddress("127.0.0.1", listener->LocalPort()), kStreamOk);
    const auto start = std::chrono::steady_clock::now();
    const int result = sockets.back()->Connect(nullptr, 0, 200);
    const auto took = std::chrono::steady_clock::now() - start;
    if (result != kStreamOk) {
      limited = true;
      EXPECT_GE(took, std::chrono::milliseconds(150));
      EXPECT_LT(took, std::chrono::milliseconds(kTcpSocketPromptMs));
      EXPECT_FALSE(sockets.back()->IsOpen());
    }
  }
  EXPECT_TRUE(limited) << "the backlog never filled";
}
