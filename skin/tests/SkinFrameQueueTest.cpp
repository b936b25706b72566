// The frame's event queue: posting from other threads, one event per wake-up, paint merging (also
// with what was invalidated after a paint was posted), events for elements that are gone, and the
// end of the program.
#include <thread>

#include "platform/Windows.h"
#include "support/FrameTest.h"

namespace {

// Counts the wake-ups the frame processes between two runs of the loop.
class QueueTest : public FrameTest {};

TEST_F(QueueTest, WorkerEventsAreProcessedInOrderOnePerWakeUp) {
  Probe* button = Add("B", {10, 59, 10, 29});
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      Post(Mouse(SEV_MOUSE::kMove, 20 + i, 15));
      Post(Key(200 + i, true));
    }
  });
  worker.join();
  EXPECT_EQ(frame_->GetQueuedCount(), 6);
  // Each posted event woke the frame once through the dispatcher's window.
  ce::RunUntilIdle();
  EXPECT_EQ(frame_->GetQueuedCount(), 0);
  EXPECT_EQ(Only("B move"), (CallLog{"B move 10,5", "B move 11,5", "B move 12,5"}));
  (void)button;
}

TEST_F(QueueTest, OneWakeUpProcessesExactlyOneEvent) {
  Add("B", {10, 59, 10, 29});
  std::thread worker([&] {
    Post(Mouse(SEV_MOUSE::kMove, 20, 15));
    Post(Mouse(SEV_MOUSE::kMove, 21, 15));
  });
  worker.join();
  // A wake-up straight from this thread (the dispatcher's message) processes one event.
  auto* wake = new SEV_DISPATCH();
  wake->targetFrame = frame_;
  frame_->DispatchEvent(wake, false);
  EXPECT_EQ(frame_->GetQueuedCount(), 1);
  EXPECT_EQ(Only("B move"), (CallLog{"B move 10,5"}));
  ce::RunUntilIdle();
  EXPECT_EQ(frame_->GetQueuedCount(), 0);
}

TEST_F(QueueTest, ManyPostingThreadsLoseNothing) {
  Probe* button = Add("B", {0, 99, 0, 99});
  button->hotKeys = {};
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        Post(Mouse(SEV_MOUSE::kMove, t, i));
        Post(Paint({t, t + 10, i, i + 1}));
      }
    });
  }
  // The loop runs while they post.
  for (int round = 0; round < 20; ++round) ce::RunUntilIdle();
  for (std::thread& worker : workers) worker.join();
  ce::RunUntilIdle();
  EXPECT_EQ(Only("B move").size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(frame_->GetQueuedCount(), 0);
  EXPECT_FALSE(frame_->HasPendingPaint());
}

TEST_F(QueueTest, EventsForDestroyedElementsAreDropped) {
  Probe* gone = Add("Gone", {0, 49, 0, 49});
  Probe* stays = Add("Stays", {100, 149, 0, 49});
  std::thread worker([&] {
    auto* move = new SEV_MOVE();
    move->sourceElement = gone->GetNumber();
    Post(move);
    Post(Mouse(SEV_MOUSE::kDown, 5, 5));
    Post(Mouse(SEV_MOUSE::kDown, 5, 5));
    auto* kept = new SEV_MOVE();
    kept->sourceElement = stays->GetNumber();
    Post(kept);
  });
  worker.join();
  // The second pointer event is addressed to the element by number.
  const int goneNumber = gone->GetNumber();
  gone->Destroy();
  delete gone;
  auto* addressed = Mouse(SEV_MOUSE::kDown, 1, 1);
  addressed->relative = 1;
  addressed->sourceElement = goneNumber;
  Post(addressed);
  ce::RunUntilIdle();
  EXPECT_EQ(Only("Gone"), CallLog{});
  EXPECT_EQ(Only("Stays moved"), (CallLog{"Stays moved"}));
}

TEST_F(QueueTest, PaintsMergeAndComeAfterQueuedEvents) {
  Probe* probe = Add("P", {0, 99, 0, 99});
  ce::RunUntilIdle();  // the new element's own paint: a paint also takes what is still invalid
  log_.clear();
  std::thread worker([&] {
    Post(Paint({0, 9, 0, 9}));
    Post(Paint({20, 29, 5, 14}));
    Post(Mouse(SEV_MOUSE::kMove, 50, 50));
  });
  worker.join();
  EXPECT_EQ(frame_->GetQueuedCount(), 1);
  EXPECT_TRUE(frame_->HasPendingPaint());
  ce::RunUntilIdle();
  // One paint of the union, after the pointer event.
  EXPECT_EQ(Only("P"), (CallLog{"P move 50,50", "P paint {0, 29, 0, 14}"}));
  (void)probe;
}

TEST_F(QueueTest, APaintAlsoDrawsWhatWasInvalidatedBeforeItsTurnCame) {
  Add("P", {0, 99, 0, 99});
  const ce::HWND window = root_->GetFrameForm()->GetWindow();
  ce::RunUntilIdle();
  log_.clear();
  // The window's paint has become an event; before its wake-up comes, a message handled first
  // (a result posted by a worker) invalidates another part of the window.
  Post(Paint({0, 9, 0, 9}));
  const ce::RECT later{50, 50, 60, 60};
  ce::InvalidateRect(window, &later, ce::FALSE);
  ce::RunUntilIdle();
  // Presenting the paint validates the whole window: the later part must be in it.
  EXPECT_EQ(Only("P"), (CallLog{"P paint {0, 59, 0, 59}"}));
  ce::RECT pending{};
  EXPECT_FALSE(ce::GetUpdateRect(window, &pending, 0));
}

TEST_F(QueueTest, FlushPaintsBeforeQueuedEvents) {
  Add("P", {0, 99, 0, 99});
  ce::RunUntilIdle();
  log_.clear();
  std::thread worker([&] {
    Post(Mouse(SEV_MOUSE::kMove, 50, 50));
    Post(Paint({0, 9, 0, 9}));
  });
  worker.join();
  frame_->RequestFlush();
  frame_->ProcessEvent();
  EXPECT_EQ(Only("P"), (CallLog{"P paint {0, 9, 0, 9}"}));
  ce::RunUntilIdle();
}

TEST_F(QueueTest, EventsAfterShutdownAreDeleted) {
  Add("B", {0, 99, 0, 99});
  manager_->BeginShutdown();
  Post(Mouse(SEV_MOUSE::kMove, 5, 5));
  EXPECT_EQ(frame_->GetQueuedCount(), 0);
  ce::RunUntilIdle();
  EXPECT_EQ(Only("B"), CallLog{});
  // The window of B's area counts as drawn: left invalid, it would bring WM_PAINT round after
  // round, and the loop would never go idle.
  ce::RECT pending{};
  EXPECT_FALSE(ce::GetUpdateRect(root_->GetFrameForm()->GetWindow(), &pending, 0));
}

TEST_F(QueueTest, AWakeUpFromAnotherThreadProcessesNothingThere) {
  Add("B", {0, 99, 0, 99});
  std::thread worker([&] {
    Post(Mouse(SEV_MOUSE::kMove, 5, 5));
    auto* wake = new SEV_DISPATCH();
    wake->targetFrame = frame_;
    Post(wake);
    // Nothing ran on this thread.
    EXPECT_EQ(frame_->GetQueuedCount(), 1);
  });
  worker.join();
  ce::RunUntilIdle();
  EXPECT_EQ(Only("B move"), (CallLog{"B move 5,5"}));
}

}  // namespace
