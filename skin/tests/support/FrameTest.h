// The fixture of the frame and container tests: the real toolkit installed, a skin application
// whose skin manager made and opened a real frame (root 320 x 240), and probe elements that log
// what reaches them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/DeviceEnvironment.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinRect.h"
#include "skin/SkinToolkitImpl.h"
#include "support/ElementFakes.h"

// An element that logs its input, focus and painting; it consumes the keys and hot keys listed.
class Probe : public SkinElement {
 public:
  // The rectangle is written straight into rect_ instead of going through SetRect. The log is held
  // by reference, so it has to outlive the probe; the name must be set, as the log lines are built
  // from it.
  Probe(CallLog& log, const char* name, SkinRect rect, SkinNode* node = nullptr) : SkinElement(node), log_(log) {
    SetName(name);
    rect_ = rect;
  }
  void SetTapMode(int mode) { tapMode_ = mode; }
  void SetGroupIds(int kind, int id) {
    groupKind_ = kind;
    groupId_ = id;
  }
  void OnPointerDown(int x, int y) override { Log("down", x, y); }
  void OnPointerUp(int x, int y) override { Log("up", x, y); }
  void OnPointerMove(int x, int y) override { Log("move", x, y); }
  void OnDoubleClick(int x, int y) override { Log("double", x, y); }
  void OnDragOver(int x, int y, SkinElement* under) override { Log("dragover", x, y, under); }
  void OnDrop(int x, int y, SkinElement* under) override { Log("drop", x, y, under); }
  // The offer is logged before the answer is known, so a refused hot key leaves a line too. With
  // hotKeys = {5}, id 5 returns true and id 6 returns false, and both are logged.
  bool OnHotKey(int id) override {
    log_.push_back(std::string(GetName()) + " hotkey " + std::to_string(id));
    return hotKeys.count(id) > 0;
  }
  bool OnKey(int key, bool down, int) override {
    log_.push_back(std::string(GetName()) + (down ? " keydown " : " keyup ") + std::to_string(key));
    return keys.count(key) > 0;
  }
  // The line is written before the base class runs, so anything logged as a result of its handling
  // comes after it.
  void OnFocusLost(SkinElement* next, int reason, bool wasActive) override {
    log_.push_back(std::string(GetName()) + " focus lost " + std::to_string(reason));
    SkinElement::OnFocusLost(next, reason, wasActive);
  }
  void OnFocusGained(SkinElement* previous, int reason, bool wasActive) override {
    log_.push_back(std::string(GetName()) + " focus gained " + std::to_string(reason));
    SkinElement::OnFocusGained(previous, reason, wasActive);
  }
  void OnMoved(const SkinRect& old) override {
    log_.push_back(std::string(GetName()) + " moved");
    SkinElement::OnMoved(old);
  }
  // Draws nothing; the line records the canvas clip in force when the probe was asked to paint,
  // which lets a test check the clipping.
  void Paint() override { log_.push_back(std::string(GetName()) + " paint " + Describe(GetCanvasClip())); }

  // Both sets start empty, so a probe consumes no key or hot key until the test adds some.
  std::set<int> hotKeys;
  std::set<int> keys;

 private:
  // Builds lines such as "a down 12,30", or "a dragover 12,30 b" when an element lies under the
  // pointer. An element without a name appears as "?", since a std::string cannot be made from a
  // null pointer.
  void Log(const char* what, int x, int y, SkinElement* under = nullptr) {
    std::string line = std::string(GetName()) + " " + what + " " + std::to_string(x) + "," + std::to_string(y);
    if (under) line += " " + std::string(under->GetName() ? under->GetName() : "?");
    log_.push_back(line);
  }
  CallLog& log_;
};

// A container that logs the hot keys offered to it.
class LoggingContainer : public SkinContainer {
 public:
  LoggingContainer(CallLog& log, const char* name) : log_(log) { SetName(name); }
  // Logs first and leaves the decision to the base class, so the container's line precedes
  // whatever its handling logs.
  bool OnHotKey(int id) override {
    log_.push_back(std::string(GetName()) + " hotkey " + std::to_string(id));
    return SkinContainer::OnHotKey(id);
  }

 private:
  CallLog& log_;
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseSmallScreen();
    // The thread running the test becomes the UI thread, and the toolkit is installed, before the
    // application is constructed and the main frame loaded.
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    SkinToolkitImpl::Install();
    app_ = std::make_unique<SkinApplication>();
    manager_ = GetSkinManager();
    ASSERT_NE(manager_, nullptr);
    ASSERT_EQ(manager_->LoadMainFrame("test.skn", 0), SkinManager::kOk);
    // The cast is unchecked: it relies on the installed toolkit having made the main frame a
    // SkinFrameImpl.
    frame_ = static_cast<SkinFrameImpl*>(manager_->GetMainFrame());
    root_ = frame_->GetRootContainer();
    ASSERT_TRUE(frame_->IsOpened());
  }

  // Undoes SetUp in reverse. The loop runs once more after the application is gone, so messages
  // still queued are handled while the toolkit is installed. GoogleTest calls this even when an
  // assertion in SetUp failed.
  void TearDown() override {
    app_.reset();
    ce::RunUntilIdle();
    SkinToolkitImpl::Uninstall();
    RestoreScreen();
  }

  // A probe in the container (the root by default), created and loaded.
  Probe* Add(const char* name, SkinRect rect, SkinContainer* parent = nullptr, SkinNode* node = nullptr) {
    auto* probe = new Probe(log_, name, rect, node);
    Adopt(probe, parent);
    return probe;
  }

  // Name and rectangle are set before Adopt, so they are already in place when Create runs.
  // SetRect takes both x values first, then both y values.
  SkinContainer* AddContainer(const char* name, SkinRect rect, SkinContainer* parent = nullptr,
                              SkinNode* node = nullptr) {
    auto* container = node ? new SkinContainer(node) : new SkinContainer();
    container->SetName(name);
    container->SetRect(rect.x1, rect.x2, rect.y1, rect.y2);
    Adopt(container, parent);
    return container;
  }

  // The order matters: the element gets its parent first, is then created, and is told last that
  // loading is over. A failed Create is reported but does not stop the test, so OnLoaded still
  // runs.
  void Adopt(SkinElement* element, SkinContainer* parent) {
    (parent ? parent : root_)->AddChild(element);
    EXPECT_EQ(element->Create(), SkinElement::kCreated);
    element->OnLoaded();
  }

  // A node kept for the test's lifetime.
  SkinNode* Node(const Properties& properties) { return nodes_.emplace_back(std::make_unique<TestNode>(properties)).get(); }

  // Does not run the message loop; a test that posts directly calls ce::RunUntilIdle() itself, as
  // Tap does.
  void Post(SEV_EVENT* event) { manager_->PostEvent(event, 0); }

  static SEV_MOUSE* Mouse(int action, int x, int y) {
    auto* event = new SEV_MOUSE();
    event->action = action;
    event->x = x;
    event->y = y;
    return event;
  }

  // A paint of the frame's rectangle r.
  static SEV_PAINT* Paint(const SkinRect& r) {
    auto* event = new SEV_PAINT();
    event->x1 = r.x1;
    event->x2 = r.x2;
    event->y1 = r.y1;
    event->y2 = r.y2;
    return event;
  }

  static SEV_KEY* Key(int code, bool down) {
    auto* event = new SEV_KEY();
    event->key = code;
    event->down = down ? 1 : 0;
    return event;
  }

  // Taps (down, up) at a frame point and runs the loop.
  void Tap(int x, int y) {
    // Both events are posted before the loop runs, so the up is already waiting while the down is
    // handled.
    Post(Mouse(SEV_MOUSE::kDown, x, y));
    Post(Mouse(SEV_MOUSE::kUp, x, y));
    ce::RunUntilIdle();
  }

  // The probes' pointer lines (focus and painting left out).
  CallLog Input() const {
    CallLog lines;
    for (const std::string& line : log_) {
      // The spaces around each word keep other lines out: "a keydown 13" does not contain " down
      // ", and "a moved" does not contain " move ".
      for (const char* what : {" down ", " up ", " move ", " double ", " dragover ", " drop "}) {
        // Lines mentioning "canvas" are dropped even if they hold one of the words, so a probe
        // should not have that in its name.
        if (line.find(what) != std::string::npos && line.find("canvas") == std::string::npos) {
          lines.push_back(line);
          break;
        }
      }
    }
    return lines;
  }

  // End the prefix with a space to select one probe: "a" also matches the lines of a probe named
  // "ab".
  CallLog Only(const std::string& prefix) const { return LinesStartingWith(log_, prefix); }

  // Declared first and so destroyed last, because the drawing objects and the probes keep
  // references to it.
  CallLog log_;
  RecordingDrawing drawing_{log_};
  // Declared before app_, so the nodes outlive the application. Holding them by pointer keeps the
  // addresses returned by Node valid when the vector grows.
  std::vector<std::unique_ptr<SkinNode>> nodes_;
  std::unique_ptr<SkinApplication> app_;
  SkinManager* manager_ = nullptr;
  SkinFrameImpl* frame_ = nullptr;
  SkinContainer* root_ = nullptr;
};
