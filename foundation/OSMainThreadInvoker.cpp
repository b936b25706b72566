/*
 * CreateHiddenWindow passes the invoker as the creation parameter, and WM_CREATE stores it in the
 * window's user data and gives the invoker its window handle. From then on the window's messages
 * go through HandleMessage, where the dispatch message calls the installed poster with the target
 * frame. Post does nothing until the window exists.
 */
#include "foundation/OSMainThreadInvoker.h"

#include <atomic>

#include "foundation/ThreadBinding.h"
#include "platform/Errors.h"
#include "platform/Windows.h"

namespace {

constexpr const ce::WCHAR* kClassName = u"OSMainThreadInvoker";

// One poster serves all invokers; it is atomic because it may be set on one thread and read on
// another.
std::atomic<OSMainThreadInvoker::DispatchEventPoster> g_poster{nullptr};

ce::LRESULT InvokerWindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  if (message == ce::WM_CREATE) {
    auto* create = reinterpret_cast<const ce::CREATESTRUCT*>(lParam);
    auto* invoker = static_cast<OSMainThreadInvoker*>(create->lpCreateParams);
    ce::SetWindowLongPtr(window, ce::GWL_USERDATA, reinterpret_cast<ce::LONG_PTR>(invoker));
    if (invoker != nullptr) {
      invoker->SetWindow(window);
    }
  }
  // Null before WM_CREATE has stored the invoker and after the destructor has cleared it; such
  // messages get default handling.
  auto* invoker = reinterpret_cast<OSMainThreadInvoker*>(ce::GetWindowLongPtr(window, ce::GWL_USERDATA));
  if (invoker == nullptr) {
    return ce::DefWindowProc(window, message, wParam, lParam);
  }
  return invoker->HandleMessage(window, message, wParam, lParam);
}

}  // namespace

void OSMainThreadInvoker::SetDispatchEventPoster(DispatchEventPoster poster) { g_poster = poster; }

OSMainThreadInvoker::~OSMainThreadInvoker() {
  if (window_ != nullptr) {
    // The window must not call into this invoker any more while it goes.
    ce::SetWindowLongPtr(window_, ce::GWL_USERDATA, 0);
    ce::DestroyWindow(window_);
    window_ = nullptr;
  }
}

ce::LRESULT OSMainThreadInvoker::HandleMessage(ce::HWND window, ce::UINT message, ce::WPARAM wParam,
                                               ce::LPARAM lParam) {
  if (message == kDispatchMessage) {
    PostDispatchEvent();
    return 0;
  }
  return ce::DefWindowProc(window, message, wParam, lParam);
}

int OSMainThreadInvoker::CreateHiddenWindow() {
  ce::WNDCLASS wc{};
  wc.lpfnWndProc = InvokerWindowProc;
  wc.hInstance = ThreadBinding::ModuleInstance();
  wc.lpszClassName = kClassName;
  ce::RegisterClass(&wc);  // already registered by an earlier frame: the same class serves
  // The returned handle is not needed, since SetWindow has already stored it during WM_CREATE,
  // before this call returns.
  ce::CreateWindowEx(0, kClassName, kClassName, 0, 0, 0, 0, 0, nullptr, nullptr, ThreadBinding::ModuleInstance(),
                     this);
  return 0;
}

void OSMainThreadInvoker::Post() {
  if (window_ != nullptr) {
    ce::PostMessage(window_, kDispatchMessage, 0, 0);
  }
}

void OSMainThreadInvoker::PostDispatchEvent() {
  // Read once into a local, so the pointer tested is the one called even if another is installed
  // meanwhile. Without a poster the event is dropped.
  if (DispatchEventPoster poster = g_poster) {
    poster(targetFrame_);
  }
}
