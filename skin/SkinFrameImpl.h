// One loaded skin at run time: the root container of its element tree, the texts of its Strings
// section, the descriptions of its forms, the focus manager, the global hot keys, the registry
// that gives every element a number, the groups of grouped elements and the queue of posted
// events. Events are queued under a lock from any thread; they are processed one per wake-up on
// the user-interface thread, and paint requests are merged into one pending paint.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "foundation/CriticalSection.h"
#include "foundation/StopWatch.h"
#include "skin/BitmapList.h"
#include "skin/FontList.h"
#include "skin/HotKeyMap.h"
#include "skin/PaintContext.h"
#include "skin/SkinFrame.h"

class DisplayEnvironment;
class OSMainThreadInvoker;
class PointerMessageHandler;
class SEV_EVENT;
class SEV_HOTKEY;
class SEV_PAINT;
class SkinContainer;
class SkinForm;

class SkinFrameImpl : public SkinFrame {
 public:
  static constexpr int kOk = 0;
  static constexpr int kFailed = 3;
  // Texts of the Strings section the frame reads itself.
  static constexpr int kFullScreenText = 998;
  static constexpr int kScInKey = 184;
  static constexpr int kScOutKey = 185;

  // Without focus manager the frame makes its own when it opens.
  SkinFrameImpl(DisplayEnvironment& display, FocusManager* focusManager);
  SkinFrameImpl(const SkinFrameImpl&) = delete;
  SkinFrameImpl& operator=(const SkinFrameImpl&) = delete;
  ~SkinFrameImpl() override;

  // The frame's own window form, bound to the root (owned).
  void SetOwnForm(SkinForm* form);
  SkinForm* GetOwnForm() const { return form_; }
  // The node that holds the skin's System entries as root properties (owned).
  void SetRootNode(SkinNode* node);

  int Open();
  void Close();
  bool IsOpened() const { return opened_; }
  bool IsOwnerThread() const;

  // ---- SkinFrame.
  SkinElement* GetRoot() override;
  void RegisterElement(SkinElement* element, bool recursive) override;
  void UnregisterElement(SkinElement* element, bool recursive) override;
  void JoinGroup(SkinElement* element) override;
  void LeaveGroup(SkinElement* element) override;
  void ForgetPointerElement(SkinElement* element) override;
  PointerState& GetPointerState() override { return pointer_; }
  void PostPointerEvent(int action, int x, int y, int elementNumber) override;
  FocusManager* GetFocusManager() override { return focusManager_; }
  SkinElement* GetFocusedElement() override;
  void SetFocus(SkinElement* element) override;
  void FocusNext(SkinElement* from) override;
  void MoveFocusAway() override;
  void ReplacePreviousFocus(SkinElement* element) override;
  void ForgetFocus(SkinElement* element) override;
  void RepositionFocus(SkinElement* element) override;
  SkinFont* GetFont(int id) override;
  SkinNode* FindFormNode(const char* name) override;
  int GetDoubleBufferMode() override { return doubleBufferMode_; }
  PaintContext* GetPaintContext() override { return paintContext_.get(); }
  void RequestFlush() override;

  SkinContainer* GetRootContainer() const { return root_; }
  SkinElement* FindElementByNumber(int number) const;
  int NextElementNumber();
  int GetGroupCount() const { return static_cast<int>(groups_.size()); }

  void SetText(int id, const char* text);
  const char* GetText(int id) const;
  // How many texts the skin has.
  int GetTextCount() const;
  // Takes ownership of the node.
  void AddFormNode(SkinNode* node);
  const char* GetFormNodeProperty(const char* formName, const char* propertyName);
  void SetRootBounds(int x1, int x2, int y1, int y2);
  const char* GetRootProperty(const char* name);
  SkinElement* HitTest(int x, int y, bool skipDisabled);

  void FocusPrevious(SkinElement* from) override;
  // The element leaves the focus (a form is taken out of the tree).
  void RemoveFromFocus(SkinElement* element, int flag);
  // Tells the old and the new focused element (reasons: 1 pointer, 2 focus key, 3 direct or
  // removal, 4 next, 5 previous).
  void NotifyFocusChange(int reason);

  // The folder of the main skin file (with its trailing backslash); file names of the skin are
  // searched there too.
  void SetFolder(const std::string& folder) { folder_ = folder; }
  const std::string& GetFolder() const { return folder_; }
  // The Fonts and Bitmaps sections; their file names resolve through the frame's resolver.
  FontList& GetFonts() { return fonts_; }
  BitmapList& GetBitmaps() { return bitmaps_; }
  // Turns a file name of the skin into a path (by default the name itself).
  void SetPathResolver(BitmapList::PathResolver resolve) { resolve_ = std::move(resolve); }
  std::string ResolvePath(const char* name) const;
  // A ".bf" or system font under the id, its files resolved through the frame's resolver.
  bool AddFont(int id, const char* spec);
  HotKeyMap& GetGlobalHotKeys() { return globalHotKeys_; }
  void SetGlobalHotKeysEnabled(bool enabled) { globalHotKeysEnabled_ = enabled; }
  bool GlobalHotKeysEnabled() const { return globalHotKeysEnabled_; }
  void SetDoubleBufferMode(int mode) { doubleBufferMode_ = mode; }
  // Milliseconds since the last pointer, key or hot-key event.
  std::uint32_t GetIdleTime() const { return idleWatch_.Elapsed(); }

  // ---- Events.
  // Takes the event; any thread.
  void DispatchEvent(SEV_EVENT* event, bool forcePost);
  // Processes at most one event; user-interface thread.
  void ProcessEvent();
  // After a paint pass: validates the windows whose element cannot paint (not created, not
  // loaded, hidden), which would otherwise ask for a paint again and again; a paint-locked
  // element's window keeps its area for when the lock ends.
  void ValidateUnpaintableWindows();
  void PostPointerMove(int x, int y, int elementNumber);
  void PostPointerDown(int x, int y, int elementNumber);
  void PostPointerUp(int x, int y, int elementNumber);
  bool HandleUnconsumedHotKey(SEV_HOTKEY* event, SkinElement* focused);
  bool SearchHotKey(SkinElement* container, int id, SkinElement* except);
  bool OfferHotKey(SkinElement* element, int id, SkinElement* from);
  // Queued events and whether a paint is pending (for tests and diagnostics).
  int GetQueuedCount();
  bool HasPendingPaint();

 private:
  void Unregister(SkinElement* element);
  // The frame's dispatch for its event (user-interface thread).
  void Process(SEV_EVENT* event);
  // Widens a paint about to be drawn by what the frame's windows have had invalidated since it
  // was posted.
  void WidenToPendingUpdate(SEV_PAINT& paint);

  bool deferProcessing_ = true;
  std::deque<SEV_EVENT*> eventQueue_;
  SkinContainer* root_ = nullptr;
  PointerState pointer_;
  bool opened_ = false;
  bool flushRequested_ = false;
  int lastElementNumber_ = 0;
  SkinForm* form_ = nullptr;
  bool ownsFocusManager_ = false;
  SEV_PAINT* pendingPaint_ = nullptr;
  bool keyUpRaisesHotKey_ = true;
  bool globalHotKeysEnabled_ = true;
  std::map<int, std::unique_ptr<char[]>> texts_;
  DisplayEnvironment* display_;
  std::vector<std::unique_ptr<SkinNode>> formNodes_;
  std::map<int, std::unique_ptr<PointerMessageHandler>> groups_;
  // Shared with posting threads, so that closing cannot end it under a post.
  std::shared_ptr<OSMainThreadInvoker> dispatcher_;
  std::map<int, SkinElement*> elements_;
  FocusManager* focusManager_;
  HotKeyMap globalHotKeys_;
  CriticalSection lock_;
  StopWatch idleWatch_;
  int doubleBufferMode_ = 0;
  BitmapList::PathResolver resolve_;
  std::string folder_;
  BitmapList bitmaps_;
  FontList fonts_;
  std::unique_ptr<PaintContext> paintContext_;
};
