/*
 * Keeps a main frame and an optional popup frame and passes loading, look-ups and form work on to
 * the installed SkinToolkit, adding null checks and result codes. The registry and the main frame
 * pointer change under frameLock_, and a frame is closed and deleted only after it can no longer
 * be found there; PostEvent relies on that order. Form operations need a main frame first.
 * RequestExit marks the shutdown before it hands the code to the exit handler.
 */
#include "foundation/SkinManager.h"

#include <cstdint>
#include <cstdio>

#include "foundation/ActionTarget.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/SkinApplication.h"
#include "foundation/SkinEvent.h"
#include "foundation/SkinToolkit.h"
#include "foundation/ThreadBinding.h"
#include "platform/Clock.h"

namespace {

std::string Copy(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

// The toolkit must be installed before this runs: with the fallback toolkit the form manager stays
// null.
SkinManager::SkinManager() : formManager_(SkinToolkit::Get()->CreateFormManager()) {
  display_.SetInstance(ThreadBinding::ModuleInstance());
}

// The popup frame is destroyed separately because there may be no main frame. The form manager
// goes last, after the frames whose skins were loaded through it.
SkinManager::~SkinManager() {
  DestroyPopupFrame();
  if (mainFrame_) DestroyMainFrame();
  {
    LockGuard guard(&frameLock_);
    frames_.RemoveAll();
  }
  SkinToolkit::Get()->DeleteFormManager(formManager_);
}

SkinManager* SkinManager::Instance() { return ::GetSkinManager(); }

void SkinManager::SetOrientationFolders(const char* portrait, const char* landscape) {
  portraitFolder_ = Copy(portrait);
  landscapeFolder_ = Copy(landscape);
}

void SkinManager::SetSkinTexts(const char* first, const char* second) {
  firstSkinText_ = Copy(first);
  secondSkinText_ = Copy(second);
}

void SkinManager::RegisterFrame(SkinFrame* frame) {
  LockGuard guard(&frameLock_);
  frames_[frame] = frame;
}

void SkinManager::UnregisterFrame(SkinFrame* frame) {
  LockGuard guard(&frameLock_);
  frames_.RemoveKey(frame);
}

bool SkinManager::IsFrameRegistered(SkinFrame* frame) {
  LockGuard guard(&frameLock_);
  void* value = nullptr;
  return frames_.Lookup(frame, value);
}

// Call it without frameLock_ and only after the frame has left the registry, so that no other
// thread can still find it. Null is accepted, for callers that had no previous frame.
void SkinManager::CloseAndDelete(SkinFrame* frame) {
  if (!frame) return;
  SkinToolkit* toolkit = SkinToolkit::Get();
  toolkit->CloseFrame(frame);
  toolkit->DeleteFrame(frame);
}

// The exit handler is reset to the manager's own one here, so a different handler has to be set
// after this call. Since the frame is not registered, PostEvent reaches it through
// MainFrameTarget() and not through its address.
void SkinManager::CreateMainFrame() {
  SkinFrame* frame = SkinToolkit::Get()->CreateFrame(display_, nullptr, false);
  SkinFrame* old = nullptr;
  {
    LockGuard guard(&frameLock_);
    old = mainFrame_;
    if (old) frames_.RemoveKey(old);
    mainFrame_ = frame;
  }
  CloseAndDelete(old);
  exitHandler_ = &ownExitHandler_;
  display_.Init();
}

// The new frame is created and filled before the swap, so a failed creation leaves the old main
// frame in place, and main frame events posted during loading still go to the old one.
int SkinManager::LoadMainFrame(const char* skinFile, int argument) {
  if (!skinFile || !*skinFile) return kNoName;
  SkinToolkit* toolkit = SkinToolkit::Get();
  SkinFrame* frame = toolkit->CreateFrame(display_, host_, false);
  if (!frame) return kFailed;
  // The loader's own result is not looked at: a skin that loads partly still makes a frame.
  toolkit->LoadSkinFile(formManager_, skinFile, frame, argument);
  SkinFrame* old = nullptr;
  {
    LockGuard guard(&frameLock_);
    old = mainFrame_;
    if (old) frames_.RemoveKey(old);
    mainFrame_ = frame;
    frames_[frame] = frame;
  }
  CloseAndDelete(old);
  toolkit->OpenFrame(frame);
  return kOk;
}

// Once the pointer is cleared under the lock, PostEvent deletes events meant for the main frame.
// Without a main frame the call still succeeds.
int SkinManager::DestroyMainFrame() {
  DestroyPopupFrame();
  SkinFrame* old = nullptr;
  {
    LockGuard guard(&frameLock_);
    old = mainFrame_;
    if (old) frames_.RemoveKey(old);
    mainFrame_ = nullptr;
  }
  CloseAndDelete(old);
  return kOk;
}

int SkinManager::LoadForm(const char* formName, ElementFactory* factory, int argument, SkinElement* parent) {
  if (!mainFrame_) return kNoMainFrame;
  SkinToolkit* toolkit = SkinToolkit::Get();
  if (!parent) parent = toolkit->GetRoot(mainFrame_);
  ElementFactory* temporary = nullptr;
  // Only a factory made here is deleted after the build; a caller's factory stays the caller's.
  if (!factory) factory = temporary = toolkit->CreateElementFactory(::GetDefaultFocusRenderer());
  const bool built = toolkit->BuildForm(formManager_, formName, factory, argument, mainFrame_, parent);
  if (temporary) toolkit->DeleteElementFactory(temporary);
  return built ? kOk : kFailed;
}

// Taken by value, so the defaults filled in for parent and factory do not reach the caller's copy.
int SkinManager::LoadForm(FormBuildRequest request) {
  if (!mainFrame_) return kNoMainFrame;
  SkinToolkit* toolkit = SkinToolkit::Get();
  if (!request.parent) request.parent = toolkit->GetRoot(mainFrame_);
  ElementFactory* temporary = nullptr;
  if (!request.factory) request.factory = temporary = toolkit->CreateElementFactory(::GetDefaultFocusRenderer());
  const bool built = toolkit->BuildFormRequest(formManager_, request, mainFrame_);
  if (temporary) toolkit->DeleteElementFactory(temporary);
  return built ? kOk : kFailed;
}

int SkinManager::UnloadForm(const char* formName, int argument) {
  if (!mainFrame_) return kNoMainFrame;
  return SkinToolkit::Get()->DestroyForm(formManager_, formName, mainFrame_, argument) ? kOk : kFailed;
}

SkinForm* SkinManager::GetActiveForm() {
  return mainFrame_ ? SkinToolkit::Get()->GetActiveForm(mainFrame_) : nullptr;
}

void SkinManager::SetFocus(SkinElement* element) {
  if (mainFrame_) SkinToolkit::Get()->SetFocus(mainFrame_, element);
}

SkinElement* SkinManager::FindElement(const char* name) {
  SkinToolkit* toolkit = SkinToolkit::Get();
  for (SkinFrame* frame : {popupFrame_, mainFrame_}) {
    if (!frame) continue;
    if (SkinElement* root = toolkit->GetRoot(frame)) {
      if (SkinElement* found = toolkit->FindChildByName(root, name)) return found;
    }
  }
  return nullptr;
}

SkinElement* SkinManager::FindNodeElement(const char* formName) {
  return mainFrame_ ? SkinToolkit::Get()->FindFormElement(mainFrame_, formName) : nullptr;
}

SkinElement* SkinManager::FindElementInForm(const char* formName, int elementId) {
  SkinElement* form = FindNodeElement(formName);
  return form ? SkinToolkit::Get()->FindChildById(form, elementId) : nullptr;
}

SkinElement* SkinManager::FindElementAt(int x, int y, int argument) {
  return mainFrame_ ? SkinToolkit::Get()->HitTest(mainFrame_, x, y, argument) : nullptr;
}

const char* SkinManager::GetText(int number) {
  return mainFrame_ ? SkinToolkit::Get()->GetText(mainFrame_, number) : nullptr;
}

SkinFont* SkinManager::GetFont(int number) {
  return mainFrame_ ? SkinToolkit::Get()->GetFont(mainFrame_, number) : nullptr;
}

const char* SkinManager::GetSkinOption(const char* name) {
  if (!mainFrame_) return nullptr;
  SkinToolkit* toolkit = SkinToolkit::Get();
  SkinElement* root = toolkit->GetRoot(mainFrame_);
  return root ? toolkit->GetProperty(root, name) : nullptr;
}

BitmapReference* SkinManager::CreateBitmapRef(const char* description) {
  return mainFrame_ ? SkinToolkit::Get()->CreateBitmapReference(mainFrame_, description) : nullptr;
}

void SkinManager::RegisterActionTarget(const char* name, ActionTarget* target) {
  actionTargets_.Register(name, target);
}

void SkinManager::UnregisterActionTarget(const char* name) { actionTargets_.Unregister(name); }

bool SkinManager::InvokeAction(const char* name, const char* action, SkinElement* element) {
  return actionTargets_.Invoke(name, action, element);
}

// The main frame marker is resolved at delivery, so the event goes to whichever frame is main at
// that moment. Any other target serves only as a look-up key: an address that is no longer
// registered gets the event deleted.
void SkinManager::PostEvent(SEV_EVENT* event, std::intptr_t parameter) {
  if (!event) return;
  SkinFrame* target = nullptr;
  {
    LockGuard guard(&frameLock_);
    if (event->targetFrame == SEV_EVENT::MainFrameTarget()) {
      target = mainFrame_;
    } else {
      void* value = nullptr;
      if (frames_.Lookup(event->targetFrame, value)) target = static_cast<SkinFrame*>(value);
    }
    if (!target) {
      delete event;
      return;
    }
    // The frame cannot go away while another thread hands it the event: frames leave the
    // registry under this lock before they are deleted.
    if (!display_.IsOwnerThread()) {
      SkinToolkit::Get()->DispatchEvent(target, event, parameter);
      return;
    }
  }
  // Frames are deleted on this thread only, so the frame outlives the call; without the lock, the
  // events the frame processes at once do not hold up other threads that post meanwhile.
  SkinToolkit::Get()->DispatchEvent(target, event, parameter);
}

int SkinManager::NotifyListener(SkinElement* element, SkinMessage* message, std::intptr_t phase) {
  return listener_ ? listener_->OnElementNotify(element, message, phase) : 0;
}

// exitDone_ is set before the handler runs, so a second request, even one made from inside the
// handler, returns at once and its code is dropped.
void SkinManager::RequestExit(int code) {
  if (exitDone_) return;
  exitRequested_ = true;
  exitDone_ = true;
  BeginShutdown();
  // Without an installed handler the manager's own one ends the loop.
  ExitHandler* handler = exitHandler_ ? exitHandler_ : &ownExitHandler_;
  // Only the low 16 bits survive: 70000 arrives as 4464 and 40000 as -25536.
  handler->Exit(static_cast<std::int16_t>(code));
}

void SkinManager::CreatePopupFrame() {
  if (popupFrame_) return;
  popupFrame_ = SkinToolkit::Get()->CreateFrame(display_, nullptr, true);
  if (popupFrame_) RegisterFrame(popupFrame_);
}

// Unregistering waits for a dispatch that another thread has in progress under the lock, so the
// frame is deleted only after that hand-over has returned.
void SkinManager::DestroyPopupFrame() {
  if (!popupFrame_) return;
  SkinFrame* frame = popupFrame_;
  UnregisterFrame(frame);
  popupFrame_ = nullptr;
  CloseAndDelete(frame);
}

// An element of another frame can have the same id, so the element found under the id must also be
// the same object.
bool SkinManager::IsPopupElement(SkinElement* element) {
  if (!popupFrame_ || !element) return false;
  SkinToolkit* toolkit = SkinToolkit::Get();
  return toolkit->FindElementById(popupFrame_, toolkit->GetId(element)) == element;
}

// When the image fails to load, the popup frame stays and the next call uses it again; on success
// it remains until DestroyPopupFrame. The pauses below block the calling thread.
bool SkinManager::ShowSplash(const char* imageFile, bool fullScreen) {
  CreatePopupFrame();
  if (!popupFrame_) return false;
  SkinToolkit* toolkit = SkinToolkit::Get();
  int width = 0;
  int height = 0;
  if (!toolkit->AddBitmap(popupFrame_, kSplashBitmap, imageFile) ||
      !toolkit->GetBitmapSize(popupFrame_, kSplashBitmap, width, height)) {
    toolkit->ReleaseBitmap(popupFrame_, kSplashBitmap);
    return false;
  }
  SkinElement* root = nullptr;
  if (fullScreen) {
    toolkit->OpenFrame(popupFrame_);
    display_.ShowSip(toolkit->GetActiveForm(popupFrame_), false, true);
    root = toolkit->GetRoot(popupFrame_);
    // The reference made below then asks for the root's size instead of the image's.
    width = root ? toolkit->GetWidth(root) : 0;
    height = root ? toolkit->GetHeight(root) : 0;
  } else {
    const int left = (GetScreenWidth() - width) / 2;
    const int top = (GetScreenHeight() - height) / 2;
    // Both ends are inclusive, hence the -1: a 200 by 100 image on a 480 by 272 screen gets 140 to
    // 339 across and 86 to 185 down.
    toolkit->SetRootBounds(popupFrame_, left, left + width - 1, top, top + height - 1);
    toolkit->OpenFrame(popupFrame_);
    root = toolkit->GetRoot(popupFrame_);
  }
  if (root) {
    char description[64];
    // For that image the text is 65535,0,0,200,100.
    std::snprintf(description, sizeof(description), "%d,%d,%d,%d,%d", kSplashBitmap, 0, 0, width, height);
    if (BitmapReference* background = toolkit->CreateBitmapReference(popupFrame_, description)) {
      toolkit->SetBackground(root, background);
    }
    toolkit->Invalidate(root);
  }
  const int platform = GetPlatformId();
  if (fullScreen && (platform == 1 || platform == 2)) ce::Sleep(200);
  if (root) toolkit->Update(root);
  if (platform == 8) ce::Sleep(2000);
  toolkit->ReleaseBitmap(popupFrame_, kSplashBitmap);
  return true;
}
