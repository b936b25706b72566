/*
 * Post wraps a call in a heap record, appends it to the queue and posts a window message that
 * carries the invoker's address. The window procedure passes that address to RunQueued, which
 * takes records off the head, runs each one and frees it. A window must exist before Post accepts
 * anything, and the thread that created it receives the messages. CancelForTarget and Destroy drop
 * records that have not been taken out yet.
 */
#include "foundation/MainThreadInvoker.h"

#include <atomic>
#include <mutex>
#include <new>

#include "foundation/ElementCallback.h"
#include "foundation/ThreadBinding.h"
#include "platform/Errors.h"
#include "platform/Windows.h"

namespace {

constexpr const ce::WCHAR* kClassName = u"MainThreadInvoker";

// Atomic because records are created on the posting threads and freed on the window's thread.
std::atomic<int> g_liveRequests{0};
std::mutex g_instanceMutex;
MainThreadInvoker* g_instance = nullptr;

ce::LRESULT InvokerWindowProc(ce::HWND window, ce::UINT message, ce::WPARAM wParam, ce::LPARAM lParam) {
  if (message == MainThreadInvoker::kRunMessage && wParam != 0) {
    reinterpret_cast<MainThreadInvoker*>(wParam)->RunQueued();
  }
  return ce::DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

InvokeRequest::InvokeRequest(ElementCallback* target, std::int32_t code, std::int32_t firstArgument,
                             std::int32_t secondArgument, void* data)
    : data_(data), firstArgument_(firstArgument), secondArgument_(secondArgument), code_(code), target_(target) {
  ++g_liveRequests;
}

InvokeRequest::~InvokeRequest() {
  ::operator delete(data_);
  --g_liveRequests;
}

void InvokeRequest::Run() {
  if (target_ != nullptr) {
    target_->OnCallback(code_, firstArgument_, secondArgument_, data_);
  }
}

int InvokeRequest::LiveCount() { return g_liveRequests; }

MainThreadInvoker* MainThreadInvoker::Instance() {
  std::lock_guard<std::mutex> guard(g_instanceMutex);
  if (g_instance == nullptr) {
    g_instance = new (std::nothrow) MainThreadInvoker;
  }
  return g_instance;
}

MainThreadInvoker::~MainThreadInvoker() {
  while (auto* request = static_cast<InvokeRequest*>(queue_.RemoveHead())) {
    delete request;
  }
}

bool MainThreadInvoker::CreateHiddenWindow() {
  if (window_ != nullptr || !ThreadBinding::RequireUiThread("MainThreadInvoker")) {
    return true;
  }
  ce::WNDCLASS wc{};
  wc.lpfnWndProc = InvokerWindowProc;
  wc.hInstance = ThreadBinding::ModuleInstance();
  wc.lpszClassName = kClassName;
  // The class stays registered after its window is destroyed, so an invoker made after Destroy
  // meets the already-exists error here and still gets a window.
  if (ce::RegisterClass(&wc) != 0 || ce::GetLastError() == ce::ERROR_CLASS_ALREADY_EXISTS) {
    window_ = ce::CreateWindowEx(0, kClassName, kClassName, 0, 0, 0, 0, 0, nullptr, nullptr,
                                 ThreadBinding::ModuleInstance(), nullptr);
  }
  return true;
}

int MainThreadInvoker::Post(ElementCallback* target, std::int32_t code, std::int32_t firstArgument,
                            std::int32_t secondArgument, void* data) {
  if (window_ == nullptr) {
    return 0;
  }
  auto* request = new (std::nothrow) InvokeRequest(target, code, firstArgument, secondArgument, data);
  if (request == nullptr) {
    return 0;
  }
  // Queued before the message goes out, so the handler cannot wake up and miss the record.
  queue_.AddTail(request);
  return ce::PostMessage(window_, kRunMessage, reinterpret_cast<ce::WPARAM>(this), 0);
}

void MainThreadInvoker::CancelForTarget(ElementCallback* target) {
  LockGuard guard(queue_.GetLock());
  LockedPtrList::Node* position = queue_.GetHeadPosition();
  while (position != nullptr) {
    LockedPtrList::Node* node = position;
    // GetNextAt moves position on before the node is removed, so the walk never steps from a
    // removed node.
    auto* request = static_cast<InvokeRequest*>(queue_.GetNextAt(position));
    if (request->GetTarget() == target) {
      queue_.RemoveAt(node);
      delete request;
    }
  }
}

void MainThreadInvoker::Destroy() {
  {
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    if (g_instance == this) {
      g_instance = nullptr;
    }
  }
  // Waiting messages hold this object's address in wParam, so the window has to go before the
  // object does.
  if (window_ != nullptr) {
    ce::DestroyWindow(window_);
    window_ = nullptr;
  }
  delete this;
}

void MainThreadInvoker::RunQueued() {
  CriticalSection* lock = queue_.GetLock();
  lock->Enter();
  // Drains everything at once: after three posts the first message may run all three calls, and
  // the other two messages then find the queue empty and do nothing.
  while (!queue_.IsEmpty()) {
    auto* request = static_cast<InvokeRequest*>(queue_.RemoveHead());
    lock->Leave();
    request->Run();
    delete request;
    lock->Enter();
  }
  lock->Leave();
}
