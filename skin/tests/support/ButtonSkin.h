// The fixture of the button and icon tests: a skin file of the test's choosing with generated
// look bitmaps and a bitmap font, loaded into the skin manager's main frame with one form built;
// input comes through the device's pointer and keys (window messages) under a test clock, and a
// listener records the action messages that elements send.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ActionTarget.h"
#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/MessageLoop.h"
#include "platform/TestDeviceRoot.h"
#include "skin/SkinMessage.h"
#include "skin/SkinResourcePath.h"
#include "support/DeviceImages.h"
#include "support/FrameTest.h"

// Records the action-like messages (20, 21 and 30 on) as "element type target.action".
class ActionRecorder : public SkinManagerListener {
 public:
  int OnElementNotify(SkinElement* element, SkinMessage* message, std::intptr_t phase) override {
    if (phase != 0 || !message) return 0;
    const int type = message->type;
    if (type != SkinMessage::kClickConfirmed && type != SkinMessage::kPointerHeld && type < SkinMessage::kTapAction) {
      return 0;
    }
    std::string line = (element && element->GetName() ? element->GetName() : "?") + std::string(" ") + std::to_string(type);
    if (message->targetName || message->actionName) {
      line += std::string(" ") + (message->targetName ? message->targetName : "") + "." +
              (message->actionName ? message->actionName : "");
    }
    lines.push_back(line);
    return 0;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(lines);
    return taken;
  }
  std::vector<std::string> lines;
};

// An action target that records the actions it is asked to take.
class RecordingTarget : public ActionTarget {
 public:
  bool OnAction(const char* action, SkinElement* element) override {
    actions.push_back(std::string(element && element->GetName() ? element->GetName() : "?") + " " +
                      (action ? action : "<none>"));
    return true;
  }
  std::vector<std::string> actions;
};

// A width x height image of one colour (3 or 4 channels).
inline std::vector<std::uint8_t> SolidPixels(int width, int height, std::vector<std::uint8_t> colour) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  return pixels;
}

class LoadedFormTest : public FrameTest {
 protected:
  void SetUp() override {
    // The timers of this test run on its own clock.
    TimerManager::DestroyInstance();
    FrameTest::SetUp();
    ResetSkinFileSearch();
    ce::input::Reset();
  }

  void TearDown() override {
    if (manager_) {
      manager_->SetListener(nullptr);
      for (const std::string& name : targetNames_) manager_->UnregisterActionTarget(name.c_str());
    }
    FrameTest::TearDown();
    TimerManager::DestroyInstance();
    ce::input::Reset();
    ResetSkinFileSearch();
  }

  // Writes the skin file and loads it as the main frame, then builds the form.
  void LoadSkin(const std::string& text, const char* form) {
    ASSERT_TRUE(WriteDeviceBytes("\\Skins\\test.skn", std::vector<std::uint8_t>(text.begin(), text.end())));
    ASSERT_EQ(manager_->LoadMainFrame("\\Skins\\test.skn", 0), SkinManager::kOk);
    frame_ = static_cast<SkinFrameImpl*>(manager_->GetMainFrame());
    root_ = frame_->GetRootContainer();
    FormBuildRequest request;
    request.name = form;
    request.repaint = true;
    ASSERT_EQ(manager_->LoadForm(request), SkinManager::kOk);
    manager_->SetListener(&recorder_);
    ce::RunUntilIdle();
  }

  void AddTarget(const char* name, RecordingTarget* target) {
    manager_->RegisterActionTarget(name, target);
    targetNames_.push_back(name);
  }

  template <typename T = SkinElement>
  T* Find(const char* name) {
    return dynamic_cast<T*>(manager_->FindElement(name));
  }

  // The screen point at the element's offset (its centre by default).
  static void PointOf(SkinElement* element, int& x, int& y, int dx = -1, int dy = -1) {
    x = element->GetScreenX() + (dx < 0 ? element->GetWidth() / 2 : dx);
    y = element->GetScreenY() + (dy < 0 ? element->GetHeight() / 2 : dy);
  }

  void Press(SkinElement* element, int dx = -1, int dy = -1) {
    int x = 0, y = 0;
    PointOf(element, x, y, dx, dy);
    ce::input::PointerDown(x, y);
    ce::RunUntilIdle();
  }

  void Release(SkinElement* element, int dx = -1, int dy = -1) {
    int x = 0, y = 0;
    PointOf(element, x, y, dx, dy);
    ce::input::PointerUp(x, y);
    ce::RunUntilIdle();
  }

  void ReleaseAt(int x, int y) {
    ce::input::PointerUp(x, y);
    ce::RunUntilIdle();
  }

  void TapOn(SkinElement* element, int dx = -1, int dy = -1) {
    Press(element, dx, dy);
    Release(element, dx, dy);
  }

  // Sends a key press or release to the frame's window.
  void Key(unsigned virtualKey, bool down) {
    ce::SendMessage(frame_->GetOwnForm()->GetWindow(), down ? ce::WM_KEYDOWN : ce::WM_KEYUP, virtualKey, 0);
    ce::RunUntilIdle();
  }

  ce::TestDeviceRoot device_;
  ce::TestClock clock_;
  ActionRecorder recorder_;
  std::vector<std::string> targetNames_;
};
