// A frame paints itself on the screen: window paint requests become paint passes, the canvases
// draw off-screen and the paint context copies them to the windows; a screenshot shows the result.
// Windows whose element cannot paint do not ask for paints for ever.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TestDeviceRoot.h"
#include "platform/Windows.h"
#include "skin/FocusRenderer.h"
#include "skin/SkinForm.h"
#include "skin/SkinText.h"
#include "support/DeviceImages.h"
#include "support/FrameTest.h"

namespace {

// Counts the paint requests that reach a window (by wrapping its procedure).
struct PaintCounter {
  // Shared by the whole program, because a window procedure is a plain function with no object to
  // work on. So one window can be watched at a time, and Watch starts the count at 0 again.
  static inline int count = 0;
  static inline ce::WNDPROC original = nullptr;
  // Each message goes on unchanged to the stored procedure and its answer comes back, so the
  // window paints as it would without the counter.
  static ce::LRESULT Proc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
    if (message == ce::WM_PAINT) ++count;
    return original(window, message, wParam, lParam);
  }
  // The present procedure is stored before Proc takes its place, since Proc calls through it from
  // the first message on. Call this once per window: a second call would store Proc as its own
  // original, and the next message would recurse without end.
  static void Watch(ce::HWND window) {
    count = 0;
    original = reinterpret_cast<ce::WNDPROC>(ce::GetWindowLongPtr(window, ce::GWL_WNDPROC));
    ce::SetWindowLongPtr(window, ce::GWL_WNDPROC, reinterpret_cast<ce::LONG_PTR>(&Proc));
  }
};

// An element that logs its content painting.
class Logged : public SkinElement {
 public:
  Logged(CallLog& log, SkinNode* node) : SkinElement(node), log_(log) {}
  void PaintContent(SkinCanvas*) override { log_.push_back(std::string(GetName()) + " painted"); }

 private:
  CallLog& log_;
};

class PaintEndToEndTest : public FrameTest {
 protected:
  // An element with a window of its own in the root; loaded or not.
  Logged* AddWindowed(const char* name, const char* coordinates, bool load) {
    // Form and element are linked both ways and the element joins the root before Create runs.
    // With load false, OnLoaded is left out, which gives a created element with a window that
    // cannot paint yet.
    auto* element = new Logged(log_, Node({{"coordinates", coordinates}, {"bgcolor", "0,0,255"}, {"bgmode", "opaque"}}));
    element->SetName(name);
    forms_.push_back(std::make_unique<SkinForm>());
    element->AttachForm(forms_.back().get(), 0);
    forms_.back()->Attach(element, 0);
    root_->AddChild(element);
    EXPECT_EQ(element->Create(), SkinElement::kCreated);
    if (load) element->OnLoaded();
    return element;
  }

  // The elements were handed bare pointers to the forms, so app_ is reset while the forms still
  // exist, and the base class clears up last.
  void TearDown() override {
    app_.reset();
    forms_.clear();
    FrameTest::TearDown();
  }

  // Built with the fixture, before SetUp runs, and destroyed after forms_, because it is declared
  // first.
  ce::TestDeviceRoot device_;
  // Owns the forms that AddWindowed makes. Held by pointer, so a form keeps its address when the
  // vector grows.
  std::vector<std::unique_ptr<SkinForm>> forms_;
};

TEST_F(PaintEndToEndTest, AFrameAnswersItsWindowsPaintWithAScreenshotOfItsElements) {
  ASSERT_TRUE(WriteGeneratedFont("\\sans.bf"));
  // Turns "sans.bf" into "\sans.bf", the path the font was just written to, so both steps have to
  // come before AddFont asks for the file.
  frame_->SetPathResolver([](const char* name) { return std::string("\\") + name; });
  ASSERT_TRUE(frame_->AddFont(0, "Tahoma,12"));
  ASSERT_TRUE(frame_->AddFont(1, "sans.bf"));

  auto* text = new SkinText(Node({{"coordinates", "10,10,300,20"},
                                  {"text", "Velomar ^C200,0,0^skin^C0,0,0^ text"},
                                  {"font", "1"},
                                  {"textcolor", "0,0,0"}}));
  Adopt(text, nullptr);
  Adopt(new SkinElement(Node({{"coordinates", "10,40,100,50"},
                              {"border", "2"},
                              {"bordercolor", "0,0,255"},
                              {"bgcolor", "255,255,0"},
                              {"bgmode", "opaque"}})),
        nullptr);
  auto* focused = new SkinElement(Node({{"coordinates", "130,40,100,50"}, {"bgcolor", "0,200,0"}, {"bgmode", "opaque"}}));
  PlatformFocusFrameRenderer frameRenderer(1);
  focused->SetFocusRenderer(&frameRenderer);
  Adopt(focused, nullptr);
  frame_->SetFocus(focused);

  const ce::HWND window = frame_->GetOwnForm()->GetWindow();
  ASSERT_NE(window, nullptr);
  // Watched only after all elements are in place, so paints caused by building the frame are not
  // counted.
  PaintCounter::Watch(window);
  root_->Invalidate();
  ce::RunUntilIdle();
  // Only a lower bound, because the screenshot below judges the result and not the number of paint
  // passes.
  EXPECT_GE(PaintCounter::count, 1);
  ce::RECT pending{};
  // GetUpdateRect returns zero when no part of the window waits for painting, so the paint has to
  // have validated the whole window.
  EXPECT_FALSE(ce::GetUpdateRect(window, &pending, 0));

  EXPECT_EQ(ScreenDifferences("painted_frame.png"), 0);
}

TEST_F(PaintEndToEndTest, AWindowWhoseElementCannotPaintIsNotAskedAgain) {
  Logged* unloaded = AddWindowed("Unloaded", "20,20,40,30", false);
  // Uses up the paints that creating the window asked for, so the count of 1 below belongs to the
  // InvalidateRect call alone.
  ce::RunUntilIdle();
  const ce::HWND window = unloaded->GetForm()->GetWindow();
  ASSERT_NE(window, nullptr);
  PaintCounter::Watch(window);
  ce::InvalidateRect(window, nullptr, 0);
  ce::RunUntilIdle();
  // Windows sends WM_PAINT for as long as a window has an invalid area. The area must be validated
  // even though the element paints nothing, or the count would go on rising.
  EXPECT_EQ(PaintCounter::count, 1);
  ce::RECT pending{};
  EXPECT_FALSE(ce::GetUpdateRect(window, &pending, 0));
  EXPECT_EQ(Only("Unloaded"), CallLog{});
}

TEST_F(PaintEndToEndTest, APaintOnAPaintLockedElementComesWhenTheLockEnds) {
  Logged* locked = AddWindowed("Locked", "20,20,40,30", true);
  ce::RunUntilIdle();
  log_.clear();
  const ce::HWND window = locked->GetForm()->GetWindow();
  PaintCounter::Watch(window);
  // Locks nest: two calls need two UnlockPaint calls before the element paints again.
  locked->LockPaint();
  locked->LockPaint();
  ce::InvalidateRect(window, nullptr, 0);
  ce::RunUntilIdle();
  // The request is answered and used up while the lock holds, but no content is painted. The
  // element has to remember that a paint is due.
  EXPECT_EQ(PaintCounter::count, 1);
  EXPECT_EQ(Only("Locked"), CallLog{});
  locked->UnlockPaint();
  ce::RunUntilIdle();
  EXPECT_EQ(Only("Locked"), CallLog{});  // still locked once
  // The last unlock asks for the paint that was held back, which makes the second WM_PAINT and the
  // first logged painting.
  locked->UnlockPaint();
  ce::RunUntilIdle();
  EXPECT_EQ(Only("Locked"), CallLog{"Locked painted"});
  EXPECT_EQ(PaintCounter::count, 2);
}

}  // namespace
