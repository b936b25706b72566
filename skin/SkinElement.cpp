/*
 * Carries an element from its node through creation, messages, text and input to its removal from
 * the frame. Create needs a created parent, or an element that is its frame's root, and otherwise
 * answers kNotYet so that it can be called again. The input methods wrap their arguments in a
 * message on the stack and pass it to SendMessage, which offers it to the manager's listener, the
 * element, a named action and the handlers in turn. Destroy and the destructor both withdraw the
 * element through LeaveFrame, which works through the frame link and then clears it.
 */
#include "skin/SkinElement.h"

#include <algorithm>
#include <cstring>

#include "foundation/SkinManager.h"
#include "foundation/TextFunctions.h"
#include "foundation/ThreadBinding.h"
#include "skin/BitmapReference.h"
#include "skin/FocusManager.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMessage.h"
#include "skin/SkinMessageHandler.h"
#include "skin/SkinNode.h"
#include "skin/TextLayout.h"

namespace {

// The caller must free the result with delete[]; a null text yields an allocated empty string.
char* CopyText(const char* text) {
  const std::size_t length = text ? std::strlen(text) : 0;
  char* copy = new char[length + 1];
  if (length) std::memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// Two nulls are the same text, but null and an empty string are not.
bool SameText(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

SkinElement::SkinElement() = default;

SkinElement::SkinElement(SkinNode* node) : node_(node) { ApplyNodeProperties(); }

SkinElement::~SkinElement() {
  // A created element still has its number, its group, the pointer state and maybe the focus in
  // its frame: take it out of all of them before the memory goes, telling nobody (its handlers
  // and its overrides are gone already).
  if (created_) LeaveFrame(true);
  delete backgroundBitmap_;
  delete touchBitmap_;
  delete[] text_;
  delete textLayout_;
  if (form_) {
    // The link is cleared before Detach, so anything Detach calls on this element already sees no
    // form.
    SkinForm* form = form_;
    form_ = nullptr;
    form->Detach(0);
    if (ownsForm_) delete form;
  }
  delete canvas_;
  handlers_.clear();
  if (parent_) parent_->RemoveChild(this);
  // Bit 0 of optionBits_ marks the name as an array this element must free; without it the name is
  // left alone.
  if (optionBits_ & 1) delete[] const_cast<char*>(name_);
}

// ---- Messages and handlers.

bool SkinElement::HandleMessage(SkinMessage*) { return false; }

void SkinElement::AddHandler(SkinMessageHandler* handler) {
  if (handler) handlers_.push_back(handler);
}

void SkinElement::RemoveHandler(SkinMessageHandler* handler) {
  auto it = std::find(handlers_.begin(), handlers_.end(), handler);
  if (it != handlers_.end()) handlers_.erase(it);
}

bool SkinElement::CallHandlers(SkinMessage* message) {
  // A handler may add or remove handlers while it runs: walk a snapshot and skip the ones that
  // left the list meanwhile.
  const std::vector<SkinMessageHandler*> snapshot = handlers_;
  for (SkinMessageHandler* handler : snapshot) {
    // Only the pointer is compared, so a handler deleted after its removal is not touched.
    // Handlers added during the walk are not in the snapshot and first run with a later message.
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) continue;
    if (handler->HandleMessage(this, message)) return true;
  }
  return false;
}

// False can mean that nobody consumed the message, but also that it was null or that the call came
// from the wrong thread.
bool SkinElement::SendMessage(SkinMessage* message) {
  if (!message || !ThreadBinding::RequireUiThread("SkinElement::SendMessage")) return false;
  SkinManager* manager = SkinManager::Instance();
  if (manager && manager->NotifyListener(this, message, 0) != 0) return true;
  if (HandleMessage(message)) return true;
  if (manager && message->targetName &&
      manager->InvokeAction(message->targetName, message->actionName, this)) {
    return true;
  }
  if (CallHandlers(message)) return true;
  return manager && manager->NotifyListener(this, message, 1) != 0;
}

// Takes over the event, which must come from new: it goes to the manager or is deleted here, so
// the caller must not use it afterwards.
void SkinElement::PostEvent(SEV_EVENT* event) {
  if (!event) return;
  event->sourceElement = number_;
  if (SkinManager* manager = SkinManager::Instance()) {
    manager->PostEvent(event, 0);
  } else {
    delete event;  // nobody can take it
  }
}

// ---- Life cycle.

int SkinElement::Create() {
  if (created_) return kCreated;
  if (!ThreadBinding::RequireUiThread("SkinElement::Create")) return kNotYet;
  if (parent_) {
    // Unset colours are copied before the parent's state is checked, so they stay copied even if
    // this call ends in kNotYet. Later changes to the parent's colours do not follow.
    if (!textColour_.set) textColour_ = parent_->textColour_;
    if (!backgroundColour_.set) backgroundColour_ = parent_->backgroundColour_;
    if (!parent_->created_) return kNotYet;
    // An element added before its container joined a frame registers with the container's.
    if (!frame_) frame_ = parent_->frame_;
    if (frame_) {
      // A create that failed after this point (the window) is tried again later: register and
      // join once, so that no second registry entry or group handler is left behind.
      if (number_ == -1) frame_->RegisterElement(this, false);
      // Elements created after their container joined the ring take their place in it now.
      if (FocusManager* focus = frame_->GetFocusManager()) focus->Register(this, nullptr, false);
      if (form_) form_->SetPaintContext(frame_->GetPaintContext());
      if (groupKind_ >= 0 && groupId_ >= 0 && !group_) frame_->JoinGroup(this);
    }
  } else if (!frame_ || frame_->GetRoot() != this) {
    // Without a parent, only the root of a frame can be created.
    return kNotYet;
  }

  if (!font_) {
    // The node's font comes first, but a named container prefers the font of its form node; with
    // neither, the parent's id is used, then 0. If the node asks for font 7 and the frame lacks
    // it, SetFont(7) fails and font 0 is tried instead.
    int fontId = node_ ? node_->font : -1;
    if (isContainer_ && frame_ && name_) {
      if (SkinNode* formNode = frame_->FindFormNode(name_); formNode && formNode->font >= 0) {
        fontId = formNode->font;
      }
    }
    if (fontId < 0) fontId = (parent_ && parent_->font_) ? parent_->fontId_ : 0;
    if (!SetFont(fontId)) SetFont(0);
  }

  // A failure returns while created_ is still false, so a later Create comes back to this step; an
  // existing window is not made twice.
  if (form_ && !form_->IsWindowCreated()) {
    const int result = form_->Create();
    if (result != 0) return std::max(result, 0);
    // SetText reaches only a window that exists, so text set earlier is handed over now.
    form_->SetWindowText(text_);
  }

  if (useDib_ || (frame_ && frame_->GetDoubleBufferMode() == 1)) {
    SkinCanvas* canvas = EnsureCanvas();
    // The value "no" in any case wins over both useDib_ and the frame's buffer mode.
    const char* usesDib = GetProperty("elementusesdib");
    const bool refused = usesDib && CompareTextsNoCase(usesDib, "no") == 0;
    if (canvas && !canvas->HasSurface() && !refused) canvas->UseOwnSurface();
  }

  // An element without a canvas counts as created; a canvas whose Prepare fails leaves created_
  // false and the result kNotYet.
  if (!canvas_ || canvas_->Prepare() == 0) {
    created_ = true;
    if (GetRect().HasNegativeEdge()) SetRect(0, 0, 0, 0);
    if (parent_) Move(GetX(), GetY());
  }
  if (!created_) return kNotYet;

  // A minimum of -1 means none was given, so the size at creation becomes the minimum: an element
  // 120 wide gets minWidth_ 120.
  if (minWidth_ == -1) minWidth_ = GetWidth();
  if (minHeight_ == -1) minHeight_ = GetHeight();
  createdX_ = GetX();
  createdY_ = GetY();

  if (node_) {
    if (node_->visible) {
      Show(false);
    } else {
      Hide(false);
    }
    if (node_->enabled) {
      Enable(false);
    } else {
      Disable(false);
    }
  }
  return kCreated;
}

bool SkinElement::OnLoaded() {
  loaded_ = true;
  // The result comes from the form alone; what the handlers of the loaded message answer does not
  // change it.
  const bool result = form_ ? form_->OnElementLoaded() : true;
  SkinMessage message(SkinMessage::kLoaded);
  SendMessage(&message);
  return result;
}

void SkinElement::Destroy() {
  if (!ThreadBinding::RequireUiThread("SkinElement::Destroy")) return;
  // Sent first, while the element still has its frame link, canvas and form window for handlers to
  // use.
  SkinMessage message(SkinMessage::kDestroyed);
  SendMessage(&message);
  created_ = false;
  loaded_ = false;
  // The canvas and form objects stay allocated until the destructor. With created_ now false, the
  // destructor does not leave the frame a second time.
  if (canvas_) canvas_->Unprepare();
  if (form_ && form_->IsWindowCreated()) {
    form_->SetPaintContext(nullptr);
    form_->EndLoad();
  }
  LeaveFrame(false);
}

void SkinElement::LeaveFrame(bool quietly) {
  if (frame_) {
    frame_->UnregisterElement(this, false);
    frame_->LeaveGroup(this);
    frame_->ForgetPointerElement(this);
    hovered_ = false;
    if (quietly) {
      frame_->ForgetFocus(this);
    } else if (frame_->GetFocusedElement() == this) {
      // The focus may still be here after FocusNext; it is then cleared, so that the frame does
      // not keep an element that is leaving as its focus.
      frame_->FocusNext(this);
      if (frame_->GetFocusedElement() == this) frame_->SetFocus(nullptr);
    }
    if (!quietly) frame_->ReplacePreviousFocus(this);
  }
  if (parent_ && parent_->GetRememberedFocusChild() == this) parent_->SetRememberedFocusChild(nullptr);
  // Cleared last because the steps above go through it; parent_ is kept.
  frame_ = nullptr;
}

void SkinElement::SetFrame(SkinFrame* frame) { frame_ = frame; }

void SkinElement::OnFormAttached(int) {}

void SkinElement::OnFormDetached(int) {}

void SkinElement::OnWindowCreated() {}

void SkinElement::OnWindowDestroyed() {}

void SkinElement::SyncFormPosition() {
  if (form_) form_->SyncWindowPosition(GetX(), GetY());
}

void SkinElement::OnUserEvent(SEV_USER* event) {
  if (form_) form_->OnUserEvent(event);
}

SkinForm* SkinElement::GetFrameForm() {
  SkinElement* root = frame_ ? frame_->GetRoot() : nullptr;
  return root ? root->form_ : nullptr;
}

SkinForm* SkinElement::FindForm() {
  // The search starts with this element's own form and climbs, so the nearest form wins.
  for (SkinElement* element = this; element; element = element->parent_) {
    if (element->form_) return element->form_;
  }
  return nullptr;
}

// The hook runs once form_ is set, and DetachForm runs its hook before clearing it, so overrides
// can use form_ in both. Neither changes ownership: the destructor deletes the form only after
// SetOwnsForm(true).
void SkinElement::AttachForm(SkinForm* form, int flag) {
  form_ = form;
  OnFormAttached(flag);
}

void SkinElement::DetachForm(int flag) {
  if (!form_) return;
  OnFormDetached(flag);
  form_ = nullptr;
}

// ---- Properties and text.

const char* SkinElement::GetProperty(const char* name) {
  if (!node_ || !name) return nullptr;
  const char* value = node_->GetProperty(name);
  return (value && *value) ? value : nullptr;
}

bool SkinElement::SetPropertyValue(const char* name, const char* value) {
  return node_ && name && node_->ReplaceProperty(name, value);
}

const char* SkinElement::GetText() { return text_; }

void SkinElement::SetText(const char* text, bool redraw) {
  if (!ThreadBinding::RequireUiThread("SkinElement::SetText")) return;
  // This also catches the element's own GetText() pointer being passed back, before the buffer it
  // points to is deleted.
  if (SameText(text, text_)) return;
  delete[] text_;
  text_ = CopyText(text);
  if (textLayout_) textLayout_->SetWidth(-1);
  // The redraw argument alone does not repaint: repaintOnTextChange_ must be set too, and it is
  // false by default.
  if (repaintOnTextChange_ && redraw && visible_) Invalidate();
  if (form_ && form_->IsWindowCreated()) form_->SetWindowText(text_);
  // Sent last, so handlers already read the new text. A handler that sets the same text again ends
  // at the comparison above.
  TextChangedMessage message;
  SendMessage(&message);
}

const char* SkinElement::GetTextById(int id) {
  SkinManager* manager = SkinManager::Instance();
  return manager ? manager->GetText(id) : nullptr;
}

SkinFont* SkinElement::GetFontRef() { return font_; }

// Changes only the pointer; fontId_ keeps its earlier value.
void SkinElement::SetFontRef(SkinFont* font) { font_ = font; }

bool SkinElement::SetFont(int fontId) {
  // Without a frame the lookup fails, and the font held before is dropped as well.
  font_ = frame_ ? frame_->GetFont(fontId) : nullptr;
  fontId_ = font_ ? fontId : -1;
  return font_ != nullptr;
}

// ---- Input.

void SkinElement::OnChar(int character, int flag) {
  // The cast keeps the low eight bits as a signed value, so character 233 becomes -23.
  CharMessage message(static_cast<signed char>(character), flag, nullptr, nullptr);
  SendMessage(&message);
}

bool SkinElement::OnHotKey(int id) {
  // An element that refuses hot keys reports the key as not consumed, and no message is sent.
  if (!acceptsHotKeys_) return false;
  HotKeyMessage message(id, nullptr, nullptr, -1);
  return SendMessage(&message);
}

bool SkinElement::OnKey(int key, bool down, int flag) {
  KeyMessage message(key, down ? 1 : 0, flag, nullptr, nullptr, -1);
  return SendMessage(&message);
}

void SkinElement::OnDoubleClick(int x, int y) {
  PointerMessage message(SkinMessage::kDoubleClick, x, y);
  SendMessage(&message);
}

void SkinElement::OnPointerDown(int x, int y) {
  PointerMessage message(SkinMessage::kPointerDown, x, y);
  SendMessage(&message);
}

void SkinElement::OnPointerUp(int x, int y) {
  PointerMessage message(SkinMessage::kPointerUp, x, y);
  SendMessage(&message);
}

void SkinElement::OnPointerEnter() {}

void SkinElement::OnPointerLeave() {}

void SkinElement::OnPointerMove(int, int) {}

void SkinElement::OnDragOver(int, int, SkinElement*) {}

void SkinElement::OnDrop(int, int, SkinElement*) {}

// Tests the layout rectangle while the parent lays the element out, so the point must be in that
// rectangle's coordinates, not relative to the element.
bool SkinElement::HitTest(int x, int y) { return GetRect().Contains(x, y); }

// ---- As a parent: a plain element has no viewport, no layout and no children.

bool SkinElement::EnsureVisible(const SkinRect&) { return false; }

void SkinElement::RecalcViewport() {}

void SkinElement::ShiftFollowing(int, int) {}

void SkinElement::RemoveChild(SkinElement*) {}
