// The skin toolkit's central object, one per skinned program (owned by the SkinApplication): the
// main frame and, while a splash image is shown, the popup frame; skin file and form loading;
// look-ups of elements, texts and fonts; the registry of named action targets; delivery of posted
// skin events to their frames; and the end of the program on request.
//
// Used on the user-interface thread, except PostEvent, which any thread may call.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/Application.h"
#include "foundation/CriticalSection.h"
#include "foundation/DisplayEnvironment.h"
#include "foundation/HashMap.h"
#include "foundation/NamedObjectRegistry.h"
#include "foundation/SkinToolkit.h"

class ActionTarget;
class BitmapReference;
class ElementFactory;
class FormManager;
class SEV_EVENT;
class SkinElement;
class SkinFont;
class SkinForm;
class SkinFrame;
class SkinMessage;

// Sees every skin message before (phase 0) and after (phase 1) its normal receivers; a non-zero
// answer consumes the message. The element is null for the frame's unconsumed hot keys.
class SkinManagerListener {
 public:
  virtual ~SkinManagerListener() = default;
  virtual int OnElementNotify(SkinElement* element, SkinMessage* message, std::intptr_t phase) = 0;
};

class SkinManager {
 public:
  // Results of the form operations.
  static constexpr int kOk = 0;
  static constexpr int kNoName = 1;
  static constexpr int kFailed = 3;
  static constexpr int kNoMainFrame = 6;
  // The bitmap number of the splash image.
  static constexpr int kSplashBitmap = 0xFFFF;

  SkinManager();
  SkinManager(const SkinManager&) = delete;
  SkinManager& operator=(const SkinManager&) = delete;
  // Frames still open are destroyed.
  virtual ~SkinManager();

  // The skin manager of the application object, made on first use; null without a skinned one.
  static SkinManager* Instance();

  DisplayEnvironment& GetDisplay() { return display_; }

  void SetOrientationFolders(const char* portrait, const char* landscape);
  const std::string& GetPortraitFolder() const { return portraitFolder_; }
  const std::string& GetLandscapeFolder() const { return landscapeFolder_; }
  void SetSkinTexts(const char* first, const char* second);
  const std::string& GetFirstSkinText() const { return firstSkinText_; }
  const std::string& GetSecondSkinText() const { return secondSkinText_; }

  // An empty main frame without parent (not in the frame registry); the manager's own exit
  // handler becomes the current one and the display environment is initialised.
  void CreateMainFrame();
  // Loads a skin file into a new main frame that replaces the old one: 0; 1 for a null or empty
  // name; 3 when no frame can be made.
  int LoadMainFrame(const char* skinFile, int argument);
  // Destroys the popup frame and the main frame; 0.
  int DestroyMainFrame();

  // Builds the named form into the main frame under the parent (null: the root), with a temporary
  // element factory when none is given: 0, 3 when it could not be built, 6 without a main frame.
  int LoadForm(const char* formName, ElementFactory* factory, int argument, SkinElement* parent);
  // With the form object, message handler, focus flag and rectangle of the request (its factory
  // null: a default factory for the call; its parent null: the main frame's root).
  int LoadForm(FormBuildRequest request);
  // 0, 3 when it could not be removed, 6 without a main frame.
  int UnloadForm(const char* formName, int argument);
  SkinForm* GetActiveForm();
  void SetFocus(SkinElement* element);

  // Searched in the popup frame first, then in the main frame.
  SkinElement* FindElement(const char* name);
  SkinElement* FindNodeElement(const char* formName);
  SkinElement* FindElementInForm(const char* formName, int elementId);
  SkinElement* FindElementAt(int x, int y, int argument);
  const char* GetText(int number);
  SkinFont* GetFont(int number);
  const char* GetSkinOption(const char* name);
  BitmapReference* CreateBitmapRef(const char* description);

  void RegisterActionTarget(const char* name, ActionTarget* target);
  void UnregisterActionTarget(const char* name);
  ActionTarget* FindActionTarget(const char* name) { return actionTargets_.Find(name); }
  // The target's answer; false when no target has the name.
  bool InvokeAction(const char* name, const char* action, SkinElement* element);

  // Hands a posted event to its target frame, or deletes it when that frame is not registered
  // (or, for the main frame, when there is none). Any thread.
  void PostEvent(SEV_EVENT* event, std::intptr_t parameter);

  void SetListener(SkinManagerListener* listener) { listener_ = listener; }
  // The listener's answer; 0 without listener.
  int NotifyListener(SkinElement* element, SkinMessage* message, std::intptr_t phase);

  // Once only: marks the exit and passes the code, as a signed 16-bit number, to the exit handler.
  void RequestExit(int code);
  bool IsExitRequested() const { return exitRequested_; }
  // Set by RequestExit and when the application begins to end: frames then drop posted events.
  // Any thread reads it.
  bool IsShuttingDown() const { return shuttingDown_.load(std::memory_order_acquire); }
  void BeginShutdown() { shuttingDown_.store(true, std::memory_order_release); }
  void SetExitHandler(ExitHandler* handler) { exitHandler_ = handler; }
  ExitHandler* GetExitHandler() const { return exitHandler_; }
  // The parent object of new main frames.
  void SetHost(void* host) { host_ = host; }

  // Shows an image in the popup frame, full screen or centred on the screen; false when the
  // image cannot be loaded.
  bool ShowSplash(const char* imageFile, bool fullScreen);
  void CreatePopupFrame();
  void DestroyPopupFrame();
  bool IsPopupElement(SkinElement* element);

  SkinFrame* GetMainFrame() const { return mainFrame_; }
  SkinFrame* GetPopupFrame() const { return popupFrame_; }
  bool IsFrameRegistered(SkinFrame* frame);

 private:
  void RegisterFrame(SkinFrame* frame);
  void UnregisterFrame(SkinFrame* frame);
  void CloseAndDelete(SkinFrame* frame);

  bool exitRequested_ = false;
  std::atomic<bool> shuttingDown_{false};
  bool exitDone_ = false;
  std::string firstSkinText_;
  std::string secondSkinText_;
  std::string portraitFolder_ = "SkinP\\";
  std::string landscapeFolder_ = "SkinL\\";
  FormManager* formManager_;
  DisplayEnvironment display_;
  SkinManagerListener* listener_ = nullptr;
  NamedObjectRegistry actionTargets_;
  ExitHandler* exitHandler_ = nullptr;
  void* host_ = nullptr;
  ExitHandler ownExitHandler_;
  SkinFrame* popupFrame_ = nullptr;
  // Every live frame (key and value the frame), and the main frame. Guarded by frameLock_, since
  // PostEvent reads them from other threads.
  PtrMap frames_{0, 10};
  SkinFrame* mainFrame_ = nullptr;
  CriticalSection frameLock_;
};
