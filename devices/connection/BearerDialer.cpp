/*
 * Turns window messages about the connection into (state, error) calls on registered listeners.
 * WindowProc passes each message to Dispatch, which translates the two it knows and walks the
 * registry. The window procedure is static and the registry is shared, so listeners are not told
 * which dialer's window got the event.
 */
#include "devices/connection/BearerDialer.h"

#include <algorithm>
#include <vector>

#include "foundation/CriticalSection.h"
#include "foundation/ThreadBinding.h"
#include "platform/Windows.h"
#include "skin/ValueListener.h"

namespace {

constexpr const char16_t* kClassName = u"Bearer";

struct DialerListeners {
  CriticalSection lock;
  std::vector<ValueListener*> list;
};

DialerListeners& Listeners() {
  static DialerListeners listeners;
  return listeners;
}

}  // namespace

void AddDialerListener(ValueListener* listener) {
  DialerListeners& listeners = Listeners();
  LockGuard guard(&listeners.lock);
  listeners.list.push_back(listener);
}

void RemoveDialerListener(ValueListener* listener) {
  DialerListeners& listeners = Listeners();
  // Dispatch holds the same lock while it calls listeners, so removal from another thread waits
  // for a running round to finish.
  LockGuard guard(&listeners.lock);
  auto found = std::find(listeners.list.begin(), listeners.list.end(), listener);
  if (found != listeners.list.end()) listeners.list.erase(found);
}

BearerDialer::BearerDialer() {
  ce::WNDCLASS wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = ThreadBinding::ModuleInstance();
  wc.lpszClassName = kClassName;
  ce::RegisterClass(&wc);  // the second dialer finds the class registered
  window_ = ce::CreateWindowEx(0, kClassName, kClassName, 0, 0, 0, 0, 0, nullptr, nullptr,
                               ThreadBinding::ModuleInstance(), nullptr);
}

BearerDialer::~BearerDialer() {
  if (window_ != nullptr && ce::IsWindow(window_)) ce::DestroyWindow(window_);
}

bool BearerDialer::IsKnownRasState(int state) {
  // Anything else becomes kDisconnected in Dispatch, for example 19.
  return (state >= 0 && state <= 18) || (state >= 4096 && state <= 4099) || state == kConnected;
}

int BearerDialer::MapConnMgrStatus(int status) {
  // Examples: 16 gives 8192, 33 gives 8193, 37 gives 0, 64 gives 3, and an unlisted 50 gives
  // 0x3000.
  if (status == 16) return kConnected;
  if (status >= 32 && status <= 36) return kDisconnected;
  if (status == 37 || status == 38 || status == 65 || status == 66) return 0;
  if (status == 64) return 3;
  return kConnMgrOther;
}

bool BearerDialer::Dispatch(ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  int state = 0;
  if (message == kRasDialEvent) {
    state = static_cast<int>(wParam);
    if (!IsKnownRasState(state)) state = kDisconnected;
  } else if (message == kConnMgrStatus) {
    state = MapConnMgrStatus(static_cast<int>(wParam));
  } else {
    return false;
  }
  DialerListeners& listeners = Listeners();
  LockGuard guard(&listeners.lock);
  // OnValue must not add or remove listeners, as that would change the vector during this walk.
  for (ValueListener* listener : listeners.list) listener->OnValue(state, static_cast<int>(lParam));
  return true;
}

// Every message is answered here; none goes on to the default procedure.
ce::LRESULT BearerDialer::WindowProc(ce::HWND, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  Dispatch(message, wParam, lParam);
  // The nonzero result also lets window creation go on, since a 0 for WM_NCCREATE would stop it.
  return 1;
}
