// The frame's event queue: posting from any thread, merging of paint requests, processing one
// event per wake-up on the user-interface thread, and the routing of pointer, key and hot-key
// events to the elements.
#include <algorithm>

#include "foundation/OSMainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "platform/Windows.h"
#include "skin/FocusManager.h"
#include "skin/SkinContainer.h"
#include "skin/SkinEvents.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinMessage.h"

void SkinFrameImpl::DispatchEvent(SEV_EVENT* event, bool forcePost) {
  if (!event) return;
  bool processNow = false;
  std::shared_ptr<OSMainThreadInvoker> wake;
  {
    LockGuard guard(&lock_);
    SkinManager* manager = SkinManager::Instance();
    if (manager && manager->IsShuttingDown()) {
      delete event;
      return;
    }
    if (event->type == kEventDispatch) {
      // Only the user-interface thread may process; a wake-up posted elsewhere asks the
      // dispatcher for one.
      delete event;
      processNow = IsOwnerThread();
      if (!processNow) wake = dispatcher_;
    } else {
      if (event->type == kEventPaint) {
        auto* paint = static_cast<SEV_PAINT*>(event);
        if (!pendingPaint_) {
          pendingPaint_ = paint;
        } else {
          pendingPaint_->x1 = std::min(pendingPaint_->x1, paint->x1);
          pendingPaint_->x2 = std::max(pendingPaint_->x2, paint->x2);
          pendingPaint_->y1 = std::min(pendingPaint_->y1, paint->y1);
          pendingPaint_->y2 = std::max(pendingPaint_->y2, paint->y2);
          delete paint;
        }
      } else {
        eventQueue_.push_back(event);
      }
      // opened_ and flushRequested_ are only read here on the user-interface thread.
      processNow = !forcePost && IsOwnerThread() && opened_ && (!deferProcessing_ || flushRequested_);
      if (!processNow) wake = dispatcher_;
    }
  }
  if (processNow) {
    ProcessEvent();
  } else if (wake) {
    wake->Post();
  }
}

void SkinFrameImpl::ProcessEvent() {
  SEV_EVENT* event = nullptr;
  {
    LockGuard guard(&lock_);
    if (eventQueue_.empty() || (flushRequested_ && pendingPaint_)) {
      event = pendingPaint_;
      pendingPaint_ = nullptr;
    } else {
      event = eventQueue_.front();
      eventQueue_.pop_front();
    }
    flushRequested_ = false;
  }
  if (!event) return;
  Process(event);
  delete event;
}

void SkinFrameImpl::RequestFlush() {
  LockGuard guard(&lock_);
  flushRequested_ = true;
}

int SkinFrameImpl::GetQueuedCount() {
  LockGuard guard(&lock_);
  return static_cast<int>(eventQueue_.size());
}

void SkinFrameImpl::ValidateUnpaintableWindows() {
  for (const auto& [number, element] : elements_) {
    SkinForm* form = element->GetForm();
    const ce::HWND window = form ? form->GetWindow() : nullptr;
    if (!window || element->IsNativeWindow()) continue;
    ce::RECT pending{};
    if (!ce::GetUpdateRect(window, &pending, 0)) continue;
    if (!element->IsCreated() || !element->IsLoaded() || !element->IsVisible() || !element->AncestorsVisible()) {
      ce::ValidateRect(window, nullptr);  // showing it invalidates it again
    } else if (element->GetPaintLockCount() > 0) {
      element->KeepUpdateWhileLocked(SkinRect{pending.left, pending.right - 1, pending.top, pending.bottom - 1});
      ce::ValidateRect(window, nullptr);
    }
  }
}

void SkinFrameImpl::WidenToPendingUpdate(SEV_PAINT& paint) {
  SkinForm* form = root_ ? root_->GetFrameForm() : nullptr;
  if (!form) return;
  const SkinRect pending = form->GetUpdateArea();
  if (pending == SkinRect{0, 0, 0, 0}) return;
  const SkinRect posted{paint.x1, paint.x2, paint.y1, paint.y2};
  const SkinRect both = posted == SkinRect{0, 0, 0, 0} ? pending : posted.Union(pending);
  paint.x1 = both.x1;
  paint.x2 = both.x2;
  paint.y1 = both.y1;
  paint.y2 = both.y2;
}

bool SkinFrameImpl::HasPendingPaint() {
  LockGuard guard(&lock_);
  return pendingPaint_ != nullptr;
}

void SkinFrameImpl::Process(SEV_EVENT* event) {
  SkinElement* element = FindElementByNumber(event->sourceElement);
  if (!element) {
    switch (event->type) {
      case kEventMove:
      case kEventSize:
      case kEventInvalidate:
      case kEventUser:
        return;
      case kEventMouse:
        if (event->sourceElement != -1) return;  // its element is gone
        break;
      default:
        break;
    }
  }
  if (event->type == kEventMouse) {
    auto* mouse = static_cast<SEV_MOUSE*>(event);
    if (!mouse->relative) {
      mouse->x += root_->GetViewportX();
      mouse->y += root_->GetViewportY();
    }
    // A real pointer event of a window bound to a container (the frame's own window, a form's
    // window) is meant for whatever lies under the point: routed to the container itself it would
    // never reach a button.
    if (element && element->IsContainer() && !mouse->relative) element = nullptr;
    if (focusManager_) {
      SkinElement* under = element ? element : root_->HitTestChildren(mouse->x, mouse->y, true);
      focusManager_->OnPointer(mouse, under);
      NotifyFocusChange(1);
    }
  }

  switch (event->type) {
    case kEventPaint: {
      auto* paint = static_cast<SEV_PAINT*>(event);
      // The paint takes the window's area as it was when the paint was posted, but presenting it
      // validates the whole window: what was invalidated since (a result handled before this
      // paint's turn came) would never be drawn and the screen would keep its old pixels there.
      WidenToPendingUpdate(*paint);
      root_->PaintRect(paint);
      paintContext_->Present();
      ValidateUnpaintableWindows();
      break;
    }
    case kEventMouse: {
      auto* mouse = static_cast<SEV_MOUSE*>(event);
      idleWatch_.Restart();
      if (element && element->IsContainer()) {
        static_cast<SkinContainer*>(element)->RoutePointerEvent(element, mouse);
      } else if (element) {
        mouse->x += element->GetX();
        mouse->y += element->GetY();
        if (SkinElement* parent = element->GetParent(); parent && parent->IsContainer()) {
          static_cast<SkinContainer*>(parent)->RoutePointerEvent(element, mouse);
        }
      } else {
        root_->RouteFromPoint(mouse);
      }
      break;
    }
    case kEventMove: {
      auto* move = static_cast<SEV_MOVE*>(event);
      element->OnMoved(SkinRect{move->x1, move->x2, move->y1, move->y2});
      break;
    }
    case kEventSize: {
      auto* size = static_cast<SEV_SIZE*>(event);
      element->OnResized(SkinRect{size->x1, size->x2, size->y1, size->y2});
      break;
    }
    case kEventHotKey: {
      auto* hotKey = static_cast<SEV_HOTKEY*>(event);
      idleWatch_.Restart();
      SkinElement* focused = GetFocusedElement();
      if (!focused || !focused->OnHotKey(hotKey->key)) HandleUnconsumedHotKey(hotKey, GetFocusedElement());
      break;
    }
    case kEventKey: {
      auto* key = static_cast<SEV_KEY*>(event);
      idleWatch_.Restart();
      SkinElement* focused = GetFocusedElement();
      if (focused && focused->OnKey(key->key, key->down != 0, static_cast<std::int8_t>(key->flag))) {
        keyUpRaisesHotKey_ = false;
      }
      if (!key->down) {
        if (keyUpRaisesHotKey_) {
          auto* hotKey = new SEV_HOTKEY();
          hotKey->key = key->key;
          hotKey->targetFrame = this;
          DispatchEvent(hotKey, false);
        }
        keyUpRaisesHotKey_ = true;
      }
      break;
    }
    case kEventInvalidate: {
      auto* invalidate = static_cast<SEV_INVALIDATE*>(event);
      element->InvalidateRect(SkinRect{invalidate->x1, invalidate->x2, invalidate->y1, invalidate->y2},
                              invalidate->erase != 0);
      break;
    }
    case kEventCharacter: {
      auto* character = static_cast<SEV_CHARACTER*>(event);
      // Elements do not answer whether they took a character, so a character never keeps the
      // key's release from coming back as a hot key.
      if (SkinElement* focused = GetFocusedElement()) {
        focused->OnChar(static_cast<std::int8_t>(character->character), static_cast<std::int8_t>(character->flag));
      }
      break;
    }
    case kEventFocusChange:
      if (SkinManager* manager = SkinManager::Instance()) manager->InvokeAction("frame_focus_changed", nullptr, nullptr);
      break;
    case kEventUser:
      element->OnUserEvent(static_cast<SEV_USER*>(event));
      break;
    default:
      break;
  }
}

// ---- Synthetic pointer events.

void SkinFrameImpl::PostPointerEvent(int action, int x, int y, int elementNumber) {
  auto* mouse = new SEV_MOUSE();
  mouse->action = action;
  mouse->x = x;
  mouse->y = y;
  mouse->relative = 1;
  mouse->sourceElement = elementNumber;
  mouse->targetFrame = this;
  DispatchEvent(mouse, true);
}

void SkinFrameImpl::PostPointerMove(int x, int y, int number) { PostPointerEvent(SEV_MOUSE::kMove, x, y, number); }
void SkinFrameImpl::PostPointerDown(int x, int y, int number) { PostPointerEvent(SEV_MOUSE::kDown, x, y, number); }
void SkinFrameImpl::PostPointerUp(int x, int y, int number) { PostPointerEvent(SEV_MOUSE::kUp, x, y, number); }

// ---- Hot keys.

bool SkinFrameImpl::HandleUnconsumedHotKey(SEV_HOTKEY* event, SkinElement* focused) {
  const int id = event ? event->key : 0;
  if (id == 0) return false;
  HotKeyRecord record;
  const bool hasRecord = globalHotKeys_.Find(id, record) &&
                         (globalHotKeysEnabled_ || id == kScInKey || id == kScOutKey);
  HotKeyMessage message(id, hasRecord ? record.TargetOrNull() : nullptr, hasRecord ? record.ActionOrNull() : nullptr,
                        hasRecord ? 0 : -1);
  SkinManager* manager = SkinManager::Instance();
  if (manager && manager->NotifyListener(nullptr, &message, 0) != 0) return true;

  if (focusManager_) {
    focusManager_->OnHotKey(event);
    if (focusManager_->GetFocused() != focused) {
      NotifyFocusChange(2);
      return true;
    }
  }
  if (hasRecord && manager && manager->InvokeAction(record.TargetOrNull(), record.ActionOrNull(), nullptr)) return true;
  if (focused && focused->GetParent()) {
    SkinElement* parent = focused->GetParent();
    if (SearchHotKey(parent, id, focused->IsContainer() ? nullptr : focused)) return true;
    // Under the root the first search covered the whole tree already; searching it again would
    // offer every element the key a second time.
    if (parent != root_ && SearchHotKey(root_, id, parent)) return true;
  } else if (SearchHotKey(root_, id, focused)) {
    return true;
  }
  return manager && manager->NotifyListener(nullptr, &message, 1) != 0;
}

bool SkinFrameImpl::SearchHotKey(SkinElement* container, int id, SkinElement* except) {
  if (!container || !container->IsEnabled()) return false;
  if (container->OnHotKey(id)) return true;
  if (!container->IsContainer()) return false;
  const std::vector<SkinElement*> children = static_cast<SkinContainer*>(container)->GetChildren();
  for (SkinElement* child : children) {
    if (child != except && OfferHotKey(child, id, container)) return true;
  }
  return false;
}

bool SkinFrameImpl::OfferHotKey(SkinElement* element, int id, SkinElement* from) {
  if (!element) return false;
  if (element->IsContainer()) return SearchHotKey(element, id, from);
  if (element->IsEnabled() && element->OnHotKey(id)) return true;
  SkinElement* parent = element->GetParent();
  return parent && parent != from && SearchHotKey(parent, id, element);
}
