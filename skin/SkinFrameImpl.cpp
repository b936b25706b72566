// The frame's data, opening and closing, registries and focus services.
#include "skin/SkinFrameImpl.h"

#include <cstring>

#include "foundation/DisplayEnvironment.h"
#include "foundation/OSMainThreadInvoker.h"
#include "skin/FocusRing.h"
#include "skin/KeyNames.h"
#include "skin/PropertyValues.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinMessageHandler.h"
#include "skin/SkinNode.h"

// Ties a skin's element tree to the services its elements share: numbers, groups, texts, fonts,
// painting and focus. The constructor makes the root at once, so a node with properties can be set
// before Open, which reads those properties, creates the root, enables the focus manager and opens
// painting. Registration gives an element its number, and a group handler comes into being when
// its first member joins. Focus calls change the focus manager first and then go through
// NotifyFocusChange, which tells the loser before the gainer. Close takes the root down but keeps
// the object; the destructor frees it.
SkinFrameImpl::SkinFrameImpl(DisplayEnvironment& display, FocusManager* focusManager)
    : display_(&display),
      focusManager_(focusManager),
      bitmaps_([this](const char* name) { return ResolvePath(name); }),
      paintContext_(std::make_unique<PaintContext>(this)) {
  root_ = new SkinContainer();
  root_->SetFrame(this);
  root_->SetCanTakeFocus(false);
  // The counter starts at 0 and is raised before use, so the root gets number 1.
  RegisterElement(root_, false);
  if (const DisplayRect* area = display.GetWorkArea()) {
    root_->SetRect(area->xFrom, area->xTo, area->yFrom, area->yTo);
  }
  SetOwnForm(new SkinForm(true));
}

SkinFrameImpl::~SkinFrameImpl() {
  // Elements that leave with the root below may call the focus methods; with the pointer null
  // those return at once. A manager handed to the constructor is not deleted here.
  if (ownsFocusManager_) delete focusManager_;
  focusManager_ = nullptr;
  // Fetched while the root still exists; the node is deleted only after the root that refers to
  // it.
  SkinNode* rootNode = root_->GetNode();
  if (form_) {
    root_->DetachForm(0);
    form_->Detach(0);
  }
  // The root goes with all elements; they leave the registry as they go.
  delete root_;
  root_ = nullptr;
  delete rootNode;
  delete form_;
  form_ = nullptr;
  // Events still queued belong to the frame and are freed without being processed.
  for (SEV_EVENT* event : eventQueue_) delete event;
  delete pendingPaint_;
}

void SkinFrameImpl::SetOwnForm(SkinForm* form) {
  // Without this test, setting the same form again would delete it and then attach the dead
  // pointer.
  if (form_ == form) return;
  if (form_) {
    // Root and form refer to each other, so both links are cut before the old form is deleted.
    root_->DetachForm(0);
    form_->Detach(0);
  }
  delete form_;
  form_ = form;
  if (form_) {
    root_->AttachForm(form_, 0);
    form_->Attach(root_, 0);
    form_->SetPaintContext(paintContext_.get());
  }
}

void SkinFrameImpl::SetRootNode(SkinNode* node) {
  SkinNode* old = root_->GetNode();
  if (old == node) return;
  // The root gets its new node before the old one is deleted, so it never holds a dead pointer.
  root_->SetNode(node);
  delete old;
}

std::string SkinFrameImpl::ResolvePath(const char* name) const {
  if (!name) return {};
  return resolve_ ? resolve_(name) : std::string(name);
}

bool SkinFrameImpl::AddFont(int id, const char* spec) {
  return fonts_.AddFont(id, spec, bitmaps_.GetImages(), [this](const char* name) { return ResolvePath(name); });
}

bool SkinFrameImpl::IsOwnerThread() const { return display_->IsOwnerThread(); }

// Each stage runs only while the result is still kOk, and opened_ is set when all have succeeded.
// A call on an opened frame changes nothing.
int SkinFrameImpl::Open() {
  if (opened_) return kOk;
  int result = kOk;
  if (!dispatcher_) {
    auto dispatcher = std::make_shared<OSMainThreadInvoker>();
    dispatcher->SetTargetFrame(this);
    result = dispatcher->CreateHiddenWindow();
    // The lock covers just the hand-over of the pointer, which posting threads share; the window
    // is created before it is taken.
    LockGuard guard(&lock_);
    dispatcher_ = std::move(dispatcher);
  }
  if (result == kOk) {
    SkinRect area;
    // Without a readable "framearea" the root keeps its present rectangle, by default the work
    // area set in the constructor.
    if (const char* text = GetRootProperty("framearea"); text && ParseRect(text, area)) {
      root_->SetRect(area.x1, area.x2, area.y1, area.y2);
    }
    if (GetRootProperty("resizable")) root_->SetResizable(true);
    if (GetRootProperty("initiallyhidden")) {
      root_->Hide(false);
      if (root_->GetNode()) root_->GetNode()->visible = false;
    }
    // Black text on an opaque white background is the fallback; a colour or mode the skin sets
    // itself is left alone.
    if (!root_->GetTextColour().set) {
      Colour black;
      black.SetRgba(0, 0, 0, 255);
      root_->SetTextColour(black);
    }
    if (!root_->GetBackgroundColour().set) {
      Colour white;
      white.SetRgba(255, 255, 255, 255);
      root_->SetBackgroundColour(white);
    }
    if (!GetRootProperty("bgmode")) root_->SetBackgroundMode(SkinElement::kBgOpaque);
    result = root_->Create();
  }
  if (result == kOk) {
    // Reached when the constructor got no manager; the ownership flag makes the destructor delete
    // this one.
    if (!focusManager_) {
      focusManager_ = new FocusRing();
      ownsFocusManager_ = true;
      if (const char* mode = GetRootProperty("focusmanager"); mode && std::strcmp(mode, "disabled") == 0) {
        focusManager_->DisableKeys();
      }
      auto key = [this](const char* name) {
        const char* text = GetRootProperty(name);
        // A missing key property is passed on as code 0.
        return text ? KeyNameToCode(text) : 0;
      };
      focusManager_->SetKeys(key("fmleft"), key("fmright"), key("fmup"), key("fmdown"));
    }
    // A manager that is already enabled is left as it is, and the root is not registered with it
    // here.
    if (!focusManager_->IsEnabled()) {
      result = focusManager_->Enable();
      if (result == kOk) focusManager_->Register(root_, nullptr, false);
    }
  }
  if (result == kOk) {
    // Both calls are made before the result is judged, so painting is opened even if OnLoaded
    // returned false.
    const bool loaded = root_->OnLoaded();
    const bool painting = paintContext_->Open() != 0;
    result = loaded && painting ? kOk : kFailed;
    opened_ = result == kOk;
  }
  const char* mode = GetText(kFullScreenText);
  // Only the first two characters count, with case: "No" and "None" turn full screen off, while
  // "no" or a missing text turns it on. This runs whatever the result so far.
  if (mode && std::strncmp(mode, "No", 2) == 0) {
    if (form_) form_->SetFullScreen(false);
  } else {
    // Sizes the root to the screen and makes the form full screen.
    display_->ShowSip(form_, false, false);
  }
  return result;
}

void SkinFrameImpl::Close() {
  std::shared_ptr<OSMainThreadInvoker> dispatcher;
  {
    LockGuard guard(&lock_);
    // Swapped out under the lock but released outside it, so the dispatcher's destructor never
    // runs here with the lock held. A thread that still has its own share keeps the dispatcher
    // alive until it lets go.
    dispatcher.swap(dispatcher_);
  }
  dispatcher.reset();
  opened_ = false;
  paintContext_->Close();
  // Locked before the tree is destroyed, so that no paint is started on elements that are going
  // away.
  root_->LockPaint();
  root_->Destroy();
}

// ---- Registry and groups.

SkinElement* SkinFrameImpl::GetRoot() { return root_; }

// Skips -1, which marks an unregistered element, and numbers still in use: after 4, with 5 taken,
// the result is 6.
int SkinFrameImpl::NextElementNumber() {
  do {
    ++lastElementNumber_;
  } while (lastElementNumber_ == -1 || elements_.count(lastElementNumber_));
  return lastElementNumber_;
}

void SkinFrameImpl::RegisterElement(SkinElement* element, bool recursive) {
  if (!element) return;
  element->SetFrame(this);
  const int number = NextElementNumber();
  element->SetNumber(number);
  elements_[number] = element;
  if (recursive && element->IsContainer()) {
    for (SkinElement* child : static_cast<SkinContainer*>(element)->GetChildren()) RegisterElement(child, false);
  }
}

void SkinFrameImpl::Unregister(SkinElement* element) {
  auto it = elements_.find(element->GetNumber());
  // The entry goes only if it holds this very element, so a stale number cannot remove another
  // one. Repeating the call is harmless, because the number is then -1 and that is never handed
  // out.
  if (it != elements_.end() && it->second == element) elements_.erase(it);
  element->SetNumber(-1);
}

void SkinFrameImpl::UnregisterElement(SkinElement* element, bool recursive) {
  if (!element) return;
  Unregister(element);
  if (recursive && element->IsContainer()) {
    for (SkinElement* child : static_cast<SkinContainer*>(element)->GetChildren()) UnregisterElement(child, true);
  }
}

SkinElement* SkinFrameImpl::FindElementByNumber(int number) const {
  auto it = elements_.find(number);
  return it == elements_.end() ? nullptr : it->second;
}

void SkinFrameImpl::JoinGroup(SkinElement* element) {
  if (!element || element->GetGroupKind() == -1 || element->GetGroupId() == -1) return;
  std::unique_ptr<PointerMessageHandler>& group = groups_[element->GetGroupId()];
  // The first member's kind decides the handler; later members with the same id share it whatever
  // their own kind. If the factory knows no such kind, the element stays ungrouped.
  if (!group) group.reset(EventHandlerFactory::Create(element->GetGroupKind()));
  if (!group) return;
  element->AddHandler(group.get());
  element->SetGroup(group.get());
}

void SkinFrameImpl::LeaveGroup(SkinElement* element) {
  if (!element || !element->GetGroup()) return;
  // A radio group must not keep a departed button as its checked one.
  if (auto* group = dynamic_cast<PointerMessageHandler*>(element->GetGroup())) group->RemoveMember(element);
  // The group pointer names the handler to remove, so it is cleared last. The handler itself stays
  // in groups_ for other or later members.
  element->RemoveHandler(element->GetGroup());
  element->SetGroup(nullptr);
}

// Must be called before an element goes away, or the pointer state would keep a dead pointer to
// it.
void SkinFrameImpl::ForgetPointerElement(SkinElement* element) {
  if (pointer_.hover == element) pointer_.hover = nullptr;
  if (pointer_.pressed == element) pointer_.pressed = nullptr;
  if (pointer_.dragOver == element) pointer_.dragOver = nullptr;
}

// ---- Texts, forms, root.

void SkinFrameImpl::SetText(int id, const char* text) {
  if (!text) {
    // The id keeps an empty slot, which GetText returns as null and GetTextCount leaves out.
    texts_[id].reset();
    return;
  }
  const size_t length = std::strlen(text);
  auto copy = std::make_unique<char[]>(length + 1);
  // The extra byte is the terminator. A pointer from GetText lasts only until the same id is set
  // again.
  std::memcpy(copy.get(), text, length + 1);
  texts_[id] = std::move(copy);
}

const char* SkinFrameImpl::GetText(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? nullptr : it->second.get();
}

int SkinFrameImpl::GetTextCount() const {
  int count = 0;
  for (const auto& [id, text] : texts_) count += text != nullptr;
  return count;
}

void SkinFrameImpl::AddFormNode(SkinNode* node) {
  if (node) formNodes_.emplace_back(node);
}

SkinNode* SkinFrameImpl::FindFormNode(const char* name) {
  if (!name) return nullptr;
  for (const auto& node : formNodes_) {
    // Names are compared with case, nodes without a name are skipped, and the first of several
    // equal names wins.
    if (node->name && std::strcmp(node->name, name) == 0) return node.get();
  }
  return nullptr;
}

const char* SkinFrameImpl::GetFormNodeProperty(const char* formName, const char* propertyName) {
  SkinNode* node = FindFormNode(formName);
  const char* value = node ? node->GetProperty(propertyName) : nullptr;
  // An empty value counts as missing, so callers need to test for null only.
  return (value && *value) ? value : nullptr;
}

void SkinFrameImpl::SetRootBounds(int x1, int x2, int y1, int y2) { root_->SetBounds(x1, x2, y1, y2); }

const char* SkinFrameImpl::GetRootProperty(const char* name) { return root_->GetProperty(name); }

SkinElement* SkinFrameImpl::HitTest(int x, int y, bool skipDisabled) {
  return root_->HitTestChildren(x, y, skipDisabled);
}

SkinFont* SkinFrameImpl::GetFont(int id) { return fonts_.GetFont(id); }

// ---- Focus.

SkinElement* SkinFrameImpl::GetFocusedElement() { return focusManager_ ? focusManager_->GetFocused() : nullptr; }

void SkinFrameImpl::SetFocus(SkinElement* element) {
  if (!focusManager_) return;
  focusManager_->SetFocus(element);
  NotifyFocusChange(3);
}

// The argument is not used; the manager decides where the move starts.
void SkinFrameImpl::FocusNext(SkinElement*) {
  if (!focusManager_) return;
  focusManager_->MoveNext();
  NotifyFocusChange(4);
}

void SkinFrameImpl::FocusPrevious(SkinElement*) {
  if (!focusManager_) return;
  focusManager_->MovePrevious();
  NotifyFocusChange(5);
}

// Prefers the element before the focused one, but only under the same parent. With B focused and A
// as its previous candidate, A gets the focus if both share a parent; otherwise the focus moves
// forward.
void SkinFrameImpl::MoveFocusAway() {
  SkinElement* focused = GetFocusedElement();
  if (!focused) return;
  SkinElement* before = focusManager_->PreviousCandidate(focused);
  if (before && before != focused && before->GetParent() == focused->GetParent()) {
    FocusPrevious(focused);
  } else {
    FocusNext(focused);
  }
}

void SkinFrameImpl::RemoveFromFocus(SkinElement* element, int flag) {
  if (!focusManager_ || !element) return;
  SkinElement* focused = GetFocusedElement();
  if (focused && focused == element) {
    MoveFocusAway();
    // If the move left the focus where it was, the element is told directly that it loses it.
    if (GetFocusedElement() == element) element->OnFocusLost(nullptr, 3, false);
  } else if (focused && element->IsContainer() && static_cast<SkinContainer*>(element)->IsDescendant(focused, true)) {
    focused->OnFocusLost(nullptr, 3, false);
  }
  focusManager_->Unregister(element, flag != 0);
  // The focus may still sit inside the removed subtree.
  if (SkinElement* still = GetFocusedElement();
      still && element->IsContainer() && static_cast<SkinContainer*>(element)->IsDescendant(still, true)) {
    focusManager_->Unregister(still, false);
  }
}

void SkinFrameImpl::ReplacePreviousFocus(SkinElement* element) {
  if (!focusManager_) return;
  // Previous must not name an element that has left, since NotifyFocusChange would call
  // OnFocusLost on it. With previous equal to focused, that method returns early.
  if (focusManager_->GetPrevious() == element) focusManager_->SetPrevious(focusManager_->GetFocused());
  // The element leaves the frame: its place in the ring goes with it.
  if (focusManager_->GetFocused() != element) focusManager_->Unregister(element, false);
}

void SkinFrameImpl::ForgetFocus(SkinElement* element) {
  if (focusManager_) focusManager_->Unregister(element, false);
}

void SkinFrameImpl::RepositionFocus(SkinElement* element) {
  if (focusManager_) focusManager_->Reposition(element);
}

void SkinFrameImpl::NotifyFocusChange(int reason) {
  if (!focusManager_ || !focusManager_->IsFocusChanged()) return;
  SkinElement* focused = focusManager_->GetFocused();
  SkinElement* previous = focusManager_->GetPrevious();
  if (focused == previous) return;
  // Worked out before OnFocusLost runs, because that call could change the element's state; loser
  // and gainer get the same value.
  const bool wasActive = previous && previous->IsVisible() && previous->IsEnabled();
  if (previous) previous->OnFocusLost(focused, reason, wasActive);
  if (!focused) return;
  // The parent learns of its active child and the form takes the input focus before the element
  // itself hears of its gain.
  if (SkinElement* parent = focused->GetParent(); parent && parent->IsContainer()) {
    static_cast<SkinContainer*>(parent)->OnChildActivated(focused);
  }
  if (SkinForm* form = focused->FindForm()) form->SetInputFocus();
  focused->OnFocusGained(previous, reason, wasActive);
}
