// The TMC service between the receiver and its listeners: registrations, the screens' commands
// and the state observer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/tmc/TmcService.h"
#include "devices/tmc/gpstmcdll/GpsTmcDll.h"
#include "platform/Device.h"
#include "support/TmcReceiverFixture.h"

namespace {

// Records what the service asks of a receiver.
class RecordingReceiver : public TmcReceiver {
 public:
  // The listener is kept as well as the call, so a test can check which one the service hands
  // over.
  bool Open(TmcInputListener* listener) override {
    calls += "open ";
    opened = listener;
    return true;
  }
  bool Close() override {
    calls += "close ";
    return true;
  }
  std::uint8_t TuneUp() override {
    calls += "up ";
    return 1;
  }
  std::uint8_t TuneDown() override {
    calls += "down ";
    return 1;
  }
  // This and IsStationFound leave no trace in calls, so the expected strings do not depend on how
  // often the service asks.
  bool IsOpen() const override { return true; }
  void ReInitIfFound() override { calls += "reinit "; }
  bool IsStationFound() const override { return true; }
  // Only the pointer is stored. The expected call strings therefore stay the same whether or not
  // SetReceiver passes an observer on.
  void SetStateObserver(TmcInputEvents* o) override { observer = o; }
  // std::to_string takes the 8-bit mark as a number, not as a character: 9 gives "mark9 ".
  void SetMark(std::uint8_t m) override { calls += "mark" + std::to_string(m) + " "; }

  // Each entry ends in a space, so one string comparison checks the calls, their number and their
  // order.
  std::string calls;
  TmcInputListener* opened = nullptr;
  TmcInputEvents* observer = nullptr;
};

TEST(TmcServiceTest, EachListenerIsRegisteredOnceAndCalledOncePerBroadcast) {
  TmcService service;
  RecordingTmcListener a;
  RecordingTmcListener b;
  service.AddListener(&a);
  service.AddListener(&b);
  service.AddListener(&a);
  // A null listener is ignored, and so is the repeated one above: four calls leave two
  // registrations.
  service.AddListener(nullptr);
  EXPECT_EQ(service.GetListenerCount(), 2);
  TmcRecordList none;
  // An empty batch is passed on too. One entry in a.batches, after a was added twice, shows that
  // the second registration did not count.
  service.AsReceiverListener()->OnData(&none);
  service.AsReceiverListener()->OnStationInfo(TmcNotification(7, "", 0, 0));
  EXPECT_EQ(a.batches.size(), 1u);
  EXPECT_EQ(a.Ids(), "7");
  EXPECT_EQ(b.Ids(), "7");
  service.RemoveListener(&a);
  // Removing a listener that is no longer registered does nothing; b must still be told of 8
  // below.
  service.RemoveListener(&a);
  service.AsReceiverListener()->OnStationInfo(TmcNotification(8, "", 0, 0));
  EXPECT_EQ(a.Ids(), "7");
  EXPECT_EQ(b.Ids(), "7 8");
}

// A listener that changes the registrations while it is told: one removed meanwhile is not told
// any more, one added is told from the next broadcast on, and every other one exactly once.
TEST(TmcServiceTest, ListenersChangedDuringABroadcastAreToldOnlyWhileRegistered) {
  enum Change { kRemoveItself, kRemoveTheNext, kAddNew };
  const struct {
    Change change;
    std::string first, second, third, added;  // the notifications each received after two broadcasts
  } cases[] = {
      {kRemoveItself, "1", "1 2", "1 2", ""},
      {kRemoveTheNext, "1 2", "", "1 2", ""},
      {kAddNew, "1 2", "1 2", "1 2", "2"},
  };
  for (const auto& c : cases) {
    TmcService service;
    RecordingTmcListener second;
    RecordingTmcListener third;
    // Enough to make the list grow while it is walked.
    std::vector<RecordingTmcListener> added(8);
    // Changes the registrations from inside the broadcast, while the service is still walking its
    // listeners.
    struct Changer : RecordingTmcListener {
      void OnStationInfo(const TmcNotification& notification) override {
        // Recording comes before the change, so the first listener has its "1" even when it then
        // removes itself.
        RecordingTmcListener::OnStationInfo(notification);
        // Limits the change to the first broadcast; the second one then shows its lasting effect.
        if (done) return;
        done = true;
        if (change == kRemoveItself) service->RemoveListener(this);
        // The second listener is registered right after this one, so it is removed before its turn
        // in the same broadcast and its list stays empty.
        if (change == kRemoveTheNext) service->RemoveListener(next);
        if (change == kAddNew) {
          // Eight more join the three registered ones during notification 1. They miss that one
          // and get only 2, hence "2" in the table.
          for (RecordingTmcListener& listener : *added) service->AddListener(&listener);
        }
      }
      Change change = kRemoveItself;
      TmcService* service = nullptr;
      TmcInputListener* next = nullptr;
      std::vector<RecordingTmcListener>* added = nullptr;
      bool done = false;
    } first;
    first.change = c.change;
    first.service = &service;
    first.next = &second;
    first.added = &added;
    service.AddListener(&first);
    service.AddListener(&second);
    service.AddListener(&third);
    service.AsReceiverListener()->OnStationInfo(TmcNotification(1, "", 0, 0));
    service.AsReceiverListener()->OnStationInfo(TmcNotification(2, "", 0, 0));
    // The enum prints as its number, so a failure ending in 1 belongs to kRemoveTheNext.
    EXPECT_EQ(first.Ids(), c.first) << c.change;
    EXPECT_EQ(second.Ids(), c.second) << c.change;
    EXPECT_EQ(third.Ids(), c.third) << c.change;
    for (const RecordingTmcListener& listener : added) EXPECT_EQ(listener.Ids(), c.added) << c.change;
  }
}

TEST(TmcServiceTest, CommandsGoToTheReceiverAndNowhereWithoutOne) {
  TmcService service;
  for (int code = -1; code <= 4; ++code) service.Command(code);  // no receiver: nothing happens
  RecordingReceiver receiver;
  service.SetReceiver(&receiver);
  for (int code = -1; code <= 4; ++code) service.Command(code);
  // Six codes were sent but only four act: a reopen accounts for both "close" and "open", in that
  // order, and the two others leave no trace.
  EXPECT_EQ(receiver.calls, "close open reinit up down ");
  // The receiver reports to the service itself, which passes things on to the registered
  // listeners.
  EXPECT_EQ(receiver.opened, service.AsReceiverListener());
}

TEST(TmcServiceTest, TheStateObserverReachesAReceiverSetLater) {
  TmcService service;
  RecordingTmcObserver observer;
  service.SetStateObserver(&observer);
  RecordingReceiver receiver;
  service.SetReceiver(&receiver);
  // The observer was set before there was a receiver, so the service has to remember it and hand
  // it over in SetReceiver.
  EXPECT_EQ(receiver.observer, &observer);
  service.SetKindValidity(4, 300);
  EXPECT_EQ(observer.calls, "v4,300 ");
  // Null clears the observer in the service and in the receiver. The same SetKindValidity call
  // afterwards adds nothing to the string.
  service.SetStateObserver(nullptr);
  EXPECT_EQ(receiver.observer, nullptr);
  service.SetKindValidity(4, 300);
  EXPECT_EQ(observer.calls, "v4,300 ");
}

// Counts how many of its kind are alive, so a test sees the service delete it.
class CountedAttachment : public TmcAttachment {
 public:
  explicit CountedAttachment(int* alive) : alive_(alive) { ++*alive_; }
  ~CountedAttachment() override { --*alive_; }

 private:
  int* alive_;
};

TEST(TmcServiceTest, TheServiceOwnsItsAttachmentAndPassesTheMarkToTheReceiver) {
  // Declared outside the block, because the attachments write to it on destruction and it is read
  // after the service is gone.
  int alive = 0;
  {
    TmcService service;
    EXPECT_EQ(service.GetStatus(), 0);
    EXPECT_EQ(service.GetAttachment(), nullptr);
    service.DeleteAttachment();  // nothing attached: nothing happens
    auto first = std::make_unique<CountedAttachment>(&alive);
    // Taken before the move, which leaves the unique_ptr empty.
    TmcAttachment* held = first.get();
    service.Attach(std::move(first));
    EXPECT_EQ(service.GetAttachment(), held);
    service.Attach(std::make_unique<CountedAttachment>(&alive));
    EXPECT_EQ(alive, 1) << "a new attachment replaces and deletes the old one";
    service.DeleteAttachment();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(service.GetAttachment(), nullptr);
    // Left attached on purpose, for the check after the block.
    service.Attach(std::make_unique<CountedAttachment>(&alive));

    service.SetReceiverMark(5);  // no receiver: nothing happens
    RecordingReceiver receiver;
    service.SetReceiver(&receiver);
    service.SetReceiverMark(9);
    // Unlike the state observer, a mark set without a receiver is not handed over later: there is
    // no "mark5 ".
    EXPECT_EQ(receiver.calls, "mark9 ");
    EXPECT_EQ(service.GetStatus(), 0);
  }
  EXPECT_EQ(alive, 0) << "the service's destructor deletes what is still attached";
}

class TmcServiceReopenTest : public TmcReceiverFixture {};

TEST_F(TmcServiceReopenTest, ReopenOpensTheReceiverOnTheChangedPort) {
  MakeReceiver();
  TmcService service;
  // Opened directly, before the service knows the receiver; this gives the first InitV4 line
  // expected below.
  ASSERT_TRUE(receiver_->Open(service.AsReceiverListener()));
  service.SetReceiver(receiver_.get());
  WriteText(u"RdsTmcPort", u"com2_record");
  service.Command(TmcService::kReopen);
  // The first value goes from 0 to 258 with the new port text, so the setting is read again on
  // reopening, and Uninit must come before the second InitV4.
  const std::vector<std::string> expected = {"InitV4 0 38400 0x21800", "Uninit", "InitV4 258 38400 0x21800"};
  std::vector<std::string> lines;
  for (const std::string& line : gpstmcdll::GetLog()) {
    // rfind with position 0 matches only at the start of the line. Other log entries are skipped.
    if (line.rfind("InitV4", 0) == 0 || line == "Uninit") lines.push_back(line);
  }
  EXPECT_EQ(lines, expected);
  EXPECT_FALSE(receiver_->IsOpen()) << "our library has no receiver on a serial line";
  WriteText(u"RdsTmcPort", u"simulation");
  // The reopen must also work from a receiver that is not open, as the failed attempt left it.
  service.Command(TmcService::kReopen);
  EXPECT_TRUE(receiver_->IsOpen());
  // The mark is kept by the receiver across the reopen; nothing else changes with it.
  service.SetReceiverMark(3);
  EXPECT_EQ(receiver_->GetMark(), 3);
  EXPECT_TRUE(receiver_->IsOpen());
  // A device model whose receiver is on COM2 answers there, recording or not, and nowhere else.
  ce::DeviceConfig config = ce::GetDeviceConfig();
  // The rest of the configuration is kept. The same receiver picks up the change at its next
  // reopen.
  config.gpsTmcPort = 2;
  ce::SetDeviceConfig(config);
  struct Case {
    const char16_t* port;
    bool opens;
  };
  // The text "com2_record" failed above and opens now, so the configured port makes the
  // difference. "com3" comes last, when the receiver is open, so a reopen that fails must leave it
  // closed.
  for (const Case& c : {Case{u"com2_record", true}, Case{u"COM2", true}, Case{u"com3", false}}) {
    SCOPED_TRACE(c.opens);
    WriteText(u"RdsTmcPort", c.port);
    service.Command(TmcService::kReopen);
    EXPECT_EQ(receiver_->IsOpen(), c.opens);
  }
}

}  // namespace
