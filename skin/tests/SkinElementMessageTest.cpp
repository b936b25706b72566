// The synchronous message path of an element and its posted events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <thread>

#include "foundation/ActionTarget.h"
#include "foundation/ThreadBinding.h"
#include "platform/Threads.h"
#include "skin/SkinMessage.h"
#include "skin/SkinMessageHandler.h"
#include "support/ElementTest.h"

namespace {

// Every receiver writes its name into one shared trace and answers as the test says.
struct Trace {
  std::vector<std::string> steps;
};

// Stands for the element's own handling, which comes after the listener's first call and before
// the target and the handlers. With consume false the message travels on.
class TracingElement : public SkinElement {
 public:
  TracingElement(Trace& trace, SkinNode* node) : SkinElement(node), trace_(trace) {}
  bool HandleMessage(SkinMessage* message) override {
    trace_.steps.push_back("element " + std::to_string(message->type));
    return consume;
  }
  bool consume = false;

 private:
  Trace& trace_;
};

class TracingHandler : public SkinMessageHandler {
 public:
  TracingHandler(Trace& trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  bool HandleMessage(SkinElement* element, SkinMessage* message) override {
    trace_.steps.push_back(name_ + " " + std::to_string(message->type));
    // Keeps the sender, so that a test can check which element was passed along and whether the
    // handler was called at all.
    lastElement = element;
    return consume;
  }
  bool consume = false;
  SkinElement* lastElement = nullptr;

 private:
  Trace& trace_;
  std::string name_;
};

class TracingTarget : public ActionTarget {
 public:
  explicit TracingTarget(Trace& trace) : trace_(trace) {}
  bool OnAction(const char* action, SkinElement* element) override {
    // The action may be null, and building a std::string from a null pointer is undefined, so a
    // placeholder is written instead.
    trace_.steps.push_back(std::string("target ") + (action ? action : "<none>"));
    lastElement = element;
    return consume;
  }
  bool consume = false;
  SkinElement* lastElement = nullptr;

 private:
  Trace& trace_;
};

// The manager's listener is asked twice for a message that nobody consumes: with phase 0 before
// the other receivers and with phase 1 after them. The phase is written into the trace to tell the
// two calls apart.
class TracingListener : public SkinManagerListener {
 public:
  explicit TracingListener(Trace& trace) : trace_(trace) {}
  int OnElementNotify(SkinElement*, SkinMessage* message, std::intptr_t phase) override {
    trace_.steps.push_back("listener " + std::to_string(phase) + " " + std::to_string(message->type));
    // Separate answers for the two phases let a test consume the message at one end without doing
    // so at the other.
    return phase == 0 ? consumeBefore : consumeAfter;
  }
  int consumeBefore = 0;
  int consumeAfter = 0;

 private:
  Trace& trace_;
};

class SkinElementMessages : public ElementTest {
 protected:
  void SetUp() override {
    // The base class comes first in SetUp and last in TearDown, so manager_ is used only between
    // the two. The listener and the target are members of this fixture and are taken back before
    // the base class cleans up.
    ElementTest::SetUp();
    manager_->SetListener(&listener_);
    manager_->RegisterActionTarget("Menu", &target_);
    element_.AddHandler(&first_);
    element_.AddHandler(&second_);
  }
  void TearDown() override {
    manager_->SetListener(nullptr);
    manager_->UnregisterActionTarget("Menu");
    ElementTest::TearDown();
  }

  // Members are destroyed in reverse order. The trace comes first because the others keep a
  // reference to it, and the element comes last so that it goes before the handlers registered
  // with it.
  Trace trace_;
  TracingListener listener_{trace_};
  TracingTarget target_{trace_};
  TracingHandler first_{trace_, "first"};
  TracingHandler second_{trace_, "second"};
  // It has no node and is not created in these tests: sending messages needs neither.
  TracingElement element_{trace_, nullptr};
};

// One receiver at a time consumes the message, and the trace must end with it. An early consumer
// also cuts off the listener's second call.
TEST_F(SkinElementMessages, DeliveryStopsAtTheFirstConsumer) {
  struct Case {
    const char* name;
    const char* targetName;
    int consumer;  // 0 nobody, 1 listener before, 2 element, 3 target, 4 first handler, 5 second, 6 listener after
    std::vector<std::string> steps;
  };
  const std::vector<std::string> all = {"listener 0 30", "element 30", "target Open", "first 30", "second 30",
                                        "listener 1 30"};
  // Gives the first n steps of the full order. upTo(3), for example, is the listener, the element
  // and the target, which is what remains when the target consumes.
  const auto upTo = [&all](std::size_t n) { return std::vector<std::string>(all.begin(), all.begin() + n); };
  const Case cases[] = {
      {"nobody consumes: every receiver in order", "Menu", 0, all},
      {"the listener before everything", "Menu", 1, upTo(1)},
      {"the element's own handling keeps it from the target and the handlers", "Menu", 2, upTo(2)},
      {"the named action target", "Menu", 3, upTo(3)},
      {"the first handler", "Menu", 4, upTo(4)},
      {"the second handler", "Menu", 5, upTo(5)},
      {"the listener after everything", "Menu", 6, all},
      {"no names: no target is asked", nullptr, 0,
       {"listener 0 30", "element 30", "first 30", "second 30", "listener 1 30"}},
      {"an unknown target name consumes nothing", "Nobody", 0,
       {"listener 0 30", "element 30", "first 30", "second 30", "listener 1 30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace_.steps.clear();
    listener_.consumeBefore = c.consumer == 1;
    element_.consume = c.consumer == 2;
    target_.consume = c.consumer == 3;
    first_.consume = c.consumer == 4;
    second_.consume = c.consumer == 5;
    listener_.consumeAfter = c.consumer == 6;
    SkinMessage message(SkinMessage::kTapAction, c.targetName, c.targetName ? "Open" : nullptr);
    // The result tells whether somebody consumed the message, not who; the trace below shows where
    // it stopped.
    EXPECT_EQ(element_.SendMessage(&message), c.consumer != 0);
    EXPECT_EQ(trace_.steps, c.steps);
  }
  // The last cases do not reach the target, so this pointer dates from an earlier one, where the
  // same element was the sender.
  EXPECT_EQ(target_.lastElement, &element_);
  EXPECT_EQ(first_.lastElement, &element_);
}

// The list allows duplicates and ignores null. After the additions it reads first, second, third,
// first; removing first takes the front node, which leaves second, third, first.
TEST_F(SkinElementMessages, HandlersAreCalledInOrderAddedAndRemovedOnce) {
  TracingHandler third{trace_, "third"};
  element_.AddHandler(nullptr);
  element_.AddHandler(&third);
  element_.AddHandler(&first_);  // a second node for the same handler
  element_.RemoveHandler(&first_);  // only the first node goes
  SkinMessage message(SkinMessage::kLoaded);
  // CallHandlers goes to the handlers directly, so the trace has no listener or element steps.
  EXPECT_FALSE(element_.CallHandlers(&message));
  EXPECT_EQ(trace_.steps, (std::vector<std::string>{"second 1", "third 1", "first 1"}));

  SkinElement empty;
  EXPECT_FALSE(empty.CallHandlers(&message));
}

// The list changes while it is being walked: the running handler removes the one after it and then
// itself. The walk must not continue through a removed node, and the removed handler must not be
// called.
TEST_F(SkinElementMessages, AHandlerThatRemovesAnotherDuringDeliverySkipsIt) {
  struct Remover : SkinMessageHandler {
    SkinMessageHandler* victim = nullptr;
    bool HandleMessage(SkinElement* element, SkinMessage*) override {
      element->RemoveHandler(victim);
      element->RemoveHandler(this);
      return false;
    }
  } remover;
  SkinElement element;
  // The remover has to be added first, so that its victim is still waiting when it runs.
  element.AddHandler(&remover);
  element.AddHandler(&second_);
  remover.victim = &second_;
  SkinMessage message(SkinMessage::kLoaded);
  EXPECT_FALSE(element.CallHandlers(&message));
  EXPECT_TRUE(trace_.steps.empty());
  EXPECT_TRUE(element.GetHandlers().empty());
}

TEST_F(SkinElementMessages, InputOperationsSendTheirMessages) {
  // The element consumes everything, which keeps the trace to two steps for an operation: the
  // listener before and the element itself. Six messages therefore give twelve steps.
  element_.consume = true;
  EXPECT_TRUE(element_.OnKey(18, true, 1));
  EXPECT_TRUE(element_.OnHotKey(192));
  element_.OnChar('a', 0);
  element_.OnPointerDown(3, 4);
  element_.OnPointerUp(-1, -1);
  element_.OnDoubleClick(5, 6);
  // Switched off only now, after OnHotKey(192) has shown that hot keys are taken by default. The
  // refused call adds no step, not even for the listener.
  element_.SetAcceptsHotKeys(false);
  EXPECT_FALSE(element_.OnHotKey(193)) << "an element that takes no hot keys sends nothing";
  EXPECT_EQ(trace_.steps, (std::vector<std::string>{"listener 0 6", "element 6", "listener 0 5", "element 5",
                                                     "listener 0 7", "element 7", "listener 0 16", "element 16",
                                                     "listener 0 17", "element 17", "listener 0 19",
                                                     "element 19"}));
}

TEST_F(SkinElementMessages, PayloadsReachTheReceivers) {
  struct Keeper : SkinMessageHandler {
    std::vector<std::string> seen;
    bool HandleMessage(SkinElement*, SkinMessage* message) override {
      // The message is turned into text during the call, so nothing has to be read from it after
      // delivery has ended.
      std::ostringstream out;
      out << *message;
      seen.push_back(out.str());
      return false;
    }
  } keeper;
  SkinElement element;
  element.AddHandler(&keeper);
  element.OnKey(18, false, 1);
  element.OnHotKey(192);
  element.OnPointerDown(3, 4);
  // 0xE9 is 233, which as a signed 8-bit char is 233 - 256 = -23. The cast keeps the bit pattern,
  // and the expected text relies on char being signed.
  element.OnChar(static_cast<char>(0xE9), 1);
  EXPECT_EQ(keeper.seen, (std::vector<std::string>{"message 6 key 18 up", "message 5 hot key 192 value -1",
                                                    "message 16 at (3, 4)", "message 7 character -23"}));
}

// Null and empty text differ at first: null to null stays null. Once there was a text, setting
// null stores an empty string and counts as a change.
TEST_F(SkinElementMessages, SameTextSendsNoTextChangedMessage) {
  struct Case {
    const char* before;
    const char* after;
    bool sends;
    const char* stored;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, nullptr}, {nullptr, "Go", true, "Go"}, {"Go", "Go", false, "Go"},
      {"Go", "Stop", true, "Stop"},       {"Go", nullptr, true, ""},   {"", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before ? c.before : "<null>") + " -> " + (c.after ? c.after : "<null>"));
    SkinElement element;
    TracingHandler handler{trace_, "handler"};
    element.AddHandler(&handler);
    element.SetText(c.before, false);
    // The handler is already registered when the first text is set, so its mark is cleared here to
    // make sure that just the second call is judged.
    handler.lastElement = nullptr;
    element.SetText(c.after, true);
    EXPECT_EQ(handler.lastElement != nullptr, c.sends);
    if (c.stored) {
      EXPECT_STREQ(element.GetText(), c.stored);
    } else {
      EXPECT_EQ(element.GetText(), nullptr);
    }
  }
}

// A repaint needs two consents, the element's repaintOnTextChange and the redraw argument of the
// call. The window title follows the text even without the first one.
TEST_F(SkinElementMessages, ATextChangeRepaintsOnlyWhenAskedAndTitlesTheWindow) {
  SkinElement element;
  element.SetName("Label");
  element.SetRect(0, 9, 0, 9);
  AddAndCreate(element);
  RecordingForm form(log_);
  form.windowCreated = true;
  element.AttachForm(&form, 0);
  // Drops the entries of the creation, so that the checks see nothing but what the text changes
  // cause.
  Clear();
  element.SetText("One", true);
  EXPECT_TRUE(Only("invalidate").empty()) << "repaintOnTextChange is off";
  EXPECT_EQ(Only("form title"), CallLog{"form title One"});
  element.SetRepaintOnTextChange(true);
  element.SetText("Two", false);
  EXPECT_TRUE(Only("invalidate").empty()) << "no redraw asked";
  element.SetText("Three", true);
  // An element with a window of its own repaints through its own canvas.
  EXPECT_EQ(Only("invalidate"), CallLog{"invalidate Label {0, 9, 0, 9}"});
  Clear();
  element.SetText("Three", true);
  EXPECT_TRUE(log_.empty()) << "the same text repaints nothing";
  element.DetachForm(0);
}

TEST_F(SkinElementMessages, PostedEventsCarryTheElementsNumber) {
  SkinElement element;
  AddAndCreate(element);
  // Events are made with new and handed over: PostEvent takes ownership, whether the event is
  // delivered or not.
  auto* event = new SEV_USER();
  event->first = 7;
  element.PostEvent(event);
  ASSERT_EQ(frame_.events.size(), 1u);
  // The sender is recorded as its number, not as a pointer. PostEvent fills it in; the test sets
  // just the payload.
  EXPECT_EQ(frame_.events[0]->sourceElement, element.GetNumber());
  EXPECT_EQ(frame_.events[0]->type, kEventUser);

  // An event for a frame the skin manager does not know is freed, not delivered (the sanitizer
  // build would report a leak).
  RecordingFrame stranger(log_);
  auto* lost = new SEV_USER();
  // The target frame is named explicitly here, whereas the first event left it alone and arrived
  // at frame_.
  lost->targetFrame = &stranger;
  element.PostEvent(lost);
  EXPECT_EQ(frame_.events.size(), 1u);
  EXPECT_TRUE(stranger.events.empty());
  // No check follows: a null event merely has to be survived.
  element.PostEvent(nullptr);
}

#ifdef NDEBUG  // debug builds stop at such a misuse
TEST_F(SkinElementMessages, OtherThreadsMayOnlyPostEvents) {
  SkinElement element;
  element.SetRect(0, 9, 0, 9);
  AddAndCreate(element);
  // Binds the UI to the thread running the test, which makes the worker a foreign thread for the
  // calls below.
  ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  std::thread worker([&] {
    element.Move(50, 50);
    element.SetText("changed", false);
    SkinMessage message(SkinMessage::kLoaded);
    EXPECT_FALSE(element.SendMessage(&message));
    // The one call that gets through: the event is queued in the frame, while the move, the text
    // and the message are refused.
    element.PostEvent(new SEV_USER());
  });
  // Joining first means that the worker has finished and its writes are visible before the results
  // are read.
  worker.join();
  // Put back to 0, because the binding is not part of the fixture and would otherwise last beyond
  // this test.
  ThreadBinding::SetUiThread(0);
  EXPECT_EQ(element.GetRect(), (SkinRect{0, 9, 0, 9})) << "refused, reported on stderr";
  EXPECT_EQ(element.GetText(), nullptr);
  ASSERT_EQ(frame_.events.size(), 1u) << "posting is allowed from any thread";
  EXPECT_EQ(frame_.events[0]->type, kEventUser);
}
#endif

}  // namespace
