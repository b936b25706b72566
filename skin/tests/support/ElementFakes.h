// Recording stand-ins for what an element talks to: its frame, its window-backed form, its
// canvas and text layout (through an installed drawing factory), and a parent container with a
// scriptable viewport and layout. Each records its calls as short texts in a shared log, so that
// tests can check what happened and in which order.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NullSkinToolkit.h"
#include "platform/Windows.h"
#include "skin/BitmapReference.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinElement.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessageHandler.h"
#include "skin/SkinNode.h"
#include "skin/TextLayout.h"

using CallLog = std::vector<std::string>;

// The log lines that start with the prefix.
CallLog LinesStartingWith(const CallLog& log, const std::string& prefix);
// A 320 x 240 device whose work area is the whole screen (platform caches reset); and back.
void UseSmallScreen();
void RestoreScreen();

std::string Describe(const SkinRect& rect);
std::string Describe(const Colour& colour);
std::string NameOf(const SkinElement* element);

class RecordingFrame : public SkinFrame {
 public:
  explicit RecordingFrame(CallLog& log) : log_(log) {}

  SkinElement* GetRoot() override { return root; }
  void RegisterElement(SkinElement* element, bool recursive) override;
  void UnregisterElement(SkinElement* element, bool recursive) override;
  void JoinGroup(SkinElement* element) override;
  void LeaveGroup(SkinElement* element) override;
  void ForgetPointerElement(SkinElement* element) override { log_.push_back("forget pointer " + NameOf(element)); }
  PointerState& GetPointerState() override { return pointer; }
  void PostPointerEvent(int action, int x, int y, int number) override {
    log_.push_back("post pointer " + std::to_string(action) + " " + std::to_string(x) + "," + std::to_string(y) +
                   " for " + std::to_string(number));
  }
  FocusManager* GetFocusManager() override { return nullptr; }
  SkinElement* GetFocusedElement() override { return focused; }
  void SetFocus(SkinElement* element) override;
  void FocusNext(SkinElement* from) override;
  void FocusPrevious(SkinElement* from) override { log_.push_back("focus previous from " + NameOf(from)); }
  void MoveFocusAway() override;
  void ReplacePreviousFocus(SkinElement* element) override {
    if (previous == element) previous = focused;
  }
  void ForgetFocus(SkinElement* element) override {
    log_.push_back("forget focus " + NameOf(element));
    if (focused == element) focused = nullptr;
    if (previous == element) previous = nullptr;
  }
  void RepositionFocus(SkinElement* element) override { log_.push_back("reposition " + NameOf(element)); }
  SkinFont* GetFont(int id) override;
  SkinNode* FindFormNode(const char* name) override;
  int GetDoubleBufferMode() override { return doubleBufferMode; }
  PaintContext* GetPaintContext() override { return nullptr; }
  void RequestFlush() override { log_.push_back("flush"); }

  SkinElement* Registered(int number) const;
  // Events delivered by the skin manager, oldest first.
  std::vector<std::unique_ptr<SEV_EVENT>> events;

  SkinElement* root = nullptr;
  PointerState pointer;
  SkinElement* focused = nullptr;
  SkinElement* previous = nullptr;
  // Where FocusNext and MoveFocusAway take the focus (null: it stays).
  SkinElement* nextFocus = nullptr;
  std::vector<int> fontIds = {0};
  std::map<std::string, SkinNode*> formNodes;
  int doubleBufferMode = 0;

 private:
  CallLog& log_;
  std::map<int, SkinElement*> registry_;
  std::map<int, std::unique_ptr<PointerMessageHandler>> groups_;
  int lastNumber_ = 0;
  char fonts_[64] = {};  // distinct addresses that stand for fonts
};

class RecordingForm : public SkinForm {
 public:
  explicit RecordingForm(CallLog& log) : log_(log) {}
  int Create() override;
  bool IsWindowCreated() override { return windowCreated; }
  void EndLoad() override {
    log_.push_back("form end load");
    windowCreated = false;
  }
  void Detach(int flag) override {
    log_.push_back("form detach");
    SkinForm::Detach(flag);
  }
  bool OnElementLoaded() override { return loadAnswer; }
  void OnUserEvent(SEV_USER*) override { log_.push_back("form user event"); }
  void SetWindowText(const char* text) override { log_.push_back(std::string("form title ") + (text ? text : "<null>")); }
  void Show() override { log_.push_back("form show"); }
  void Hide() override { log_.push_back("form hide"); }
  void Enable() override { log_.push_back("form enable"); }
  void Disable() override { log_.push_back("form disable"); }
  void SyncWindowPosition(int x, int y) override {
    log_.push_back("form position " + std::to_string(x) + "," + std::to_string(y));
  }
  void SetClientSize(int width, int height) override {
    log_.push_back("form size " + std::to_string(width) + "x" + std::to_string(height));
  }
  SkinRect GetWindowRect() override { return windowRect; }
  void SetPaintContext(PaintContext*) override {}
  void SetFullScreen(bool fullScreen) override { log_.push_back(fullScreen ? "form full screen" : "form windowed"); }
  void SetInputFocus() override { log_.push_back("form input focus"); }

  bool windowCreated = false;
  int createResult = 0;
  bool loadAnswer = true;
  SkinRect windowRect;

 private:
  CallLog& log_;
};

class RecordingCanvas : public SkinCanvas {
 public:
  RecordingCanvas(CallLog& log, SkinElement* owner) : SkinCanvas(owner), log_(log), owner_(owner) {}
  int Prepare() override { return 0; }
  void Unprepare() override {}
  void UseOwnSurface() override {
    log_.push_back("canvas own surface " + NameOf(owner_));
    ownSurface = true;
  }
  bool HasSurface() override { return ownSurface; }
  void Resize(int, int) override {}
  void BeginPaint() override { log_.push_back("begin"); }
  void EndPaint() override { log_.push_back("end"); }
  SkinRect GetClip() override { return clip; }
  void SetClip(const SkinRect& rect) override { clip = rect; }
  void InvalidateRect(const SkinRect& rect, bool) override {
    log_.push_back("invalidate " + NameOf(owner_) + " " + Describe(rect));
  }
  void UpdateWindow() override { log_.push_back("update window " + NameOf(owner_)); }
  int GetScreenX() override { return 0; }
  int GetScreenY() override { return 0; }
  SkinElement* GetOwner() override { return owner_; }
  void SetOwner(SkinElement* owner) override { owner_ = owner; }
  bool SetPen(const SkinPen* pen) override;
  bool SetBrush(const SkinBrush* brush) override;
  int SetBkMode(int mode) override {
    log_.push_back("bk mode " + std::to_string(mode));
    return 0;
  }
  bool DrawRect(const SkinRect& rect) override {
    log_.push_back("rect " + Describe(rect));
    return true;
  }
  bool DrawRoundRect(const SkinRect& rect, SkinPoint corner) override {
    log_.push_back("round rect " + Describe(rect) + " corner " + std::to_string(corner.x));
    return true;
  }
  bool DrawTextLayout(TextLayout* layout, const SkinRect& rect, int flags, int firstLine, int angle) override;

  SkinRect clip{0, 0, 0, 0};
  bool ownSurface = false;

 private:
  CallLog& log_;
  SkinElement* owner_;
};

class RecordingTextLayout : public TextLayout {
 public:
  explicit RecordingTextLayout(CallLog& log) : log_(log) {}
  void Build(const char* text, int fontId, const Colour& colour, int width, const char* breakChars,
             int maxLines) override;
  int GetWidth() const override { return width_; }
  void SetWidth(int width) override { width_ = width; }
  int GetTotalHeight() const override { return 12; }
  const Colour* GetFirstColour() const override { return built_ ? &colour_ : nullptr; }
  int GetFirstFontId() const override { return built_ ? fontId_ : 0; }
  bool HasLines() const override { return built_; }

 private:
  CallLog& log_;
  bool built_ = false;
  int width_ = -1;
  int fontId_ = 0;
  Colour colour_;
};

class RecordingBitmap : public BitmapReference {
 public:
  RecordingBitmap(CallLog& log, std::string description) : log_(log), description_(std::move(description)) {}
  void Draw(SkinCanvas*) override { log_.push_back("bitmap " + description_); }

 private:
  CallLog& log_;
  std::string description_;
};

// Installs itself while it exists. A bitmap description that ends in ",t" names a transparent
// colour; one that starts with "missing" cannot be resolved.
class RecordingDrawing : public SkinDrawingFactory {
 public:
  explicit RecordingDrawing(CallLog& log) : log_(log) { Install(this); }
  ~RecordingDrawing() override { Install(nullptr); }
  SkinCanvas* CreateCanvas(SkinElement* owner) override { return new RecordingCanvas(log_, owner); }
  TextLayout* CreateTextLayout(SkinCanvas*, SkinFrame*) override { return new RecordingTextLayout(log_); }
  BitmapReference* CreateBitmapReference(const char* description, BitmapList*, bool& hasTransparentColour) override;

 private:
  CallLog& log_;
};

// A container as its children see it: viewport offset, focus scrolling and layout as the test
// sets them; what the children ask of it goes into the log.
class FakeContainer : public SkinElement {
 public:
  FakeContainer(CallLog& log, const char* name, SkinRect rect);
  bool HasViewport() const override { return viewport; }
  bool ScrollsFocusIntoView() const override { return scrollsFocusIntoView; }
  bool ViewportFollowsFocus() const override { return followsFocus; }
  int GetViewportX() const override { return viewportX; }
  int GetViewportY() const override { return viewportY; }
  int GetLayoutOrientation() const override { return orientation; }
  bool EnsureVisible(const SkinRect& rect) override {
    log_.push_back("ensure visible " + NameOf(this) + " " + Describe(rect));
    return ensureVisibleScrolls;
  }
  void RecalcViewport() override { log_.push_back("recalc viewport " + NameOf(this)); }
  void ShiftFollowing(int from, int dy) override {
    log_.push_back("shift following " + std::to_string(from) + " by " + std::to_string(dy));
  }
  void RemoveChild(SkinElement* child) override { log_.push_back("remove child " + NameOf(child)); }
  SkinElement* GetRememberedFocusChild() override { return remembered; }
  void SetRememberedFocusChild(SkinElement* child) override { remembered = child; }
  // Adds a child as the real container does: parent link and frame.
  void Adopt(SkinElement& child);

  bool viewport = false;
  bool scrollsFocusIntoView = false;
  bool followsFocus = false;
  bool ensureVisibleScrolls = false;
  int viewportX = 0;
  int viewportY = 0;
  int orientation = 0;
  SkinElement* remembered = nullptr;

 private:
  CallLog& log_;
};

// The skin manager's view of the toolkit: the one recording frame is the main frame, and events
// posted to it land in its event list.
class EventCatchingToolkit : public NullSkinToolkit {
 public:
  explicit EventCatchingToolkit(RecordingFrame& frame) : frame_(frame) { Install(this); }
  ~EventCatchingToolkit() override { Install(nullptr); }

  SkinFrame* CreateFrame(DisplayEnvironment&, void*, bool) override { return &frame_; }
  // Real skin windows, so that forms can be tested against the window stand-in. A paint counts as
  // drawn, as the program's frame draws it: without the validation the window stand-in would make
  // WM_PAINT again at once, and every RunUntilIdle of a test would spin to its cap.
  ce::WNDPROC FrameWindowProc() override { return PaintingWindowProc; }
  static ce::LRESULT PaintingWindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
    const ce::LRESULT result = SkinForm::StaticWindowProc(window, message, wParam, lParam);
    if (message == ce::WM_PAINT) ce::ValidateRect(window, nullptr);
    return result;
  }
  void DispatchEvent(SkinFrame* frame, SEV_EVENT* event, std::intptr_t) override {
    static_cast<RecordingFrame*>(frame)->events.emplace_back(event);
  }
  const char* GetText(SkinFrame*, int number) override { return number == 42 ? "forty-two" : nullptr; }

 private:
  RecordingFrame& frame_;
};

// Keeps the types of the messages it sees and consumes none.
class TypeRecorder : public SkinMessageHandler {
 public:
  bool HandleMessage(SkinElement*, SkinMessage* message) override;
  std::vector<int> types;
};

// A description node as the skin loader builds it: every property in the list, and the common
// ones also parsed into the node's fields.
using Properties = std::vector<std::pair<const char*, const char*>>;

class TestNode : public SkinNode {
 public:
  explicit TestNode(const Properties& properties);

 private:
  std::deque<std::string> texts_;  // stable addresses for the borrowed property texts
};
