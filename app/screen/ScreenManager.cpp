/*
 * Switches between function units: a switch closes the old unit's menu, area and keyboard forms
 * and has the new unit's factory create its own, which go to the host. Activate, Back,
 * RefreshScreen and UpdateOverlay post themselves to the UI thread when called elsewhere, and
 * there work under lock_; they reach SwitchTo, which gathers both sides' types and leaves the work
 * to Transition. history_ feeds Back, while overlays_ and pending_ decide what is shown while
 * overlays are up and what returns when the last one ends. locked_, set by a modal overlay, blocks
 * ordinary switches.
 */
#include "app/screen/ScreenManager.h"

#include <algorithm>
#include <new>

#include "app/screen/IFunctionUnit.h"
#include "app/screen/ISkinHost.h"
#include "app/screen/MainMenuButtons.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/ThreadBinding.h"
#include "platform/Threads.h"
#include "skin/SkinForm.h"

namespace {

// Bits of Activate's queued argument: defer and push together travel as 3, and OnCallback splits
// them again.
constexpr std::int32_t kDefer = 1;
constexpr std::int32_t kPush = 2;

}  // namespace

ScreenManager::ScreenManager(ISkinHost* host, MainMenuButtons* mainMenu, ScreenIdMap* handler)
    : host_(host), handler_(handler), mainMenu_(mainMenu) {
  history_.reserve(50);
}

// Calls still queued carry this object as their target, so they are cancelled before it goes.
ScreenManager::~ScreenManager() { MainThreadInvoker::Instance()->CancelForTarget(this); }

// ---- Threads.

bool ScreenManager::OnUiThread() {
  // A zero id counts as being on the UI thread, so calls then run directly instead of being
  // queued.
  const ce::DWORD ui = ThreadBinding::UiThread();
  return ui == 0 || ui == ce::GetCurrentThreadId();
}

// True means only that the call was queued; the result it has later is dropped by OnCallback.
bool ScreenManager::Queue(Queued code, IFunctionUnit* unit, std::int32_t argument) {
  // The invoker frees the block with the global operator delete once the call has run.
  void* data = ::operator new(sizeof(IFunctionUnit*));
  *static_cast<IFunctionUnit**>(data) = unit;
  if (MainThreadInvoker::Instance()->Post(this, code, argument, 0, data) == 0) {
    ::operator delete(data);
    return false;
  }
  return true;
}

// Calls the public method a second time; on the UI thread it now passes the thread check and does
// the work.
void ScreenManager::OnCallback(std::int32_t code, std::int32_t first, std::int32_t, void* data) {
  IFunctionUnit* unit = data ? *static_cast<IFunctionUnit**>(data) : nullptr;
  switch (code) {
    case kQueuedActivate:
      Activate(unit, (first & kDefer) != 0, (first & kPush) != 0);
      break;
    case kQueuedBack:
      Back(first != 0);
      break;
    case kQueuedRefresh:
      RefreshScreen(unit);
      break;
    case kQueuedOverlay:
      UpdateOverlay(unit);
      break;
    case kQueuedEnable:
      EnableScreenButton(unit);
      break;
    case kQueuedDisable:
      DisableScreenButton(unit);
      break;
    case kQueuedSelect:
      SelectScreenButton(first);
      break;
    case kQueuedClearHistory:
      ClearHistory();
      break;
    default:
      break;
  }
}

// ---- Registrations and simple operations.

void ScreenManager::Reset() {
  // Cancelled first, so that no call queued earlier runs against the cleared state.
  MainThreadInvoker::Instance()->CancelForTarget(this);
  LockGuard guard(&lock_);
  overlays_.clear();
  current_.store(nullptr, std::memory_order_release);
  host_ = nullptr;
  handler_ = nullptr;
  mainMenu_ = nullptr;
  menuType_ = -1;
  areaType_ = -1;
  keyboardRequest_.Clear();
  menuForm_ = nullptr;
  areaForm_ = nullptr;
  keyboardForm_ = nullptr;
  locked_ = false;
}

void ScreenManager::RegisterObject(int id, void* object) {
  if (!object) return;
  LockGuard guard(&lock_);
  objects_[id] = object;
}

void* ScreenManager::GetObjectById(int id) {
  LockGuard guard(&lock_);
  auto entry = objects_.find(id);
  return entry == objects_.end() ? nullptr : entry->second;
}

void ScreenManager::RegisterScreen(int id, IFunctionUnit* unit) {
  if (!unit) return;
  LockGuard guard(&lock_);
  // Two directions are kept: the handler maps the id to the unit, screenIds_ the unit to its id. A
  // unit registered twice keeps only the last id in screenIds_.
  if (handler_) handler_->MapScreenId(id, unit);
  screenIds_[unit] = id;
}

bool ScreenManager::EnableScreenButton(IFunctionUnit* unit) {
  if (!OnUiThread()) return Queue(kQueuedEnable, unit, 0);
  LockGuard guard(&lock_);
  auto entry = screenIds_.find(unit);
  if (entry == screenIds_.end()) return false;
  if (mainMenu_) mainMenu_->EnableButton(entry->second);
  return true;
}

bool ScreenManager::DisableScreenButton(IFunctionUnit* unit) {
  if (!OnUiThread()) return Queue(kQueuedDisable, unit, 0);
  LockGuard guard(&lock_);
  auto entry = screenIds_.find(unit);
  if (entry == screenIds_.end()) return false;
  if (mainMenu_) mainMenu_->DisableButton(entry->second);
  return true;
}

bool ScreenManager::SelectScreenButton(int id) {
  if (!OnUiThread()) return Queue(kQueuedSelect, nullptr, id);
  return mainMenu_ ? mainMenu_->SelectButton(id) : false;
}

void ScreenManager::SelectButtonOf(IFunctionUnit* unit) {
  if (!unit || !mainMenu_) return;
  auto entry = screenIds_.find(unit);
  if (entry != screenIds_.end()) mainMenu_->SelectButton(entry->second);
}

SkinElement* ScreenManager::GetMenuFormElement() { return menuForm_ ? menuForm_->GetElement() : nullptr; }
SkinElement* ScreenManager::GetAreaFormElement() { return areaForm_ ? areaForm_->GetElement() : nullptr; }

bool ScreenManager::ClearHistory() {
  if (!OnUiThread()) return Queue(kQueuedClearHistory, nullptr, 0);
  LockGuard guard(&lock_);
  history_.clear();
  return true;
}

void ScreenManager::SetHomeScreen(IFunctionUnit* unit) { home_ = unit; }

// ---- Switching.

void ScreenManager::MakePending(IFunctionUnit* unit) {
  pending_ = unit;
  pendingMenuType_ = unit ? unit->GetMenuType() : -1;
  pendingAreaType_ = unit ? unit->GetAreaType() : -1;
  if (unit) {
    pendingKeyboardRequest_.Assign(unit->GetKeyboardRequest());
  } else {
    pendingKeyboardRequest_.Clear();
  }
}

// Takes the types the forms were opened with, which may differ from what the unit reports now.
void ScreenManager::MakePendingFromCurrent() {
  pending_ = GetCurrentScreen();
  pendingMenuType_ = menuType_;
  pendingAreaType_ = areaType_;
  pendingKeyboardRequest_.Assign(keyboardRequest_);
}

bool ScreenManager::ShowNow(IFunctionUnit* unit) {
  const bool result = SwitchTo(unit, GetCurrentScreen());
  SelectButtonOf(unit);
  // Overlays are shown: what is shown now is what their end returns to.
  if (pending_) MakePendingFromCurrent();
  return result;
}

bool ScreenManager::Activate(IFunctionUnit* unit, bool defer, bool push) {
  if (!OnUiThread()) return Queue(kQueuedActivate, unit, (defer ? kDefer : 0) | (push ? kPush : 0));
  LockGuard guard(&lock_);
  if (locked_) return false;
  // Pushed before the switch, while current_ is still the screen being left.
  if (push) PushHistory(unit);
  if (defer && !overlays_.empty()) {
    // The overlay stays on the screen: only the unit shown after it changes. A null unit leaves
    // pending_ as it is, and the result is still true.
    if (unit) MakePending(unit);
    return true;
  }
  return ShowNow(unit);
}

bool ScreenManager::Back(bool defer) {
  if (!OnUiThread()) return Queue(kQueuedBack, nullptr, defer ? 1 : 0);
  LockGuard guard(&lock_);
  IFunctionUnit* target = nullptr;
  // The newest entry is taken off; with an empty history the home screen serves, and it stays
  // available for the next Back.
  if (!history_.empty()) {
    target = history_.back();
    history_.pop_back();
  } else if (home_) {
    target = home_;
  } else {
    return false;
  }
  if (locked_) return false;
  if (defer && !overlays_.empty()) {
    MakePending(target);
    return true;
  }
  return ShowNow(target);
}

bool ScreenManager::RefreshScreen(IFunctionUnit* unit) {
  if (!OnUiThread()) return Queue(kQueuedRefresh, unit, 0);
  LockGuard guard(&lock_);
  IFunctionUnit* current = GetCurrentScreen();
  if (unit != current) return true;
  if (locked_) return false;
  // Old and new are the same unit, so Transition reopens only what a changed type or keyboard
  // request calls for.
  const bool result = SwitchTo(current, current);
  SelectButtonOf(unit);
  return result;
}

void ScreenManager::PushHistory(IFunctionUnit* unit) {
  IFunctionUnit* current = GetCurrentScreen();
  if (!current) return;
  if (!history_.empty()) {
    const int cycle = FindHistoryCycle(unit);
    if (cycle != -1) {
      // A repeated run of cycle + 1 screens is cut out instead of growing the history. With
      // history H, A, B, current A and unit B, cycle is 1: the history shrinks to H, A, so Back
      // from B leads to A. With cycle 0 the unit is already current, and nothing is removed or
      // pushed.
      history_.resize(history_.size() - static_cast<std::size_t>(cycle));
      return;
    }
  }
  // The oldest entry stays: it leads back to where the user began.
  if (history_.size() > static_cast<std::size_t>(kMaxHistory - 1)) history_.erase(history_.begin() + 1);
  history_.push_back(current);
}

// Tests whether the last i + 1 screens equal the i + 1 before them, in the history followed by the
// current screen and the unit. The shortest pattern wins, and none longer than four screens is
// looked for. The result is the pattern's length less one, or -1 for none.
int ScreenManager::FindHistoryCycle(IFunctionUnit* unit) const {
  std::vector<IFunctionUnit*> sequence = history_;
  sequence.push_back(current_.load(std::memory_order_acquire));
  sequence.push_back(unit);
  const int count = static_cast<int>(sequence.size());
  for (int i = 0; i <= 3; ++i) {
    // The history must hold 1 entry for i = 0, 3 for i = 1 and 7 for i = 3. PushHistory then
    // removes i of them, so at least i + 1 remain.
    if (static_cast<int>(history_.size()) < 2 * i + 1) break;
    bool repeated = true;
    for (int j = 0; j <= i && repeated; ++j) {
      repeated = sequence[count - 1 - j] == sequence[count - 1 - (i + 1) - j];
    }
    if (repeated) return i;
  }
  return -1;
}

// ---- Overlays.

IFunctionUnit* ScreenManager::TopOverlay() const {
  IFunctionUnit* top = nullptr;
  int best = 0;
  for (IFunctionUnit* unit : overlays_) {
    const int priority = unit->GetOverlayInfo().priority;
    // Strictly greater: among equals the overlay added first stays on top, and a priority of 0 or
    // less is passed over. Priorities are read anew on each call.
    if (priority > best) {
      best = priority;
      top = unit;
    }
  }
  return top;
}

void ScreenManager::Lock() {
  if (mainMenu_) mainMenu_->LockButtons();
  locked_ = true;
}

void ScreenManager::Unlock() {
  locked_ = false;
  if (mainMenu_) mainMenu_->UnlockButtons();
}

void ScreenManager::UpdateOverlay(IFunctionUnit* unit) {
  if (!unit) return;
  if (!OnUiThread()) {
    Queue(kQueuedOverlay, unit, 0);
    return;
  }
  LockGuard guard(&lock_);
  if (unit->GetOverlayInfo().priority != 0) {
    ShowOverlay(unit);
  } else if (std::find(overlays_.begin(), overlays_.end(), unit) != overlays_.end()) {
    HideOverlay(unit);
  }
}

bool ScreenManager::ShowOverlay(IFunctionUnit* unit) {
  if (!unit || unit->GetOverlayInfo().priority <= 0) return false;
  IFunctionUnit* top = TopOverlay();
  // Only the first overlay saves the screen below; a later one would save an overlay instead.
  if (!top) MakePendingFromCurrent();
  if (std::find(overlays_.begin(), overlays_.end(), unit) == overlays_.end()) overlays_.push_back(unit);
  // Under a modal overlay the unit only joins the list; HideOverlay brings it up when its turn
  // comes.
  if (locked_) return true;
  IFunctionUnit* shown = unit;
  // A tie goes to the overlay already there: over a 5, a new 5 waits and a new 6 takes its place.
  if (top && top->GetOverlayInfo().priority >= unit->GetOverlayInfo().priority) shown = top;
  if (shown->GetOverlayInfo().modal) Lock();
  const bool result = SwitchTo(shown, GetCurrentScreen());
  SelectButtonOf(unit);
  return result;
}

bool ScreenManager::HideOverlay(IFunctionUnit* unit) {
  auto entry = std::find(overlays_.begin(), overlays_.end(), unit);
  if (!unit || entry == overlays_.end()) return false;
  // Erased before TopOverlay is asked, which could otherwise pick the ending overlay while its
  // priority is still above 0.
  overlays_.erase(entry);
  if (IFunctionUnit* top = TopOverlay()) {
    const bool modal = top->GetOverlayInfo().modal;
    if (modal && !locked_) {
      Lock();
    } else if (!modal && locked_) {
      Unlock();
    }
    const bool result = SwitchTo(top, GetCurrentScreen());
    SelectButtonOf(GetCurrentScreen());
    return result;
  }
  if (locked_) Unlock();
  if (!pending_) {
    // Nothing was shown under the overlays: the last one must not stay on the screen.
    return GetCurrentScreen() == unit ? SwitchTo(nullptr, unit) : true;
  }
  const bool result = SwitchTo(pending_, GetCurrentScreen());
  // Cleared after the switch, so that ShowNow no longer takes a screen to be waiting under
  // overlays.
  MakePending(nullptr);
  SelectButtonOf(GetCurrentScreen());
  return result;
}

// ---- Transitions.

bool ScreenManager::SwitchTo(IFunctionUnit* next, IFunctionUnit* old) {
  if (!next && !old) return true;
  Side to;
  if (next) {
    to.menuType = next->GetMenuType();
    to.areaType = next->GetAreaType();
    to.request.Assign(next->GetKeyboardRequest());
  }
  Side from;
  // The current screen is closed by the types recorded when its forms were opened, because its
  // getters may already answer for the next layout. Another unit has no such record and is asked.
  if (old && old == GetCurrentScreen()) {
    from.menuType = menuType_;
    from.areaType = areaType_;
    from.request.Assign(keyboardRequest_);
  } else if (old) {
    from.menuType = old->GetMenuType();
    from.areaType = old->GetAreaType();
    from.request.Assign(old->GetKeyboardRequest());
  }
  return Transition(next, old, to, from);
}

bool ScreenManager::Transition(IFunctionUnit* next, IFunctionUnit* old, const Side& to, const Side& from) {
  menuOpened_ = areaOpened_ = keyboardOpened_ = false;
  if (next != old) {
    if (old) {
      // OnLeave runs while the old forms still exist, OnEnter before the new ones are created;
      // during both, current_ still names the old unit.
      old->OnLeave();
      // A full keyboard was opened without menu and area, so only the keyboard is closed.
      if (from.request.IsFull()) {
        CloseKeyboard(old, from.request);
      } else if (from.request.show) {
        CloseKeyboard(old, from.request);
        CloseMenu(old, from.menuType);
        CloseArea(old, from.areaType);
      } else {
        CloseMenu(old, from.menuType);
        CloseArea(old, from.areaType);
      }
    }
    if (next) {
      next->OnEnter();
      if (to.request.IsFull()) {
        OpenKeyboard(next, to.request);
      } else if (to.request.show) {
        const bool menu = OpenMenu(next, to.menuType);
        OpenArea(next, to.areaType);
        OpenKeyboard(next, to.request);
        // A menu that made no form is tried once more, now that the area has been opened.
        if (!menu) OpenMenu(next, to.menuType);
      } else {
        OpenMenuAndArea(next, to.menuType, to.areaType);
      }
    }
    current_.store(next, std::memory_order_release);
    return true;
  }

  IFunctionUnit* unit = next;
  const bool menuChanged = to.menuType != from.menuType;
  const bool areaChanged = to.areaType != from.areaType;
  // Reopens what changed, the area before a second attempt at a menu that made no form.
  auto reopenChanged = [&] {
    bool menu = true;
    if (menuChanged) {
      CloseMenu(unit, from.menuType);
      menu = OpenMenu(unit, to.menuType);
    }
    if (areaChanged) {
      CloseArea(unit, from.areaType);
      OpenArea(unit, to.areaType);
      if (!menu) OpenMenu(unit, to.menuType);
    }
  };
  // A changed request matters here only when one side shows a keyboard. The old keyboard is closed
  // before menu and area are touched, the new one opened after them.
  if (to.request != from.request && (to.request.show || from.request.show)) {
    if (from.request.show) CloseKeyboard(unit, from.request);
    if (from.request.IsFull() && to.request.IsFull()) {
      // The keyboard keeps the whole screen.
    } else if (from.request.IsFull()) {
      OpenMenuAndArea(unit, to.menuType, to.areaType);
    } else if (to.request.IsFull()) {
      CloseArea(unit, from.areaType);
      CloseMenu(unit, from.menuType);
    } else {
      reopenChanged();
    }
    if (to.request.show) OpenKeyboard(unit, to.request);
  } else if (!(to.request == from.request && to.request.IsFull())) {
    // Skipped when the same full keyboard stays, since menu and area are not opened beside it.
    reopenChanged();
  }
  current_.store(next, std::memory_order_release);
  return true;
}

bool ScreenManager::OpenMenu(IFunctionUnit* unit, int type) {
  IFormFactory* factory = unit ? unit->GetFormFactory() : nullptr;
  if (!factory || !host_) return false;
  AreaRect rect;
  host_->GetMenuAreaRect(rect);
  menuForm_ = factory->CreateMenu(type, rect);
  // Recorded even when the factory returned null: CloseMenu then still calls DestroyMenu, with a
  // null form.
  menuType_ = type;
  host_->PlaceInMenuArea(menuForm_, &rect);
  menuOpened_ = true;
  return menuForm_ != nullptr;
}

bool ScreenManager::OpenArea(IFunctionUnit* unit, int type) {
  IFormFactory* factory = unit ? unit->GetFormFactory() : nullptr;
  if (!factory || !host_) return false;
  AreaRect rect;
  host_->GetMainAreaRect(rect);
  areaForm_ = factory->CreateArea(type, rect);
  areaType_ = type;
  host_->PlaceInMainArea(areaForm_, &rect);
  areaOpened_ = true;
  return areaForm_ != nullptr;
}

void ScreenManager::OpenKeyboard(IFunctionUnit* unit, const KeyboardRequest& request) {
  IFormFactory* factory = unit ? unit->GetFormFactory() : nullptr;
  if (!factory || !host_) return;
  AreaRect rect;
  host_->GetKeyboardAreaRect(rect);
  keyboardForm_ = factory->CreateKeyboardForm(request, rect);
  keyboardRequest_.Assign(request);
  host_->PlaceInKeyboardArea(keyboardForm_, &rect);
  keyboardOpened_ = true;
}

void ScreenManager::OpenMenuAndArea(IFunctionUnit* unit, int menuType, int areaType) {
  const bool menu = OpenMenu(unit, menuType);
  OpenArea(unit, areaType);
  if (!menu) OpenMenu(unit, menuType);
}

void ScreenManager::CloseMenu(IFunctionUnit* unit, int type) {
  // The type -1 stands for no open menu, which CloseMenu itself sets at the end, so closing again
  // by menuType_ does nothing.
  if (type == -1) return;
  if (IFormFactory* factory = unit ? unit->GetFormFactory() : nullptr) factory->DestroyMenu(type, menuForm_);
  menuForm_ = nullptr;
  if (host_) host_->PlaceInMenuArea(nullptr, nullptr);
  menuType_ = -1;
}

void ScreenManager::CloseArea(IFunctionUnit* unit, int type) {
  if (type == -1) return;
  if (IFormFactory* factory = unit ? unit->GetFormFactory() : nullptr) factory->DestroyArea(type, areaForm_);
  areaForm_ = nullptr;
  if (host_) host_->PlaceInMainArea(nullptr, nullptr);
  areaType_ = -1;
}

void ScreenManager::CloseKeyboard(IFunctionUnit* unit, const KeyboardRequest& request) {
  if (IFormFactory* factory = unit ? unit->GetFormFactory() : nullptr) {
    factory->DestroyKeyboardForm(request, keyboardForm_);
  }
  keyboardForm_ = nullptr;
  if (host_) host_->PlaceInKeyboardArea(nullptr, nullptr);
  keyboardRequest_.Clear();
}
