// The voice-input service: its listener list and the broadcast of recognition events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "voice/sound/VoiceInputService.h"

namespace {

// Appends "<name><code> " to a shared log for each event; may remove listeners when called.
class LoggingListener : public VoiceInputListener {
 public:
  LoggingListener(std::string name, std::string& log) : name_(std::move(name)), log_(log) {}
  void OnVoiceInputEvent(std::int32_t code) override {
    log_ += name_ + std::to_string(code) + " ";
    for (VoiceInputListener* other : removeWhenCalled) service->RemoveListener(other);
  }
  VoiceInputService* service = nullptr;
  std::vector<VoiceInputListener*> removeWhenCalled;

 private:
  std::string name_;
  std::string& log_;
};

TEST(VoiceInputServiceTest, ListenersHearEventsOnceInRegistrationOrder) {
  VoiceInputService service;
  std::string log;
  service.OnVoiceInputEvent(1);  // nobody listens: nothing happens
  LoggingListener a("a", log), b("b", log);
  EXPECT_TRUE(service.AddListener(&b));
  EXPECT_TRUE(service.AddListener(&a));
  EXPECT_TRUE(service.AddListener(&b));  // already there: still one entry
  service.OnVoiceInputEvent(7);
  EXPECT_EQ(log, "b7 a7 ");
  EXPECT_TRUE(service.RemoveListener(&b));
  EXPECT_FALSE(service.RemoveListener(&b));
  service.OnVoiceInputEvent(8);
  EXPECT_EQ(log, "b7 a7 a8 ");
}

TEST(VoiceInputServiceTest, KeepsTheRecogniserAndAnswersItsTwoSpareSlots) {
  VoiceInputService service;
  IVoiceInputService& api = service;
  EXPECT_EQ(api.GetEngine(), nullptr);
  auto* recogniser = reinterpret_cast<VoiceRecogniser*>(&service);  // only its address matters
  api.SetEngine(recogniser);
  EXPECT_EQ(api.GetEngine(), recogniser);
  EXPECT_EQ(api.Reserved0(), 0);
  EXPECT_EQ(api.Reserved1(-42), -42);
}

// A listener that removes itself and the one after it from inside the broadcast: the removed
// one is not called, and the list stays sound.
TEST(VoiceInputServiceTest, AListenerMayRemoveListenersDuringTheBroadcast) {
  VoiceInputService service;
  std::string log;
  LoggingListener a("a", log), b("b", log), c("c", log);
  for (LoggingListener* l : {&a, &b, &c}) {
    l->service = &service;
    service.AddListener(l);
  }
  a.removeWhenCalled = {&a, &b};
  service.OnVoiceInputEvent(1);
  EXPECT_EQ(log, "a1 c1 ");
  service.OnVoiceInputEvent(2);
  EXPECT_EQ(log, "a1 c1 c2 ");
}

// Registration from another thread waits until a running broadcast has ended.
TEST(VoiceInputServiceTest, RegistrationWaitsForARunningBroadcast) {
  class SlowListener : public VoiceInputListener {
   public:
    void OnVoiceInputEvent(std::int32_t) override {
      inside = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      done = true;
    }
    std::atomic<bool> inside{false}, done{false};
  } slow;
  std::string log;
  LoggingListener late("late", log);
  VoiceInputService service;
  service.AddListener(&slow);
  std::thread broadcast([&] { service.OnVoiceInputEvent(3); });
  while (!slow.inside) std::this_thread::yield();
  service.AddListener(&late);
  EXPECT_TRUE(slow.done);
  broadcast.join();
  EXPECT_EQ(log, "");  // added after the broadcast's list was taken
}

}  // namespace
