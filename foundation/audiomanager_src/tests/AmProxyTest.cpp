// The audio-manager client against the stand-in server in a second process.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/audiomanager_src/audiomanagement/AmMessage.h"
#include "foundation/audiomanager_src/communication/Communicator.h"
#include "foundation/audiomanager_src/communication/SharedMemory.h"
#include "foundation/audiomanager_src/core/AmProxy.h"
#include "foundation/audiomanager_src/util/UtLogChannel.h"
#include "platform/DebugOutput.h"
#include "platform/NamedObject.h"
#include "support/AudioManagerProcess.h"

namespace {

// Channels of the stand-in: 0 AudioManager, 1 VolumeControl, 2 Navigation, 3 MediaPlayer.
constexpr int kNavigation = 2;

// Gives a test its own named objects, with the server in a second process. The server's output
// lines show when a message has arrived there, since a request only puts it into a ring. The
// server normally starts before the first proxy, because a proxy looks its channel up once, when
// it is made.
class AmProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // Process id and counter give names such as "amtest-1234-1", so neither an earlier test nor a
    // parallel run of the program shares the area, mutex or events.
    UseNamespace("amtest-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  }
  void TearDown() override {
    // The proxies go first: their destructors still send DeRegister through the area, which must
    // exist until then, and the server is still running.
    proxies_.clear();
    server_.Stop();
    area_.reset();
    if (!keepObjects_) ce::RemoveNamedObjects();
  }

  void UseNamespace(const std::string& ns) {
    ns_ = ns;
    ce::SetNamedObjectNamespace(ns_);
  }
  // The area of CreateAmProxy lives as long as the process, so its objects must too: they keep
  // one namespace per process and are removed when the test program ends.
  void UseProcessNamespace() {
    static const std::string ns = [] {
      static const std::string name = "amtest-" + std::to_string(getpid()) + "-process";
      // `name` is static, so the handler can use it without a capture, and it is constructed
      // before the handler is registered, so it is destroyed only after the handler has run.
      std::atexit([] {
        ce::SetNamedObjectNamespace(name);
        ce::RemoveNamedObjects();
      });
      return name;
    }();
    UseNamespace(ns);
    keepObjects_ = true;
  }

  void StartServer(std::vector<std::string> extra = {}) {
    // The extra arguments follow the namespace: {"--focus-timeout-ms", "100"} gives four arguments
    // in all. The server gets the namespace set at this moment, so UseProcessNamespace must run
    // before this.
    std::vector<std::string> args{"--namespace", ns_};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server_.Start(args));
  }
  SharedMemory& Area() {
    // Opened on first use, so a test decides by its order of calls whether the server or the
    // client makes the area.
    if (!area_) area_ = std::make_unique<SharedMemory>(am_area::kName, am_area::kSize);
    return *area_;
  }
  AmProxy& MakeProxy(const char16_t* name) {
    proxies_.push_back(std::make_unique<AmProxy>(name, &Area()));
    return *proxies_.back();
  }
  // Waits for one message on the proxy and returns its code, or -1 when none came.
  static int NextCode(AmProxy& proxy, int ms = 5000) {
    int code = -1;
    // -1 is none of the waiter's codes, so a timeout can't be taken for kOther, which is 0.
    return proxy.GetMessageWaiter()->Wait(&code, ms) ? code : -1;
  }
  std::int32_t RingField(int channel, std::size_t offset) {
    SharedMemoryLock lock(Area());
    return am_area::Field(Area().View(), channel, offset);
  }

  std::string ns_;
  bool keepObjects_ = false;
  AudioManagerProcess server_;
  std::unique_ptr<SharedMemory> area_;
  std::vector<std::unique_ptr<AmProxy>> proxies_;
};

TEST_F(AmProxyTest, RegistersOnItsChannel) {
  StartServer();
  AmProxy& proxy = MakeProxy(u"Navigation");
  // Holds without waiting for the server to read Register: the state comes from the record's
  // number field in the area, not from an answer.
  EXPECT_EQ(proxy.GetRegistrationState(), 1);
  EXPECT_TRUE(proxy.IsRegistered());
  EXPECT_TRUE(server_.WaitForLine("recv Register from 2 to 0"));
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kOther);  // AliveOk
  EXPECT_EQ(proxy.GetChannelValue(), 0);
}

TEST_F(AmProxyTest, AudioFocusIsRequestedGrantedAndReleased) {
  StartServer();
  AmProxy& proxy = MakeProxy(u"Navigation");
  ASSERT_TRUE(server_.WaitForLine("sent AliveOk to 2"));
  // AliveOk must be taken out first, since a wait returns the oldest message and the next one
  // would otherwise report kOther.
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kOther);

  // The focus is answered with the channel's volume: VolumeChanged, the value its percent.
  EXPECT_TRUE(proxy.RequestAudioFocus());
  EXPECT_TRUE(server_.WaitForLine("focus 2"));
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kVolumeChanged);
  EXPECT_EQ(proxy.GetChannelValue(), 100);

  // A new volume reaches the holder the same way.
  ASSERT_TRUE(server_.Command("volume 40"));
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kVolumeChanged);
  EXPECT_EQ(proxy.GetChannelValue(), 40);

  EXPECT_TRUE(proxy.ReleaseAudioFocus());
  // The release is only queued by the call above; this wait makes sure the server has handled it
  // before the value is read.
  EXPECT_TRUE(server_.WaitForLine("focus none"));
  EXPECT_EQ(proxy.GetChannelValue(), 0);  // silent without the focus
  EXPECT_TRUE(proxy.RequestAudioFocus());
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kVolumeChanged);
  // The server keeps the volume while nobody holds the focus: the value went 100, 40, 0 and is 40
  // again.
  EXPECT_EQ(proxy.GetChannelValue(), 40);
}

TEST_F(AmProxyTest, FocusHeldTooLongTimesOut) {
  StartServer({"--focus-timeout-ms", "100"});
  AmProxy& proxy = MakeProxy(u"Navigation");
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kOther);
  ASSERT_TRUE(proxy.RequestAudioFocus());
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kVolumeChanged);
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kFocusTimeout);
  EXPECT_EQ(proxy.GetChannelValue(), 0);
}

TEST_F(AmProxyTest, FocusTakenByAnotherProgramTimesOut) {
  StartServer();
  AmProxy& navigation = MakeProxy(u"Navigation");
  AmProxy& player = MakeProxy(u"MediaPlayer");
  EXPECT_EQ(NextCode(navigation), AmMessageWaiter::kOther);
  EXPECT_EQ(NextCode(player), AmMessageWaiter::kOther);
  ASSERT_TRUE(navigation.RequestAudioFocus());
  EXPECT_EQ(NextCode(navigation), AmMessageWaiter::kVolumeChanged);
  ASSERT_TRUE(player.RequestAudioFocus());
  // The old holder gets the same code as after a timeout, although no time limit was passed to the
  // server; losing the focus to another channel is reported alike.
  EXPECT_EQ(NextCode(navigation), AmMessageWaiter::kFocusTimeout);
  EXPECT_EQ(NextCode(player), AmMessageWaiter::kVolumeChanged);
  EXPECT_EQ(navigation.GetChannelValue(), 0);
  EXPECT_EQ(player.GetChannelValue(), 100);
}

// The navigator and the start-screen shell both register on "Navigation": the shell ending (its
// DeRegister) leaves the channel, its focus and its volume messages to the navigator.
TEST_F(AmProxyTest, AChannelSharedByTwoProgramsStaysWithTheOneThatRemains) {
  StartServer();
  AmProxy& navigator = MakeProxy(u"Navigation");
  EXPECT_EQ(NextCode(navigator), AmMessageWaiter::kOther);
  {
    AmProxy shell(u"Navigation", &Area());
    // The two share the channel's messages too: the shell's AliveOk is the next one.
    ASSERT_TRUE(server_.WaitForLines("sent AliveOk to 2", 2));
    EXPECT_EQ(NextCode(navigator), AmMessageWaiter::kOther);
    ASSERT_TRUE(navigator.RequestAudioFocus());
    EXPECT_EQ(NextCode(navigator), AmMessageWaiter::kVolumeChanged);
  }
  // Without this wait the value could be read before the server had even received the DeRegister,
  // and 100 would prove nothing.
  ASSERT_TRUE(server_.WaitForLine("recv DeRegister from 2 to 0"));
  EXPECT_EQ(navigator.GetChannelValue(), 100) << "the focus stays";
  ASSERT_TRUE(server_.Command("volume 60"));
  EXPECT_EQ(NextCode(navigator), AmMessageWaiter::kVolumeChanged);
  EXPECT_EQ(navigator.GetChannelValue(), 60);
  // The last one leaving gives the focus back.
  proxies_.clear();
  EXPECT_TRUE(server_.WaitForLine("focus none"));
}

TEST_F(AmProxyTest, ReceivedMessagesGiveTheirCodes) {
  StartServer();
  AmProxy& proxy = MakeProxy(u"Navigation");
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kOther);
  // The codes stand as numbers here, so a changed value in the enum makes the test fail. The last
  // three types match neither case of CodeOf and give 0.
  const struct {
    AmMessageType type;
    int code;
  } cases[] = {
      {kAmVolumeChanged, 1}, {kAmAudioFocusTimeout, 2}, {kAmKeepAlive, 0}, {kAmAliveOk, 0}, {kAmError, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_TRUE(server_.Command("send 2 " + std::to_string(c.type)));
    EXPECT_EQ(NextCode(proxy), c.code);
  }
  // The unlimited wait reports in the same way.
  ASSERT_TRUE(server_.Command("volume"));
  int code = -1;
  EXPECT_TRUE(proxy.GetMessageWaiter()->WaitUnlimited(&code));
  EXPECT_EQ(code, AmMessageWaiter::kVolumeChanged);
  EXPECT_TRUE(proxy.ConfirmVolumeChanged());
  EXPECT_TRUE(server_.WaitForLine("recv VolumeChangedDone from 2 to 1"));
}

TEST_F(AmProxyTest, WaitWithoutMessageReturnsFalseWithoutBlocking) {
  StartServer();
  AmProxy& proxy = MakeProxy(u"Navigation");
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kOther);
  int code = -1;
  // No message ever comes: a wait of 0 ms taken for an unlimited one would never return.
  EXPECT_FALSE(proxy.GetMessageWaiter()->Wait(&code, 0));
  EXPECT_FALSE(proxy.GetMessageWaiter()->Wait(&code, 30));
}

TEST_F(AmProxyTest, FullRingReturnsFalseAndLeavesItUnchanged) {
  StartServer();
  ASSERT_TRUE(server_.Command("pause"));
  AmProxy& proxy = MakeProxy(u"Navigation");  // Register is the first of 16
  // Register plus these 15 requests make 16, and the write index goes from 0 to 15 and back to 0.
  for (int i = 1; i < 16; ++i) ASSERT_TRUE(proxy.RequestAudioFocus()) << i;
  EXPECT_EQ(RingField(0, am_area::kCount), 16);
  EXPECT_EQ(RingField(0, am_area::kWriteIndex), 0);  // wrapped from 15
  // Copies the whole area and not just ring 0, so a refused message that changed a byte of another
  // record would show too.
  std::vector<unsigned char> before(Area().View(), Area().View() + am_area::kSize);

  EXPECT_FALSE(proxy.RequestAudioFocus());
  EXPECT_FALSE(proxy.ReleaseAudioFocus());
  EXPECT_EQ(std::memcmp(before.data(), Area().View(), am_area::kSize), 0);

  // Once the server reads again, all 16 arrive in the order they were put.
  ASSERT_TRUE(server_.Command("resume"));
  ASSERT_TRUE(server_.WaitForLines("recv ", 16));
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kOther) << "AliveOk";
  // Each request gets its own answer although the focus is held already: AliveOk and 15
  // VolumeChanged make 16 messages.
  for (int i = 1; i < 16; ++i) EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kVolumeChanged) << i;
  const std::vector<std::string> received = server_.LinesStartingWith("recv ");
  ASSERT_EQ(received.size(), 16u);
  EXPECT_EQ(received[0], "recv Register from 2 to 0");
  for (std::size_t i = 1; i < received.size(); ++i) EXPECT_EQ(received[i], "recv RequestAudioFocus from 2 to 0");
  EXPECT_EQ(RingField(0, am_area::kCount), 0);
  EXPECT_EQ(RingField(0, am_area::kReadIndex), 0);  // wrapped from 15
  EXPECT_EQ(RingField(kNavigation, am_area::kReadIndex), 0);
  EXPECT_TRUE(proxy.RequestAudioFocus());  // room again
}

TEST_F(AmProxyTest, ServerSeesTheClientsMessagesInOrder) {
  StartServer();
  {
    AmProxy& proxy = MakeProxy(u"Navigation");
    EXPECT_TRUE(proxy.RequestAudioFocus());
    EXPECT_TRUE(proxy.ReleaseAudioFocus());
    EXPECT_TRUE(proxy.RequestAudioFocus());
    EXPECT_TRUE(proxy.ConfirmVolumeChanged());
    // Destroys the proxy, so `proxy` must not be used after this; the block ends the name here.
    proxies_.clear();  // DeRegister
  }
  ASSERT_TRUE(server_.WaitForLine("recv DeRegister from 2 to 0"));
  // This message goes through ring 1, so its place among those of ring 0 is not fixed; it is
  // waited for on its own and left out of the comparison.
  ASSERT_TRUE(server_.WaitForLine("recv VolumeChangedDone from 2 to 1"));
  std::vector<std::string> toServer;
  for (const std::string& line : server_.LinesStartingWith("recv ")) {
    // Keeps the lines that end in the five characters " to 0": "recv Register from 2 to 0" stays,
    // "recv VolumeChangedDone from 2 to 1" drops out.
    if (line.size() > 5 && line.compare(line.size() - 5, 5, " to 0") == 0) toServer.push_back(line);
  }
  const std::vector<std::string> expected{
      "recv Register from 2 to 0",          "recv RequestAudioFocus from 2 to 0", "recv ReleaseAudioFocus from 2 to 0",
      "recv RequestAudioFocus from 2 to 0", "recv DeRegister from 2 to 0",
  };
  EXPECT_EQ(toServer, expected);
}

TEST_F(AmProxyTest, UnknownChannelStaysUnregisteredAndSendsNothing) {
  StartServer();
  AmProxy& proxy = MakeProxy(u"Nobody");
  EXPECT_EQ(proxy.GetRegistrationState(), -1);
  EXPECT_FALSE(proxy.IsRegistered());
  EXPECT_FALSE(proxy.RequestAudioFocus());
  EXPECT_FALSE(proxy.ConfirmVolumeChanged());
  int code = -1;
  // Returns at once instead of after 1000 ms, and the unlimited wait does not hang, because the
  // waiter asks HasChannel before it receives.
  EXPECT_FALSE(proxy.GetMessageWaiter()->Wait(&code, 1000));
  EXPECT_FALSE(proxy.GetMessageWaiter()->WaitUnlimited(&code));
  // Neither Register nor the focus request reached ring 0, nor the confirmation ring 1.
  EXPECT_EQ(RingField(0, am_area::kCount), 0);
  EXPECT_EQ(RingField(1, am_area::kCount), 0);
}

// The server must be up before the first proxy: a proxy made on an area that the client had to
// create itself finds no channel, and stays unregistered even after the server came.
TEST_F(AmProxyTest, ProxyMadeBeforeTheServerStaysUnregistered) {
  SharedMemory& area = Area();
  EXPECT_TRUE(area.CreatedNew());
  EXPECT_EQ(am_area::ReadI32(area.View()), 0);
  AmProxy& early = MakeProxy(u"Navigation");
  EXPECT_EQ(early.GetRegistrationState(), -1);

  StartServer();
  // The channel record is looked up once, in the constructor; only a proxy made now finds it.
  EXPECT_EQ(early.GetRegistrationState(), -1);
  EXPECT_FALSE(early.RequestAudioFocus());
  AmProxy& late = MakeProxy(u"Navigation");
  EXPECT_EQ(late.GetRegistrationState(), 1);
}

TEST_F(AmProxyTest, AreaStaysUsableAfterAHolderOfItsMutexDied) {
  StartServer();
  AmProxy& proxy = MakeProxy(u"Navigation");
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kOther);
  const pid_t pid = fork();
  if (pid == 0) {
    Area().Lock();
    // _exit runs no destructors and no atexit handlers, so the child neither unlocks the mutex nor
    // tears down the fixture's objects.
    _exit(0);  // ends holding the area mutex
  }
  // The child must be gone before the request, or the test would meet a mutex that is merely held.
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(proxy.RequestAudioFocus());
  EXPECT_TRUE(server_.WaitForLine("focus 2"));
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kVolumeChanged);
}

// The mappings of the process whose file name contains the text.
int MappingsOf(const std::string& text) {
  std::ifstream maps("/proc/self/maps");
  int count = 0;
  for (std::string line; std::getline(maps, line);) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
}

TEST_F(AmProxyTest, CreateAmProxyMakesTheProcessAreaOnce) {
  // Comes before the server start and the first CreateAmProxy: the process's area is opened once,
  // under the namespace set at that moment.
  UseProcessNamespace();
  StartServer();
  // Area() is not used in this test, as it would map the segment a second time and spoil the count
  // below. Both proxies are locals and so deregister before TearDown stops the server.
  std::unique_ptr<AmProxy> first(CreateAmProxy(u"Navigation"));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsRegistered());
  std::unique_ptr<AmProxy> second(CreateAmProxy(u"MediaPlayer"));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->IsRegistered());
  EXPECT_TRUE(server_.WaitForLine("recv Register from 3 to 0"));
  // Both proxies share one area: the process maps the area's segment once.
  EXPECT_EQ(MappingsOf(".f.AM_CommunicationArea"), 1);
}

TEST_F(AmProxyTest, TrafficIsLoggedWhenTheChannelAsksForIt) {
  StartServer();
  UtLogChannel& log = Communicator::LogChannel();
  const std::int32_t flags = log.Flags();
  EXPECT_EQ(flags & UtLogChannel::kFlagMessageTraffic, 0);  // off by default
  log.SetFlags(flags | UtLogChannel::kFlagMessageTraffic);
  ce::DebugOutputCapture capture;
  AmProxy& proxy = MakeProxy(u"Navigation");
  EXPECT_EQ(NextCode(proxy), AmMessageWaiter::kOther);
  // Put back before the checks and before the proxy's DeRegister, so that the shared channel logs
  // no more than this test needs.
  log.SetFlags(flags);
  const std::vector<std::u16string> texts = capture.Texts(ce::DebugOutputCapture::kDebugger);
  ASSERT_EQ(texts.size(), 2u);
  const std::u16string put = u"put a message (Register) to channel 0 (AudioManager) \n";
  const std::u16string received = u"received message (AliveOk) for channel 2 (Navigation) \n";
  // Compares the line's tail only, because the header in front holds a tick count that differs
  // from run to run.
  EXPECT_EQ(texts[0].substr(texts[0].size() - put.size()), put);
  EXPECT_EQ(texts[1].substr(texts[1].size() - received.size()), received);
}

TEST(AmProxyBaseTest, NullProxyDoesNothing) {
  AmProxyBase proxy;
  EXPECT_EQ(proxy.GetRegistrationState(), -1);
  EXPECT_FALSE(proxy.IsRegistered());
  EXPECT_EQ(proxy.GetChannelValue(), 0);
  EXPECT_FALSE(proxy.RequestAudioFocus());
  int code = -1;
  EXPECT_FALSE(proxy.GetMessageWaiter()->Wait(&code, 1000));
  EXPECT_FALSE(proxy.GetMessageWaiter()->WaitUnlimited(&code));
}

TEST(AmMessageTest, TypeNames) {
  // 4 is a gap between named types; 12 and -1 lie just outside the named range 0 to 11.
  const struct {
    std::int32_t type;
    const char16_t* name;
  } cases[] = {{0, u"KeepAlive"}, {3, u"ReleaseAudioFocus"}, {4, u"not found"}, {5, u"VolumeChangedDone"},
               {7, u"Register"},  {11, u"None"},             {12, u"not found"}, {-1, u"not found"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(std::u16string(AmMessageTypeName(c.type)), c.name);
  }
}

}  // namespace
