/*
 * Runs the TCP socket wrappers against each other over loopback, with listeners on port 0 so that
 * the system picks a free port. A single thread plays both ends while connecting and exchanging
 * bytes, which works because every wait has a time limit. A second thread appears where a blocked
 * wait has to be ended from outside.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Network.h"

namespace ce {
namespace {

using Clock = std::chrono::steady_clock;

// The longest a wait may take to end after what ends it, scheduling delays of a busy machine
// included: far below the host's own TCP time-outs.
constexpr long long kTcpPromptMs = 10000;

long long TcpMsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(TcpTest, ConnectAcceptAndExchange) {
  auto listener = ListeningSocket::Create(kLoopbackIpv4, 0);
  ASSERT_TRUE(listener);
  ASSERT_NE(listener->LocalPort(), 0);
  auto client = StreamSocket::Create();
  ASSERT_TRUE(client);
  // Succeeds before Accept is called: the system completes the handshake for a listening socket
  // and queues the connection.
  ASSERT_TRUE(client->Connect(kLoopbackIpv4, listener->LocalPort(), 2000));
  EXPECT_TRUE(client->DisableLinger());
  auto server = listener->Accept(2000);
  ASSERT_TRUE(server);

  ASSERT_EQ(client->WaitWritable(1000), SocketWait::kReady);
  EXPECT_EQ(client->Send("hello", 5), 5);
  ASSERT_EQ(server->WaitReadable(1000), SocketWait::kReady);
  char buffer[16];
  EXPECT_EQ(server->Receive(buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_FALSE(server->HasException());

  // Nothing more: the wait times out; after the peer's close the socket reads its end.
  auto start = Clock::now();
  EXPECT_EQ(server->WaitReadable(100), SocketWait::kTimeout);
  // TcpMsSince cuts off fractions, so a wait of 99.9 ms reads as 99; the bound of 90 leaves room
  // for that and for coarse timers.
  EXPECT_GE(TcpMsSince(start), 90);
  client.reset();
  // A closed peer counts as readable, and Receive then gives 0, distinct from the -1 it gives
  // after an abort.
  ASSERT_EQ(server->WaitReadable(1000), SocketWait::kReady);
  EXPECT_EQ(server->Receive(buffer, sizeof buffer), 0);
}

TEST(TcpTest, RefusedConnectAndNoClient) {
  std::uint16_t port = 0;
  {
    auto listener = ListeningSocket::Create(kLoopbackIpv4, 0);
    ASSERT_TRUE(listener);
    port = listener->LocalPort();
    EXPECT_EQ(listener->Accept(20), nullptr);
  }
  auto client = StreamSocket::Create();
  ASSERT_TRUE(client);
  EXPECT_FALSE(client->Connect(kLoopbackIpv4, port, 2000));
}

TEST(TcpTest, AbortEndsWaitsOnOtherThreads) {
  auto listener = ListeningSocket::Create(kLoopbackIpv4, 0);
  ASSERT_TRUE(listener);
  auto client = StreamSocket::Create();
  ASSERT_TRUE(client->Connect(kLoopbackIpv4, listener->LocalPort(), 2000));
  auto server = listener->Accept(2000);
  ASSERT_TRUE(server);

  SocketWait result = SocketWait::kReady;
  // With -1 the wait has no time limit, so Abort has to end it. The result is read after join,
  // which orders the two threads' accesses.
  std::thread waiter([&] { result = client->WaitReadable(-1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = Clock::now();
  client->Abort();
  waiter.join();
  EXPECT_LT(TcpMsSince(start), kTcpPromptMs);
  EXPECT_EQ(result, SocketWait::kAborted);
  EXPECT_TRUE(client->IsAborted());
  char byte;
  EXPECT_EQ(client->Receive(&byte, 1), -1);
  EXPECT_EQ(client->Send("x", 1), -1);
  EXPECT_FALSE(client->Connect(kLoopbackIpv4, listener->LocalPort(), 100));
}

}  // namespace
}  // namespace ce
