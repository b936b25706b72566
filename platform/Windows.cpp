/*
 * Implements the Win32 window calls inside the process: classes, windows, focus, messages, timers,
 * painting and window device contexts. The state sits in tables guarded by the one kernel lock,
 * and functions ending in Locked expect their caller to hold it. Each thread that uses messages
 * has a queue; other threads push into it and poke it, and its owner drains it through Fetch.
 * Window procedures and callbacks run with the lock released, because they call back into these
 * functions. Once the process has joined the device's programs, several calls also reach windows
 * of other processes by handle.
 */
#include "platform/Windows.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/DevicePrograms.h"
#include "platform/Gdi.h"
#include "platform/GdiSurfaceDc.h"
#include "platform/Screen.h"
#include "platform/WindowsInternal.h"
#include "platform/gdi/Region.h"
#include "platform/Errors.h"
#include "platform/Kernel.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

namespace ce {

namespace {

using kernel::Guard;

constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr int kCaptionHeight = 24;

// Windows share the record by pointer, which is how UnregisterClass finds out whether a class is
// still in use.
struct WindowClassRec {
  ATOM atom = 0;
  std::u16string name;
  WNDCLASS wc{};
};

// The answer to a message sent across threads.
class ReplyObject final : public kernel::KernelObject {
 public:
  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD) const override { return done; }
  bool done = false;  // under the kernel lock
  // Written together with done. When the receiving thread ends first, only done is set and this 0
  // is the sender's answer.
  LRESULT result = 0;
  // What the message points at when its sender may stop waiting before it is handled.
  std::shared_ptr<void> keep;
};

// The reply is shared by the sender and the queue, so a sender that gave up waiting leaves a valid
// object for the receiver to write to.
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::shared_ptr<ReplyObject> reply;
};

struct TimerRec {
  // Null for a thread timer, which is then told apart by its id alone.
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  // Absolute platform time in milliseconds; taking the timer's message moves it forward.
  std::uint64_t due;
};

class MessageQueue;

// Signalled while messages sent from other threads wait; a thread waiting for the answer to its
// own send handles them meanwhile, so that two threads sending to each other do not dead-lock.
class InboxObject final : public kernel::KernelObject {
 public:
  explicit InboxObject(const MessageQueue* queue) : queue_(queue) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaledFor(DWORD) const override;

 private:
  // A plain pointer back to the queue that holds this object; a shared one would form a cycle and
  // keep both alive.
  const MessageQueue* queue_;
};

// One thread's queue. All fields under the kernel lock.
class MessageQueue final : public kernel::KernelObject {
 public:
  explicit MessageQueue(DWORD thread) : threadId(thread), inbox(std::make_shared<InboxObject>(this)) {}
  bool IsWaitable() const override { return true; }
  // Pending paints and due timers are not tested here. They rely on wake, which stays set from a
  // poke until the next Fetch, and on the timed wait in WaitForQueue.
  bool IsSignaledFor(DWORD) const override { return wake || !posted.empty() || !sent.empty() || quit; }

  // Something changed that may make a message (posted, sent, invalidated, timer changed).
  void Poke() {
    // Needs the kernel lock. Two sets of waiters are woken: a thread idle in WaitForQueue waits on
    // the queue itself, while one that is waiting for a send to be answered waits on the inbox.
    wake = true;
    WakeWaiters();
    inbox->WakeWaiters();
  }

  const DWORD threadId;
  // Turns false when the owning thread ends. Windows and senders may still hold the queue then, so
  // code that adds messages to another thread's queue tests this first.
  bool alive = true;
  bool wake = false;
  std::deque<MSG> posted;
  std::deque<SentMessage> sent;
  bool quit = false;
  int quitCode = 0;
  std::vector<TimerRec> timers;
  // Focus and active window belong to one thread, while the foreground and capture windows further
  // down are shared by the whole process.
  HWND focus = nullptr;
  HWND active = nullptr;
  std::shared_ptr<InboxObject> inbox;
};

bool InboxObject::IsSignaledFor(DWORD) const { return !queue_->sent.empty(); }

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClassRec> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::u16string text;
  HWND parent = nullptr;  // child windows
  HWND owner = nullptr;   // top-level windows created with a parent
  std::vector<HWND> children;  // front first
  int x = 0, y = 0, width = 0, height = 0;  // outer rectangle in the parent's client coordinates
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  // One slot for each 4 bytes the class asked for, addressed by byte offset.
  std::vector<LONG_PTR> extra;
  std::shared_ptr<MessageQueue> queue;
  // Not empty means a paint is pending: Fetch makes WM_PAINT from it, and BeginPaint or
  // ValidateRect empties it.
  gdi::Region update;  // client coordinates
  bool erase = false;
  // Set before WM_DESTROY goes out. From then on the window takes no posted messages and is left
  // out of hit tests and of the list given to other programs.
  bool destroying = false;
};

using WindowPtr = std::shared_ptr<Window>;

// Window state, all under the kernel lock.
std::unordered_map<std::uintptr_t, WindowPtr> g_windows;
std::vector<HWND> g_topLevel;  // front first
// Handles carry the process id above their counter, so that a handle names one window of the
// whole device (the programs reach each other's windows by handle).
std::uintptr_t g_nextWindow = 0;
std::vector<std::shared_ptr<WindowClassRec>> g_classes;
// Atoms stay below 0x10000, which lets FindClassLocked tell an atom from a pointer to a name.
ATOM g_nextAtom = 0xC000;
// Weak, so that the table does not keep the queue of an ended thread alive.
std::map<DWORD, std::weak_ptr<MessageQueue>> g_queues;
std::map<std::u16string, UINT> g_registeredMessages;
HWND g_foreground = nullptr;
HWND g_capture = nullptr;
UINT_PTR g_nextThreadTimerId = 0x7000;
const PaintDcProvider* g_paintDc = nullptr;

// The desktop has no Window record. CreateWindowEx treats it as no parent, MapWindowPoints as
// screen coordinates and MakeWindowDc as the whole screen.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10010));

WindowPtr FindLocked(HWND hwnd) {
  auto it = g_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
  return it == g_windows.end() ? nullptr : it->second;
}

// The result keeps the Window object alive after the lock is gone, but not its place in the
// tables: another thread may destroy the window at any moment after this returns.
WindowPtr Find(HWND hwnd) {
  Guard lock(kernel::Lock());
  return FindLocked(hwnd);
}

WindowPtr FindOrFail(HWND hwnd) {
  WindowPtr w = Find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  return w;
}

void RemoveThreadWindowsLocked(const MessageQueue* queue);

// The calling thread's queue, made on first use; at thread end its windows go away and threads
// waiting for answers from it get 0.
struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    if (!queue) {
      return;
    }
    Guard lock(kernel::Lock());
    // Cleared in the same hold of the lock that answers the waiting senders, so nobody can add a
    // message that would be left without an answer.
    queue->alive = false;
    for (SentMessage& sent : queue->sent) {
      sent.reply->done = true;
      sent.reply->WakeWaiters();
    }
    queue->sent.clear();
    queue->posted.clear();
    queue->timers.clear();
    RemoveThreadWindowsLocked(queue.get());
    g_queues.erase(queue->threadId);
    lock.unlock();
    kernel::UnregisterPlatformThread();
  }
};
thread_local QueueHolder t_queue;

// Callers fetch the queue before they take the kernel lock, since the first call on a thread takes
// that lock here to enter the new queue in the table.
std::shared_ptr<MessageQueue> CurrentQueue() {
  if (!t_queue.queue) {
    const DWORD id = GetCurrentThreadId();
    auto queue = std::make_shared<MessageQueue>(id);
    {
      Guard lock(kernel::Lock());
      g_queues[id] = queue;
      t_queue.queue = queue;
    }
    kernel::RegisterPlatformThread();
  }
  return t_queue.queue;
}

// Points into live state, so it is valid only while the lock is held. Null when the parent is no
// longer in the table.
std::vector<HWND>* SiblingsLocked(const Window& w) {
  if (w.parent) {
    WindowPtr parent = FindLocked(w.parent);
    return parent ? &parent->children : nullptr;
  }
  return &g_topLevel;
}

bool IsTopmostLocked(HWND hwnd) {
  WindowPtr w = FindLocked(hwnd);
  return w && !w->parent && (w->exStyle & WS_EX_TOPMOST);
}

// Puts a window at the front of its siblings (behind the topmost ones unless it is topmost).
void PlaceInZOrderLocked(Window& w, std::vector<HWND>& siblings, bool front) {
  // Taking the window out first lets the same steps serve a new window and one that changes its
  // place, without leaving a duplicate.
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w.handle), siblings.end());
  if (!front) {
    siblings.push_back(w.handle);
    return;
  }
  // With siblings T1, T2, A, where the first two are topmost, an ordinary window B skips both and
  // lands at index 2: T1, T2, B, A. Child windows go straight to the front, since topmost applies
  // to top-level windows.
  auto pos = siblings.begin();
  if (!w.parent && !(w.exStyle & WS_EX_TOPMOST)) {
    while (pos != siblings.end() && IsTopmostLocked(*pos)) {
      ++pos;
    }
  }
  siblings.insert(pos, w.handle);
}

// Frame widths derived from the style. WS_CAPTION is made of both border bits, so the whole mask
// is compared: one bit alone gives a border of 1 and no caption. With a caption the left, right
// and bottom insets are 1 and the top is 1 + 24 = 25.
void Insets(DWORD style, int& left, int& top, int& right, int& bottom) {
  const int border = (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0;
  left = right = bottom = border;
  top = border + ((style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0);
}

void ClientSizeLocked(const Window& w, int& cx, int& cy) {
  int l, t, r, b;
  Insets(w.style, l, t, r, b);
  // A captioned window of 100 by 100 has a client area of 98 by 74. The clamp keeps a window
  // smaller than its frame from getting a negative size.
  cx = std::max(0, w.width - l - r);
  cy = std::max(0, w.height - t - b);
}

// Screen position of the window's outer top-left corner.
POINT ScreenOriginLocked(const Window& w) {
  POINT p{w.x, w.y};
  HWND parentHandle = w.parent;
  // Each ancestor adds its own position and its frame, because a child's position counts from the
  // parent's client area. A child at (5, 10) in a captioned top-level window at (20, 30) is at
  // (26, 65) on the screen.
  while (parentHandle) {
    WindowPtr parent = FindLocked(parentHandle);
    if (!parent) {
      break;
    }
    int l, t, r, b;
    Insets(parent->style, l, t, r, b);
    p.x += parent->x + l;
    p.y += parent->y + t;
    parentHandle = parent->parent;
  }
  return p;
}

POINT ClientOriginLocked(const Window& w) {
  POINT p = ScreenOriginLocked(w);
  int l, t, r, b;
  Insets(w.style, l, t, r, b);
  p.x += l;
  p.y += t;
  return p;
}

bool IsVisibleLocked(const Window& w) {
  const Window* cur = &w;
  // Keeps the ancestor alive while cur points at it. An ancestor missing from the table makes the
  // window count as hidden.
  WindowPtr hold;
  while (cur) {
    if (!(cur->style & WS_VISIBLE)) {
      return false;
    }
    if (!cur->parent) {
      return true;
    }
    hold = FindLocked(cur->parent);
    cur = hold.get();
  }
  return false;
}

// Strict: a window is not its own child. Owner links are not followed, so an owned top-level
// window is no child of its owner.
bool IsChildLocked(HWND parent, HWND hwnd) {
  WindowPtr w = FindLocked(hwnd);
  while (w && w->parent) {
    if (w->parent == parent) {
      return true;
    }
    w = FindLocked(w->parent);
  }
  return false;
}

// Null for an unknown handle, and also when the chain of parents is broken on the way up.
HWND TopLevelOfLocked(HWND hwnd) {
  WindowPtr w = FindLocked(hwnd);
  while (w && w->parent) {
    w = FindLocked(w->parent);
  }
  return w ? w->handle : nullptr;
}

void RemoveFromTreeLocked(Window& w) {
  if (std::vector<HWND>* siblings = SiblingsLocked(w)) {
    siblings->erase(std::remove(siblings->begin(), siblings->end(), w.handle), siblings->end());
  }
}

// Removes what refers to the handle: tree place, timers, posted messages, focus, active,
// foreground and capture. Messages already sent by other threads stay queued; CallProc finds no
// window for them and answers 0, which releases their senders.
void ForgetWindowLocked(Window& w) {
  RemoveFromTreeLocked(w);
  if (w.queue) {
    auto& timers = w.queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const TimerRec& t) { return t.hwnd == w.handle; }),
                 timers.end());
    auto& posted = w.queue->posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == w.handle; }),
                 posted.end());
    if (w.queue->focus == w.handle) w.queue->focus = nullptr;
    if (w.queue->active == w.handle) w.queue->active = nullptr;
  }
  if (g_foreground == w.handle) g_foreground = nullptr;
  if (g_capture == w.handle) g_capture = nullptr;
  g_windows.erase(reinterpret_cast<std::uintptr_t>(w.handle));
}

void RemoveThreadWindowsLocked(const MessageQueue* queue) {
  // Collected first because ForgetWindowLocked erases from the table being walked. The windows
  // vanish without WM_DESTROY, as the thread that would handle it is ending.
  std::vector<WindowPtr> owned;
  for (auto& [key, w] : g_windows) {
    if (w->queue.get() == queue) owned.push_back(w);
  }
  for (auto& w : owned) {
    ForgetWindowLocked(*w);
  }
}

std::shared_ptr<WindowClassRec> FindClassLocked(const WCHAR* name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (name == nullptr) {
    return nullptr;
  }
  for (auto& cls : g_classes) {
    // A value below 0x10000 is an atom and must not be read as text; anything else is compared as
    // a name without regard to case.
    if (value < 0x10000 ? cls->atom == value : NamesEqualNoCase(cls->name, name)) {
      return cls;
    }
  }
  return nullptr;
}

// A range of 0 to 0 means no filter, as in the Win32 message calls.
bool InRange(UINT message, UINT min, UINT max) { return (min == 0 && max == 0) || (message >= min && message <= max); }

bool MatchesLocked(HWND msgWindow, UINT message, HWND filter, UINT min, UINT max) {
  if (!InRange(message, min, max)) {
    return false;
  }
  // A window filter also lets through messages for its descendants. Thread messages carry no
  // window, so they pass only when there is no window filter.
  return filter == nullptr || msgWindow == filter || IsChildLocked(filter, msgWindow);
}

// Windows of a queue in paint order: top-level windows front to back, each before its children.
void CollectPaintableLocked(const std::vector<HWND>& list, const MessageQueue* queue, HWND filter, UINT min, UINT max,
                            HWND& found) {
  for (HWND hwnd : list) {
    if (found) return;
    WindowPtr w = FindLocked(hwnd);
    // A hidden window ends the search of its whole subtree, since nothing below it can show.
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (w->queue.get() == queue && !w->update.IsEmpty() && MatchesLocked(hwnd, WM_PAINT, filter, min, max)) {
      found = hwnd;
      return;
    }
    // The descent also goes through windows of other threads, because their children may belong to
    // this queue.
    CollectPaintableLocked(w->children, queue, filter, min, max, found);
  }
}

LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    // The procedure is read afresh for each message, so a replacement through GWL_WNDPROC works
    // from the next one on. The lock ends with this block: the procedure will call back into
    // window functions and may wait for other threads.
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (w) proc = w->proc;
  }
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// Handles the messages other threads sent to this one, in order.
void HandleSentMessages(MessageQueue& queue) {
  for (;;) {
    SentMessage sent;
    {
      // Taken out by value before the call, as the procedure may itself send and come back into
      // this loop. The local copy also holds the reply, and with it any copied data block, until
      // the handler has returned.
      Guard lock(kernel::Lock());
      if (queue.sent.empty()) return;
      sent = queue.sent.front();
      queue.sent.pop_front();
    }
    const LRESULT result = CallProc(sent.hwnd, sent.message, sent.wParam, sent.lParam);
    Guard lock(kernel::Lock());
    sent.reply->result = result;
    sent.reply->done = true;
    sent.reply->WakeWaiters();
  }
}

bool Fetch(MessageQueue& queue, MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  // Sent messages are run before anything is fetched, even when the call then finds nothing. The
  // rest follows a fixed order: posted, quit, paint, timer.
  HandleSentMessages(queue);
  Guard lock(kernel::Lock());
  // Cleared before the queue is examined and under the same lock. A poke that comes after this
  // call sets it again, so the following WaitForQueue returns at once instead of sleeping through
  // the change.
  queue.wake = false;
  for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
    if (MatchesLocked(it->hwnd, it->message, filter, min, max)) {
      *msg = *it;
      // Noted when the key message is really taken; a look without removal must not count it.
      if (remove && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)) {
        windows::NoteKeyTaken(msg->message, msg->wParam);
      }
      if (remove) queue.posted.erase(it);
      return true;
    }
  }
  // Quit ignores the window and message filters. Removal clears the flag, so one PostQuitMessage
  // ends one loop.
  if (queue.quit) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(static_cast<LONG_PTR>(queue.quitCode)), 0,
               static_cast<DWORD>(kernel::NowMs()), {}};
    if (remove) queue.quit = false;
    return true;
  }
  // Paint messages are made here from the update regions and are not stored. Returning one removes
  // nothing, so the same window comes up again until its region is emptied.
  HWND paint = nullptr;
  CollectPaintableLocked(g_topLevel, &queue, filter, min, max, paint);
  if (paint) {
    *msg = MSG{paint, WM_PAINT, 0, 0, static_cast<DWORD>(kernel::NowMs()), {}};
    return true;
  }
  const std::uint64_t now = kernel::NowMs();
  TimerRec* due = nullptr;
  for (TimerRec& t : queue.timers) {
    const bool matches = t.hwnd ? MatchesLocked(t.hwnd, WM_TIMER, filter, min, max)
                                : (filter == nullptr && InRange(WM_TIMER, min, max));
    // The timer due longest wins; on a tie the one earlier in the list does.
    if (t.due <= now && matches && (!due || t.due < due->due)) due = &t;
  }
  if (due) {
    *msg = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), static_cast<DWORD>(now), {}};
    // Counted from now and not from the old due time, so missed periods merge into one message: a
    // 100 ms timer due at 1000 and taken at 1350 is next due at 1450.
    if (remove) due->due = now + due->elapse;
    return true;
  }
  return false;
}

// Under the kernel lock: the earliest due time of the queue's timers.
bool NextDueLocked(const MessageQueue& queue, std::uint64_t& due) {
  // When there is no timer the result is false and `due` is left as the caller set it.
  bool found = false;
  for (const TimerRec& t : queue.timers) {
    if (!found || t.due < due) {
      due = t.due;
      found = true;
    }
  }
  return found;
}

// Blocks until the queue may have a message or the platform time reaches `until` (when given).
void WaitForQueue(MessageQueue& queue, bool bounded, std::uint64_t until) {
  Guard lock(kernel::Lock());
  // Tested under the same hold of the lock that is handed to Block, so no poke can come between
  // the test and the wait.
  if (queue.IsSignaledFor(0)) return;
  std::uint64_t due = 0;
  bool timed = NextDueLocked(queue, due);
  // The nearer of the caller's limit and the next timer ends the wait; with neither, only a poke
  // does.
  if (bounded && (!timed || until < due)) {
    due = until;
    timed = true;
  }
  kernel::Waiter waiter;
  waiter.objects.push_back(&queue);
  waiter.threadId = queue.threadId;
  const std::uint64_t now = kernel::NowMs();
  // A time already past gives 0. The cap at INFINITE - 1 keeps a very long but finite wait from
  // turning into the value that means no limit.
  const std::uint64_t wait = !timed ? INFINITE : (due > now ? std::min<std::uint64_t>(due - now, INFINITE - 1) : 0);
  waiter.deadline = kernel::Deadline::After(static_cast<DWORD>(wait));
  kernel::Block(lock, waiter);
}

// Runs under the kernel lock although its name does not say so. The rectangle is in client
// coordinates and is clipped to the client area.
void Invalidate(Window& w, const RECT* rect, bool erase) {
  int cx, cy;
  ClientSizeLocked(w, cx, cy);
  RECT r{0, 0, cx, cy};
  if (rect) r = gdi::IntersectRects(r, *rect);
  // Hidden windows collect no update region; ShowWindow invalidates the whole client area when
  // they appear.
  if (gdi::IsEmptyRect(r) || !IsVisibleLocked(w)) {
    return;
  }
  w.update = w.update.Union(gdi::Region(r));
  // Once asked for, the erase stays asked for, even if later invalidations do not want it.
  w.erase = w.erase || erase;
  if (w.queue) w.queue->Poke();
}

RECT ScreenRectOfLocked(const Window& w, bool client) {
  const POINT origin = client ? ClientOriginLocked(w) : ScreenOriginLocked(w);
  int cx = w.width, cy = w.height;
  if (client) ClientSizeLocked(w, cx, cy);
  return RECT{origin.x, origin.y, origin.x + cx, origin.y + cy};
}

// Subtracts the visible windows of a sibling list that lie in front of `stop` (all of them when
// `stop` is null).
gdi::Region SubtractFrontSiblingsLocked(gdi::Region region, const std::vector<HWND>& siblings, HWND stop) {
  // The lists run front first, so what comes before `stop` is what lies in front of it.
  for (HWND sibling : siblings) {
    if (sibling == stop || region.IsEmpty()) break;
    WindowPtr other = FindLocked(sibling);
    if (other && (other->style & WS_VISIBLE)) region = region.Subtract(gdi::Region(ScreenRectOfLocked(*other, false)));
  }
  return region;
}

// What of a window (its client area or its whole rectangle) shows on the screen, in screen
// coordinates: inside every ancestor's client area, without the siblings in front of it or of an
// ancestor and without its visible children.
gdi::Region VisibleRegionLocked(const Window& w, bool client, const RECT& screen, bool withoutChildren = true) {
  if (!IsVisibleLocked(w)) return {};
  gdi::Region region(gdi::IntersectRects(ScreenRectOfLocked(w, client), screen));
  if (withoutChildren) region = SubtractFrontSiblingsLocked(region, w.children, nullptr);
  const Window* current = &w;
  WindowPtr hold;
  // Climbs one level per turn, clipping to the parent and cutting away what covers the current
  // branch. `hold` keeps the ancestor alive for the plain pointer `current` once `parent` goes out
  // of scope.
  while (current->parent && !region.IsEmpty()) {
    WindowPtr parent = FindLocked(current->parent);
    if (!parent) return {};
    region = region.Intersect(ScreenRectOfLocked(*parent, true));
    region = SubtractFrontSiblingsLocked(region, parent->children, current->handle);
    hold = parent;
    current = hold.get();
  }
  // After a full climb `current` is the top-level window, so the top-level windows before it are
  // cut away. If the region ran empty earlier, the call returns it unchanged.
  return SubtractFrontSiblingsLocked(region, g_topLevel, current->handle);
}

RECT ScreenBounds() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

bool IsSelfOrDescendantLocked(HWND ancestor, HWND hwnd) { return hwnd == ancestor || IsChildLocked(ancestor, hwnd); }

// A window went away from part of the screen (hidden, moved, resized, destroyed): every other
// window that now shows there repaints that part.
void InvalidateUncoveredLocked(const gdi::Region& area, HWND gone, const RECT& screen) {
  if (area.IsEmpty()) return;
  for (auto& [key, other] : g_windows) {
    // The window itself and its descendants are skipped, since its callers deal with their
    // repainting; windows being destroyed need none.
    if (other->destroying || (gone && IsSelfOrDescendantLocked(gone, other->handle))) continue;
    // Worked out from the present geometry and styles, so callers must have stored the move, hide
    // or removal before they come here.
    const gdi::Region exposed = VisibleRegionLocked(*other, true, screen).Intersect(area);
    if (exposed.IsEmpty()) continue;
    const POINT origin = ClientOriginLocked(*other);
    // From screen to client coordinates: a spot at (120, 80) in a window whose client area starts
    // at (100, 50) becomes (20, 30).
    other->update = other->update.Union(exposed.Offset(-origin.x, -origin.y));
    other->erase = true;
    if (other->queue) other->queue->Poke();
  }
}

void InvalidateWhole(HWND hwnd) {
  Guard lock(kernel::Lock());
  if (WindowPtr w = FindLocked(hwnd)) Invalidate(*w, nullptr, true);
}

std::vector<HWND> TopLevelSnapshot() {
  Guard lock(kernel::Lock());
  return g_topLevel;
}

bool OwnedByCaller(const Window& w) { return w.queue && w.queue->threadId == GetCurrentThreadId(); }

// Atomic so that it can be read without the kernel lock. It is set once by JoinDevicePrograms and
// not cleared again.
std::atomic<bool> g_joined{false};

// Tells the device's other programs what this process's top-level windows are now.
void PublishTopLevel() {
  if (!g_joined.load()) return;
  std::vector<device_programs::WindowEntry> entries;
  {
    // The entries are copied under the lock and handed over after it is released. The full list
    // goes out each time, front window first, so calls follow changes of order, title or
    // visibility alike.
    Guard lock(kernel::Lock());
    for (HWND hwnd : g_topLevel) {
      WindowPtr w = FindLocked(hwnd);
      if (!w || w->destroying) continue;
      device_programs::WindowEntry entry;
      entry.handle = hwnd;
      entry.processId = static_cast<DWORD>(getpid());
      entry.threadId = w->queue ? w->queue->threadId : 0;
      entry.visible = (w->style & WS_VISIBLE) != 0;
      entry.className = w->cls->name;
      entry.text = w->text;
      entries.push_back(std::move(entry));
    }
  }
  device_programs::PublishOwnWindows(entries, GetModulePath());
}

bool IsTopLevel(HWND hwnd) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  return w && !w->parent;
}

// A window of another program of the device (never one of this process).
bool FindRemote(HWND hwnd, device_programs::WindowEntry* entry) {
  // The process's own table is asked first, so a local handle does not take the remote path.
  // `entry` may be null when only existence matters.
  return g_joined.load() && hwnd && !Find(hwnd) && device_programs::FindOtherWindow(hwnd, entry);
}

// Posts to every top-level window of this process in one step, so that a thread taking the
// first copy finds the others already queued.
void BroadcastLocally(UINT message, WPARAM wParam, LPARAM lParam) {
  Guard lock(kernel::Lock());
  for (HWND hwnd : g_topLevel) {
    WindowPtr w = FindLocked(hwnd);
    if (!w || w->destroying || !w->queue || !w->queue->alive) continue;
    w->queue->posted.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(kernel::NowMs()), {}});
    w->queue->Poke();
  }
}

// Requests from the device's other programs, on the channel's listener thread.
void HandleDeviceRequest(device_programs::Request request, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A broadcast names no window, so it is served before the handle is looked up.
  if (request == device_programs::Request::kBroadcast) {
    BroadcastLocally(message, wParam, lParam);
    return;
  }
  // The window may have gone since the other program learned its handle. For a handle found here
  // the calls below take their local branch, so a request is not passed on again.
  if (!Find(hwnd)) return;
  switch (request) {
    case device_programs::Request::kBroadcast: break;
    case device_programs::Request::kPost: PostMessage(hwnd, message, wParam, lParam); break;
    case device_programs::Request::kBringToTop: BringWindowToTop(hwnd); break;
    case device_programs::Request::kSetForeground: SetForegroundWindow(hwnd); break;
    case device_programs::Request::kCopyData:  // served by the copy-data handler
    case device_programs::Request::kAnswer:
    case device_programs::Request::kPowerOff: break;  // served by the channel itself
  }
}

// A data block from another program: handed to the window as WM_COPYDATA on the calling
// (copy-data) thread, which waits for the window's thread like any sender.
LRESULT HandleDeviceCopyData(HWND hwnd, WPARAM wParam, ULONG_PTR code, const void* data, DWORD bytes) {
  if (!Find(hwnd)) return 0;
  // Lives on this stack, which is enough because SendMessage comes back only when the receiver has
  // answered or can no longer do so.
  COPYDATASTRUCT cds{code, bytes, const_cast<void*>(data)};
  return SendMessage(hwnd, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&cds));
}

}  // namespace

bool JoinDevicePrograms() {
  static std::mutex mutex;
  // Two threads joining together would otherwise both open the channel; the second waits here and
  // then sees that the join is done.
  std::lock_guard<std::mutex> guard(mutex);
  if (g_joined.load()) return true;
  if (!device_programs::Open(HandleDeviceRequest, HandleDeviceCopyData)) return false;
  // Set before publishing, because PublishTopLevel does nothing while this is false.
  g_joined.store(true);
  PublishTopLevel();
  return true;
}

bool IsDeviceProgram() { return g_joined.load(); }

// ---- classes ----

ATOM RegisterClass(const WNDCLASS* windowClass) {
  // A class name below 0x10000 would be read as an atom by later look-ups, so a class must be
  // registered by text.
  if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
      reinterpret_cast<std::uintptr_t>(windowClass->lpszClassName) < 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Guard lock(kernel::Lock());
  if (FindClassLocked(windowClass->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClassRec>();
  cls->atom = g_nextAtom++;
  cls->name = windowClass->lpszClassName;
  cls->wc = *windowClass;
  cls->wc.lpszClassName = nullptr;  // the caller's text may not outlive the class
  cls->wc.lpszMenuName = nullptr;
  g_classes.push_back(cls);
  return cls->atom;
}

BOOL UnregisterClass(const WCHAR* className, HINSTANCE) {
  Guard lock(kernel::Lock());
  auto cls = FindClassLocked(className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A class in use keeps its place: removing it would let the same name be registered again beside
  // windows of the old record.
  for (auto& [key, w] : g_windows) {
    if (w->cls == cls) {
      SetLastError(ERROR_ACCESS_DENIED);  // windows of the class still exist
      return FALSE;
    }
  }
  g_classes.erase(std::remove(g_classes.begin(), g_classes.end(), cls), g_classes.end());
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, const WCHAR* className, WNDCLASS* windowClass) {
  // A program may ask about a system class before it has created any window, so they are set up
  // here as well.
  windows::EnsureSystemClasses();
  Guard lock(kernel::Lock());
  auto cls = FindClassLocked(className);
  if (!cls || !windowClass) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *windowClass = cls->wc;
  // Points into the class record, so the text is good only while the class stays registered.
  windowClass->lpszClassName = cls->name.c_str();
  return TRUE;
}

// ---- creation and destruction ----

HWND CreateWindowEx(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param) {
  windows::EnsureSystemClasses();
  auto queue = CurrentQueue();
  auto w = std::make_shared<Window>();
  {
    Guard lock(kernel::Lock());
    w->cls = FindClassLocked(className);
    if (!w->cls) {
      SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
      return nullptr;
    }
    // From here on a desktop parent means no parent, so such a window becomes an ordinary
    // top-level one.
    if (parent == kDesktop) parent = nullptr;
    WindowPtr parentWindow = parent ? FindLocked(parent) : nullptr;
    if (parent && !parentWindow) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if ((style & WS_CHILD) && !parentWindow) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // Process 0x4D2 starts at 0x4D2030000. Steps of 4 leave the two lowest bits clear, and
    // SetForegroundWindow depends on that when it strips the lowest bit.
    if (g_nextWindow == 0) g_nextWindow = (static_cast<std::uintptr_t>(getpid()) << 24) + 0x30000;
    w->handle = reinterpret_cast<HWND>(g_nextWindow);
    g_nextWindow += 4;
    w->proc = w->cls->wc.lpfnWndProc;
    w->style = style;
    w->exStyle = exStyle;
    if (windowName) w->text = windowName;
    w->x = x == CW_USEDEFAULT ? 0 : x;
    w->y = y == CW_USEDEFAULT ? 0 : y;
    // A default size becomes 0, as does a negative one; the stored width and height are not
    // negative.
    w->width = width == CW_USEDEFAULT ? 0 : std::max(0, width);
    w->height = height == CW_USEDEFAULT ? 0 : std::max(0, height);
    // Rounded up to whole slots: 6 extra bytes give (6 + 3) / 4 = 2 slots, at offsets 0 and 4.
    w->extra.assign(static_cast<std::size_t>(std::max(0, w->cls->wc.cbWndExtra) + 3) / 4, 0);
    w->queue = queue;
    // Only WS_CHILD makes a window part of the parent's tree. Without it the parent becomes the
    // owner, and `menu` is not taken as a control id.
    if (style & WS_CHILD) {
      w->parent = parent;
      w->id = reinterpret_cast<LONG_PTR>(menu);
      PlaceInZOrderLocked(*w, parentWindow->children, true);
    } else {
      w->owner = parent;
      PlaceInZOrderLocked(*w, g_topLevel, true);
    }
    // Entered in the table before WM_CREATE, since SendMessage and the calls the handler makes
    // find the window by its handle.
    g_windows[reinterpret_cast<std::uintptr_t>(w->handle)] = w;
  }
  const HWND hwnd = w->handle;
  // Carries the caller's own position and size, so the handler may see CW_USEDEFAULT where the
  // window has stored 0.
  CREATESTRUCT create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                      className, exStyle};
  // An answer of -1 refuses the window. It is then destroyed in the normal way, so the procedure
  // still receives WM_DESTROY.
  if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!IsWindow(hwnd)) {
    return nullptr;  // destroyed itself while being created
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  // WM_MOVE reports the client area's corner: in the parent's client coordinates for a child, on
  // the screen otherwise.
  if (HWND p = GetParent(hwnd); p && (style & WS_CHILD)) ScreenToClient(p, &origin);
  SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  // Last, so that the first paint finds a window that has been through its create, size and move
  // handlers.
  if (style & WS_VISIBLE) InvalidateWhole(hwnd);
  if (!(style & WS_CHILD)) PublishTopLevel();
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  WindowPtr w = FindOrFail(hwnd);
  if (!w) return FALSE;
  const RECT screen = ScreenBounds();
  gdi::Region was;
  {
    Guard lock(kernel::Lock());
    // Only the thread that created the window may destroy it, because WM_DESTROY has to run in
    // that thread.
    if (!OwnedByCaller(*w)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // A handler that destroys the window again during WM_DESTROY ends here, so the message is not
    // sent twice.
    if (w->destroying) return TRUE;
    // Taken while the window is still marked visible; afterwards the region would come out empty.
    // The children's area is kept in, since they disappear with the window.
    was = VisibleRegionLocked(*w, false, screen, false);
    w->destroying = true;
    w->style &= ~WS_VISIBLE;
  }
  // Done before WM_DESTROY, so the window can still handle the loss of capture.
  if (GetCapture() == hwnd) ReleaseCapture();
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    Guard lock(kernel::Lock());
    // Copied because destroying a child removes it from this very list. The handler above may also
    // have changed the children.
    children = w->children;
  }
  for (HWND child : children) DestroyWindow(child);
  {
    Guard lock(kernel::Lock());
    // After the children, which still look up their parent to leave its list. The local pointer
    // keeps the object usable for the lines below.
    ForgetWindowLocked(*w);
    InvalidateUncoveredLocked(was, hwnd, screen);
  }
  if (!w->parent) PublishTopLevel();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return (Find(hwnd) != nullptr || FindRemote(hwnd, nullptr)) ? TRUE : FALSE; }

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      Guard lock(kernel::Lock());
      WindowPtr w = FindLocked(hwnd);
      if (!w) return FALSE;
      const auto* text = reinterpret_cast<const WCHAR*>(lParam);
      w->text = text ? text : u"";
      return TRUE;
    }
    case WM_GETTEXT: {
      Guard lock(kernel::Lock());
      WindowPtr w = FindLocked(hwnd);
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      if (!w || !buffer || wParam == 0) return 0;
      // wParam counts the terminator: a buffer of 5 for the text "window" receives 4 characters
      // and a zero, and the result is 4. The string's copy adds no terminator of its own.
      const std::size_t count = std::min<std::size_t>(w->text.size(), wParam - 1);
      w->text.copy(buffer, count);
      buffer[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
      Guard lock(kernel::Lock());
      WindowPtr w = FindLocked(hwnd);
      return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Begin and end without drawing empty the update region. Without that, Fetch would return
      // WM_PAINT for this window again and again.
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND: {
      Guard lock(kernel::Lock());
      WindowPtr w = FindLocked(hwnd);
      return (w && w->cls->wc.hbrBackground) ? 1 : 0;
    }
    case WM_CTLCOLOREDIT: {
      // Black on white unless the parent chose colours.
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        // Focus already on the window or below it is kept, so activating a dialog again does not
        // take the focus from its control.
        if (focus != hwnd && !IsChild(hwnd, focus)) SetFocus(hwnd);
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// ---- window data ----

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_USERDATA: return w->userData;
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->exStyle);
    case GWL_ID: return w->id;
    default:
      // Other indexes are byte offsets into the extra data and must be multiples of 4: offset 8
      // reads slot 2.
      if (index >= 0 && static_cast<std::size_t>(index / 4) < w->extra.size() && index % 4 == 0) {
        return w->extra[static_cast<std::size_t>(index / 4)];
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old = 0;
  switch (index) {
    case GWL_USERDATA: old = w->userData; w->userData = value; break;
    case GWL_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    // Only the stored bits change. Nothing is repainted, reordered or published; ShowWindow and
    // SetWindowPos do that work.
    case GWL_STYLE: old = static_cast<LONG_PTR>(w->style); w->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: old = static_cast<LONG_PTR>(w->exStyle); w->exStyle = static_cast<DWORD>(value); break;
    case GWL_ID: old = w->id; w->id = value; break;
    default:
      if (index >= 0 && static_cast<std::size_t>(index / 4) < w->extra.size() && index % 4 == 0) {
        old = w->extra[static_cast<std::size_t>(index / 4)];
        w->extra[static_cast<std::size_t>(index / 4)] = value;
        break;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

// Narrows to LONG, so a pointer kept in the window needs the Ptr version on a 64-bit host.
LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

BOOL SetWindowText(HWND hwnd, const WCHAR* text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const BOOL set = SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
  // The title is part of what the other programs know of a top-level window.
  if (IsTopLevel(hwnd)) PublishTopLevel();
  return set;
}

int GetWindowText(HWND hwnd, WCHAR* buffer, int size) {
  WindowPtr w = FindOrFail(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // In its own thread the message goes through the window's procedure, which may supply a text of
  // its own.
  if (OwnedByCaller(*w)) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
  }
  // Another thread's window: its stored title, without waiting for that thread.
  return static_cast<int>(DefWindowProc(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  WindowPtr w = FindOrFail(hwnd);
  if (!w) return 0;
  return static_cast<int>(OwnedByCaller(*w) ? SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)
                                            : DefWindowProc(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

DWORD GetClassLong(HWND hwnd, int index) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (index != GCL_STYLE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return w->cls->wc.style;
}

int GetClassName(HWND hwnd, WCHAR* buffer, int size) {
  if (device_programs::WindowEntry remote; buffer && size > 0 && FindRemote(hwnd, &remote)) {
    const std::size_t count = std::min<std::size_t>(remote.className.size(), static_cast<std::size_t>(size) - 1);
    remote.className.copy(buffer, count);
    buffer[count] = 0;
    return static_cast<int>(count);
  }
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w || !buffer || size <= 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const std::size_t count = std::min<std::size_t>(w->cls->name.size(), static_cast<std::size_t>(size) - 1);
  w->cls->name.copy(buffer, count);
  buffer[count] = 0;
  return static_cast<int>(count);
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  if (device_programs::WindowEntry remote; FindRemote(hwnd, &remote)) {
    if (processId) *processId = remote.processId;
    return remote.threadId;
  }
  WindowPtr w = FindOrFail(hwnd);
  if (!w) return 0;
  if (processId) *processId = static_cast<DWORD>(getpid());
  return w->queue ? w->queue->threadId : 0;
}

// ---- tree and z-order ----

HWND GetParent(HWND hwnd) {
  WindowPtr w = FindOrFail(hwnd);
  if (!w) return nullptr;
  // A top-level window reports its owner here, so a result does not prove that the window is a
  // child.
  return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  std::vector<HWND>* siblings = SiblingsLocked(*w);
  if (!siblings || siblings->empty()) return nullptr;
  auto it = std::find(siblings->begin(), siblings->end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    // Lists run front first, so next means one further back and previous one further forward; the
    // ends give null.
    case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == siblings->begin() || it == siblings->end()) ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

namespace {

// The front-most visible window of a list containing the point, descending into its children;
// a disabled window takes nothing, and its children neither.
HWND HitTestLocked(const std::vector<HWND>& list, POINT point) {
  for (HWND hwnd : list) {
    WindowPtr w = FindLocked(hwnd);
    if (!w || !(w->style & WS_VISIBLE) || w->destroying) continue;
    const RECT r = ScreenRectOfLocked(*w, false);
    // Right and bottom edges are exclusive, so windows that touch do not share a pixel.
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
    // Ends the search of this list without trying the windows behind. For a disabled child the
    // caller one level up then returns the parent.
    if (w->style & WS_DISABLED) return nullptr;
    const RECT client = ScreenRectOfLocked(*w, true);
    // Children are tried only inside the client area; a point on the frame belongs to the window
    // itself.
    if (point.x >= client.left && point.x < client.right && point.y >= client.top && point.y < client.bottom) {
      if (HWND child = HitTestLocked(w->children, point)) return child;
    }
    return hwnd;
  }
  return nullptr;
}

}  // namespace

HWND WindowFromPoint(POINT point) {
  Guard lock(kernel::Lock());
  return HitTestLocked(g_topLevel, point);
}

BOOL IsChild(HWND parent, HWND hwnd) {
  Guard lock(kernel::Lock());
  return IsChildLocked(parent, hwnd) ? TRUE : FALSE;
}

HWND GetDesktopWindow() { return kDesktop; }

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  std::vector<HWND> list;
  {
    Guard lock(kernel::Lock());
    // The callback runs without the lock and may create or destroy windows, so a copy is walked
    // and handles that died meanwhile are skipped. Windows of other programs follow the local
    // ones.
    list = g_topLevel;
  }
  for (HWND hwnd : list) {
    if (Find(hwnd) && !callback(hwnd, lParam)) return TRUE;
  }
  if (!g_joined.load()) return TRUE;
  for (const device_programs::WindowEntry& remote : device_programs::OtherWindows()) {
    if (!callback(remote.handle, lParam)) break;
  }
  return TRUE;
}

HWND FindWindow(const WCHAR* className, const WCHAR* windowName) {
  Guard lock(kernel::Lock());
  std::shared_ptr<WindowClassRec> cls;
  if (className) cls = FindClassLocked(className);  // no class here: only other programs may have one
  for (HWND hwnd : g_topLevel) {
    WindowPtr w = FindLocked(hwnd);
    // A class name that is not registered here rules out a local match, yet the search goes on
    // among the other programs.
    if (!w || (className && !cls)) continue;
    if (cls && w->cls != cls) continue;
    if (windowName && !NamesEqualNoCase(w->text, windowName)) continue;
    return hwnd;
  }
  lock.unlock();
  if (!g_joined.load()) return nullptr;
  for (const device_programs::WindowEntry& remote : device_programs::OtherWindows()) {
    if (className && !NamesEqualNoCase(remote.className, className)) continue;
    if (windowName && !NamesEqualNoCase(remote.text, windowName)) continue;
    return remote.handle;
  }
  return nullptr;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  bool moved = false, sized = false;
  const RECT screen = ScreenBounds();
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // What the window showed before the change; the part it gives up is repainted by whoever lies
    // there afterwards.
    const gdi::Region was = VisibleRegionLocked(*w, false, screen, false);
    std::vector<HWND>* order = SiblingsLocked(*w);
    // The old index is kept to tell later whether the window came forward: a move from index 2 to
    // 0 does, one from 0 to 2 does not.
    const auto placeBefore = order ? std::find(order->begin(), order->end(), hwnd) - order->begin() : 0;
    if (!(flags & SWP_NOMOVE) && (x != w->x || y != w->y)) {
      w->x = x;
      w->y = y;
      moved = true;
    }
    if (!(flags & SWP_NOSIZE) && (std::max(0, width) != w->width || std::max(0, height) != w->height)) {
      w->width = std::max(0, width);
      w->height = std::max(0, height);
      sized = true;
    }
    if (!(flags & SWP_NOZORDER)) {
      if (std::vector<HWND>* siblings = SiblingsLocked(*w)) {
        if (insertAfter == HWND_TOPMOST && !w->parent) {
          w->exStyle |= WS_EX_TOPMOST;
          PlaceInZOrderLocked(*w, *siblings, true);
        } else if (insertAfter == HWND_NOTOPMOST && !w->parent) {
          w->exStyle &= ~WS_EX_TOPMOST;
          PlaceInZOrderLocked(*w, *siblings, true);
        } else if (insertAfter == HWND_TOP) {
          PlaceInZOrderLocked(*w, *siblings, true);
        } else if (insertAfter == HWND_BOTTOM) {
          PlaceInZOrderLocked(*w, *siblings, false);
        } else if (insertAfter != hwnd &&
                   std::find(siblings->begin(), siblings->end(), insertAfter) != siblings->end()) {
          // Placed directly behind insertAfter: moving C after A in A, B, C gives A, C, B.
          // Positions shift with the erase, so the target is searched again. A handle that is not
          // a sibling leaves the order alone.
          siblings->erase(std::remove(siblings->begin(), siblings->end(), hwnd), siblings->end());
          siblings->insert(std::find(siblings->begin(), siblings->end(), insertAfter) + 1, hwnd);
        }
      }
    }
    if ((moved || sized) && !(flags & SWP_NOREDRAW)) InvalidateUncoveredLocked(was, hwnd, screen);
    // Brought forward: what other windows covered shows now.
    if (order && std::find(order->begin(), order->end(), hwnd) - order->begin() < placeBefore) {
      Invalidate(*w, nullptr, true);
    }
  }
  // The messages go out after the lock is released. A handler may destroy the window, so the steps
  // below look it up again by handle.
  if (sized) {
    RECT client{};
    GetClientRect(hwnd, &client);
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
  if (moved) {
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    WindowPtr w = Find(hwnd);
    if (w && w->parent) ScreenToClient(w->parent, &origin);
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
  // Repainted after the size and move handlers, so that they can arrange their children first.
  if ((moved || sized) && !(flags & SWP_NOREDRAW)) InvalidateWhole(hwnd);
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  if (!(flags & SWP_NOZORDER) && IsTopLevel(hwnd)) PublishTopLevel();
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hwnd) {
  if (device_programs::WindowEntry remote; FindRemote(hwnd, &remote)) {
    // The other program raises its own window; this side passes on the wish and reports whether it
    // could be sent.
    return device_programs::SendRequest(remote, device_programs::Request::kBringToTop, 0, 0, 0) ? TRUE : FALSE;
  }
  if (!SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE)) return FALSE;
  WindowPtr w = Find(hwnd);
  // SetActiveWindow refuses windows of another thread, so activation is tried only for the
  // caller's own.
  if (w && !w->parent && OwnedByCaller(*w)) SetActiveWindow(hwnd);
  return TRUE;
}

// ---- visibility and enabled state ----

BOOL ShowWindow(HWND hwnd, int command) {
  // Minimizing counts as hiding here; the remaining commands show the window.
  const bool show = command != SW_HIDE && command != SW_MINIMIZE;
  bool was = false;
  HWND parent = nullptr;
  const RECT screen = ScreenBounds();
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    was = (w->style & WS_VISIBLE) != 0;
    // Without a change no message is sent and nothing is activated.
    if (was == show) return was ? TRUE : FALSE;
    parent = w->parent;
  }
  // Sent before the style changes, so the handler still finds the old state. It may destroy the
  // window, hence the second look-up below.
  SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) return was ? TRUE : FALSE;
    if (show) {
      w->style |= WS_VISIBLE;
      Invalidate(*w, nullptr, true);
    } else {
      const gdi::Region was = VisibleRegionLocked(*w, false, screen, false);
      w->style &= ~WS_VISIBLE;
      // A hidden window owes no paint. Showing it later invalidates the whole client area, so
      // nothing is lost.
      w->update = gdi::Region();
      w->erase = false;
      InvalidateUncoveredLocked(was, hwnd, screen);
    }
  }
  if (!show) {
    HWND focus = GetFocus();
    // Focus must not stay in a window that cannot be seen. For a top-level window the parent is
    // null, which clears it.
    if (focus == hwnd || IsChild(hwnd, focus)) SetFocus(parent);
  } else if (!parent && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
    WindowPtr w = Find(hwnd);
    if (w && OwnedByCaller(*w)) SetActiveWindow(hwnd);
  }
  if (!parent) PublishTopLevel();
  return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  return (w && IsVisibleLocked(*w)) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool wasDisabled = false;
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    wasDisabled = (w->style & WS_DISABLED) != 0;
    // Equal means nothing changes: a disabled window asked to be disabled compares true with true
    // and returns before any message.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    if (enable) w->style &= ~WS_DISABLED; else w->style |= WS_DISABLED;
  }
  // SetFocus refuses disabled windows, so one that becomes disabled gives up the focus it had.
  if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
  SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  // Looks at the window's own bit; a disabled parent does not count.
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

// ---- rectangles ----

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const POINT origin = ScreenOriginLocked(*w);
  *rect = RECT{origin.x, origin.y, origin.x + w->width, origin.y + w->height};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w || !rect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  int cx, cy;
  ClientSizeLocked(*w, cx, cy);
  *rect = RECT{0, 0, cx, cy};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w || !point) return FALSE;
  const POINT origin = ClientOriginLocked(*w);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w || !point) return FALSE;
  const POINT origin = ClientOriginLocked(*w);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  // Null and the desktop both stand for screen coordinates, whose origin is (0, 0).
  if (from && from != kDesktop && !ClientToScreen(from, &a)) return 0;
  if (to && to != kDesktop && !ClientToScreen(to, &b)) return 0;
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Low half dx, high half dy: a shift of (5, -1) gives 0xFFFF0005. Two windows with the same
  // origin give 0, the same value as a failure.
  return static_cast<int>((static_cast<DWORD>(dx) & 0xFFFF) | ((static_cast<DWORD>(dy) & 0xFFFF) << 16));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD) {
  if (!rect) return FALSE;
  int l, t, r, b;
  Insets(style, l, t, r, b);
  // The reverse of ClientSizeLocked: a client area of (0, 0, 98, 74) with a caption becomes (-1,
  // -25, 99, 75), which is 100 by 100.
  rect->left -= l;
  rect->top -= t;
  rect->right += r;
  rect->bottom += b;
  return TRUE;
}

// ---- focus, activation and capture ----

HWND SetFocus(HWND hwnd) {
  auto queue = CurrentQueue();
  HWND old = nullptr;
  {
    Guard lock(kernel::Lock());
    if (hwnd) {
      WindowPtr w = FindLocked(hwnd);
      // Focus belongs to a thread's queue, so a thread can give it only to its own enabled
      // windows.
      if (!w || w->queue != queue || (w->style & WS_DISABLED)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    }
    old = queue->focus;
    if (old == hwnd) return old;
    // Stored before the messages go out, so handlers that ask for the focus already see the new
    // window.
    queue->focus = hwnd;
  }
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) {
    HWND top = nullptr;
    {
      Guard lock(kernel::Lock());
      top = TopLevelOfLocked(hwnd);
    }
    if (top && GetActiveWindow() != top) {
      Guard lock(kernel::Lock());
      queue->active = top;  // focus implies an active top-level window; no activation round-trip
    }
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return old;
}

HWND GetFocus() {
  auto queue = CurrentQueue();
  Guard lock(kernel::Lock());
  return queue->focus;
}

HWND SetActiveWindow(HWND hwnd) {
  auto queue = CurrentQueue();
  HWND old = nullptr;
  {
    Guard lock(kernel::Lock());
    if (hwnd) {
      // A child stands for its top-level window, since only those can be active.
      hwnd = TopLevelOfLocked(hwnd);
      WindowPtr w = FindLocked(hwnd);
      if (!w || w->queue != queue) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    }
    old = queue->active;
    if (old == hwnd) return old;
    queue->active = hwnd;
    // Clearing the active window leaves the foreground window as it was.
    if (hwnd) g_foreground = hwnd;
  }
  if (old) SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  // The default handling of this message moves the focus into the window.
  if (hwnd) SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
  return old;
}

HWND GetActiveWindow() {
  auto queue = CurrentQueue();
  Guard lock(kernel::Lock());
  return queue->active;
}

BOOL SetForegroundWindow(HWND hwnd) {
  // The lowest bit asks to bring the owned windows forward too; they follow their owner anyway.
  hwnd = reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(hwnd) & ~static_cast<std::uintptr_t>(1));
  if (device_programs::WindowEntry remote; FindRemote(hwnd, &remote)) {
    return device_programs::SendRequest(remote, device_programs::Request::kSetForeground, 0, 0, 0) ? TRUE : FALSE;
  }
  WindowPtr w = FindOrFail(hwnd);
  if (!w) return FALSE;
  {
    Guard lock(kernel::Lock());
    hwnd = TopLevelOfLocked(hwnd);
    g_foreground = hwnd;
    if (WindowPtr top = FindLocked(hwnd)) PlaceInZOrderLocked(*top, g_topLevel, true);
  }
  WindowPtr top = Find(hwnd);
  // Another thread's window is raised and becomes the foreground window, but its own thread would
  // have to activate it.
  if (top && OwnedByCaller(*top)) SetActiveWindow(hwnd);
  if (g_joined.load()) {
    PublishTopLevel();
    device_programs::SetForeground(hwnd);
  }
  return TRUE;
}

HWND GetForegroundWindow() {
  Guard lock(kernel::Lock());
  return g_foreground;
}

HWND GetDeviceForegroundWindow() {
  if (g_joined.load()) {
    const HWND device = device_programs::Foreground();
    // The device's answer counts only if the handle still names a window; otherwise this process's
    // own foreground window is returned.
    if (Find(device) || FindRemote(device, nullptr)) return device;
  }
  return GetForegroundWindow();
}

HWND SetCapture(HWND hwnd) {
  HWND old = nullptr;
  {
    Guard lock(kernel::Lock());
    if (!FindLocked(hwnd)) return nullptr;
    old = g_capture;
    g_capture = hwnd;
  }
  // Sent once the lock is released and the new window is stored, so the old one can ask who has
  // the capture now.
  if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old = nullptr;
  {
    Guard lock(kernel::Lock());
    old = g_capture;
    g_capture = nullptr;
  }
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  Guard lock(kernel::Lock());
  return g_capture;
}

// ---- messages ----

UINT RegisterWindowMessage(const WCHAR* name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string key;
  // The key is the folded name, so spellings that differ only in case share one id.
  for (const WCHAR* c = name; *c; ++c) key += FoldNameChar(*c);
  if (g_joined.load()) {
    // One id for the name on the whole device.
    const UINT id = device_programs::RegisterMessage(key);
    if (id == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return id;
  }
  Guard lock(kernel::Lock());
  auto it = g_registeredMessages.find(key);
  if (it != g_registeredMessages.end()) return it->second;
  // Derived from the name, so that the programs of one device tend to agree on the number.
  std::uint32_t hash = 2166136261u;
  for (char16_t c : key) hash = (hash ^ c) * 16777619u;
  // The remainder is at most 0x3FFE, so ids run from 0xC000 to 0xFFFE. If the number is taken the
  // next free one is used, going from 0xFFFE back to 0xC000.
  UINT id = 0xC000 + hash % 0x3FFF;
  auto used = [&](UINT candidate) {
    for (auto& [n, v] : g_registeredMessages)
      if (v == candidate) return true;
    return false;
  };
  while (used(id)) id = id == 0xFFFE ? 0xC000 : id + 1;
  g_registeredMessages[key] = id;
  return id;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    BroadcastLocally(message, wParam, lParam);
    if (g_joined.load()) {
      // One request per program, which posts to all its windows itself.
      std::vector<DWORD> reached;
      for (const device_programs::WindowEntry& remote : device_programs::OtherWindows()) {
        if (std::find(reached.begin(), reached.end(), remote.processId) != reached.end()) continue;
        reached.push_back(remote.processId);
        device_programs::SendRequest(remote, device_programs::Request::kBroadcast, message, wParam, lParam);
      }
    }
    return TRUE;
  }
  if (device_programs::WindowEntry remote; FindRemote(hwnd, &remote)) {
    if (device_programs::SendRequest(remote, device_programs::Request::kPost, message, wParam, lParam)) return TRUE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A null window posts to the calling thread's own queue.
  std::shared_ptr<MessageQueue> queue = hwnd ? nullptr : CurrentQueue();
  Guard lock(kernel::Lock());
  if (hwnd) {
    WindowPtr w = FindLocked(hwnd);
    if (!w || w->destroying || !w->queue || !w->queue->alive) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = w->queue;
  }
  queue->posted.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(kernel::NowMs()), {}});
  queue->Poke();
  return TRUE;
}

namespace windows {

// Like PostMessage for a local window, but it carries the pointer position and does not set the
// last error.
bool PostInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT point) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w || w->destroying || !w->queue || !w->queue->alive) return false;
  w->queue->posted.push_back(MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(kernel::NowMs()), point});
  w->queue->Poke();
  return true;
}

bool AnythingReady() {
  Guard lock(kernel::Lock());
  const std::uint64_t now = kernel::NowMs();
  // A sleeping thread takes its messages once its sleep ends, which only the clock brings.
  const std::set<DWORD>& sleeping = kernel::SleepingThreadsLocked();
  for (const auto& [id, weak] : g_queues) {
    std::shared_ptr<MessageQueue> queue = weak.lock();
    // Queues of ended and sleeping threads are passed over.
    if (!queue || !queue->alive || sleeping.count(id)) continue;
    // The wake flag is not consulted: a poke sets it even when no message came of it, for example
    // when a timer was set for later.
    if (!queue->posted.empty() || !queue->sent.empty() || queue->quit) return true;
    for (const TimerRec& t : queue->timers) {
      if (t.due <= now) return true;
    }
  }
  // Pending paints live in the windows and not in the queues, so they need a pass of their own.
  for (const auto& [key, w] : g_windows) {
    if (w->queue && sleeping.count(w->queue->threadId)) continue;
    if (!w->update.IsEmpty() && IsVisibleLocked(*w)) return true;
  }
  return false;
}

bool NextTimerDueAnywhere(std::uint64_t& due) {
  Guard lock(kernel::Lock());
  bool found = false;
  for (const auto& [id, weak] : g_queues) {
    std::shared_ptr<MessageQueue> queue = weak.lock();
    std::uint64_t next = 0;
    // `due` is written only when a timer is found, and the result then holds the earliest one of
    // the living threads.
    if (queue && queue->alive && NextDueLocked(*queue, next) && (!found || next < due)) {
      due = next;
      found = true;
    }
  }
  return found;
}

HWND KeyboardTarget() {
  Guard lock(kernel::Lock());
  WindowPtr top = FindLocked(g_foreground);
  if (!top || !top->queue) return nullptr;
  // Keys go to the focus window of the thread that owns the foreground window, or to the
  // foreground window itself when that thread has no focus.
  return top->queue->focus ? top->queue->focus : top->handle;
}

}  // namespace windows

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  Guard lock(kernel::Lock());
  auto it = g_queues.find(threadId);
  std::shared_ptr<MessageQueue> queue = it == g_queues.end() ? nullptr : it->second.lock();
  // A thread gets a queue on its first window or message call; until then there is nothing to post
  // to.
  if (!queue || !queue->alive) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  queue->posted.push_back(MSG{nullptr, message, wParam, lParam, static_cast<DWORD>(kernel::NowMs()), {}});
  queue->Poke();
  return TRUE;
}

namespace {

// A WM_COPYDATA block copied for a receiver that may get it after the sender stopped waiting.
struct CopiedBlock {
  // Its data pointer leads into `bytes` below, so the block is shared by pointer and not copied.
  COPYDATASTRUCT cds{};
  std::vector<std::uint8_t> bytes;
};

// Sends to a window of this process, waiting for another thread's answer until the deadline.
// False when the deadline passed (or the window is bad); the answer in *result otherwise.
bool SendLocally(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const kernel::Deadline* deadline,
                 LRESULT* result) {
  auto own = CurrentQueue();
  auto reply = std::make_shared<ReplyObject>();
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    // A message to one's own window is a plain call, made below after the lock is released; a null
    // reply marks that case.
    if (w->queue != own) {
      if (!w->queue || !w->queue->alive) return false;
      if (deadline != nullptr && message == WM_COPYDATA && lParam != 0) {
        // The sender may give up before the receiver reads the block: the receiver gets a copy.
        const auto* source = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        auto block = std::make_shared<CopiedBlock>();
        block->cds = *source;
        if (source->lpData != nullptr && source->cbData > 0) {
          const auto* bytes = static_cast<const std::uint8_t*>(source->lpData);
          block->bytes.assign(bytes, bytes + source->cbData);
          // Set after the bytes are in place, because filling the vector is what fixes their
          // address.
          block->cds.lpData = block->bytes.data();
        }
        lParam = reinterpret_cast<LPARAM>(&block->cds);
        // The reply travels with the queued message, so the copy lives until the receiver has
        // handled it, even if the sender has long given up.
        reply->keep = block;
      }
      w->queue->sent.push_back(SentMessage{hwnd, message, wParam, lParam, reply});
      w->queue->Poke();
    } else {
      reply = nullptr;
    }
  }
  if (!reply) {
    *result = CallProc(hwnd, message, wParam, lParam);
    return true;
  }
  for (;;) {
    {
      Guard lock(kernel::Lock());
      if (reply->done) {
        *result = reply->result;
        return true;
      }
      kernel::Waiter waiter;
      // Waits for the answer and for incoming sends alike. If another thread sends here meanwhile,
      // the wait ends, the lock is released and the message is handled below.
      waiter.objects = {reply.get(), own->inbox.get()};
      waiter.threadId = own->threadId;
      if (deadline != nullptr) waiter.deadline = *deadline;
      const bool woken = kernel::Block(lock, waiter);
      // Tested before the time-out, so an answer that came in at the last moment still counts.
      if (reply->done) {
        *result = reply->result;
        return true;
      }
      // The message stays in the receiver's queue and is handled later; its answer then goes
      // unread.
      if (!woken) {
        SetLastError(ERROR_TIMEOUT);
        return false;
      }
    }
    HandleSentMessages(*own);
  }
}

// WM_COPYDATA to another program's window.
bool SendCopyDataRemotely(const device_programs::WindowEntry& remote, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
                          LRESULT* result) {
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (cds == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return device_programs::SendCopyData(remote, wParam, cds->dwData, cds->lpData, cds->cbData, timeoutMs, result);
}

}  // namespace

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeoutMs,
                           DWORD_PTR* result) {
  LRESULT answer = 0;
  bool answered = false;
  if (device_programs::WindowEntry remote; FindRemote(hwnd, &remote)) {
    // Only a data block can cross to another process, since the pointer in an ordinary message
    // would mean nothing there.
    if (message != WM_COPYDATA) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return 0;
    }
    answered = SendCopyDataRemotely(remote, wParam, lParam, timeoutMs, &answer);
  } else {
    kernel::Deadline deadline;
    {
      Guard lock(kernel::Lock());
      // Fixed once for the whole send, so handling other threads' messages in between does not
      // prolong the wait.
      deadline = kernel::Deadline::After(timeoutMs);
    }
    answered = SendLocally(hwnd, message, wParam, lParam, &deadline, &answer);
  }
  if (!answered) return 0;
  if (result != nullptr) *result = static_cast<DWORD_PTR>(answer);
  // Tells that an answer came. The answer itself is in *result, so a window that answered 0 can be
  // told from a time-out.
  return 1;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // Walks a copy, as handlers may change the list. Only this process's windows are reached.
    for (HWND target : TopLevelSnapshot()) SendMessage(target, message, wParam, lParam);
    return 0;
  }
  if (device_programs::WindowEntry remote; message == WM_COPYDATA && FindRemote(hwnd, &remote)) {
    LRESULT answer = 0;
    return SendCopyDataRemotely(remote, wParam, lParam, kCrossProgramSendTimeoutMs, &answer) ? answer : 0;
  }
  auto own = CurrentQueue();
  auto reply = std::make_shared<ReplyObject>();
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (w->queue != own) {
      if (!w->queue || !w->queue->alive) return 0;
      // No copy of the data is made: the sender stays here until the message is handled, so what
      // lParam points at remains valid.
      w->queue->sent.push_back(SentMessage{hwnd, message, wParam, lParam, reply});
      w->queue->Poke();
    } else {
      reply = nullptr;
    }
  }
  if (!reply) return CallProc(hwnd, message, wParam, lParam);
  // There is no time limit. The wait ends with the answer, or with the 0 that QueueHolder gives
  // when the receiving thread ends.
  for (;;) {
    {
      Guard lock(kernel::Lock());
      if (reply->done) return reply->result;
      kernel::Waiter waiter;
      waiter.objects = {reply.get(), own->inbox.get()};
      waiter.threadId = own->threadId;
      kernel::Block(lock, waiter);
      if (reply->done) return reply->result;
    }
    HandleSentMessages(*own);
  }
}

BOOL SendNotifyMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND target : TopLevelSnapshot()) SendNotifyMessage(target, message, wParam, lParam);
    return TRUE;
  }
  auto own = CurrentQueue();
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    if (w->queue != own) {
      if (!w->queue || !w->queue->alive) return FALSE;
      // Nobody waits for this answer.
      w->queue->sent.push_back(SentMessage{hwnd, message, wParam, lParam, std::make_shared<ReplyObject>()});
      w->queue->Poke();
      return TRUE;
    }
  }
  // For a window of the calling thread the message is handled before this returns.
  CallProc(hwnd, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  auto queue = CurrentQueue();
  Guard lock(kernel::Lock());
  // A flag and not a posted message, so what was posted before is still delivered first.
  queue->quit = true;
  queue->quitCode = exitCode;
  queue->Poke();
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto queue = CurrentQueue();
  // Being woken is only a hint: the change may not match the filters or may have been a timer set
  // for later, so Fetch decides anew.
  while (!Fetch(*queue, msg, hwnd, filterMin, filterMax, true)) {
    WaitForQueue(*queue, false, 0);
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  // Messages sent from other threads are handled even when the result is FALSE.
  return Fetch(*CurrentQueue(), msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*) {
  // Keys arrive with their characters already attached by the input simulation, so there is
  // nothing to translate.
  return FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  // A timer with its own procedure bypasses the window procedure, and so works for thread timers
  // without a window.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::shared_ptr<MessageQueue> queue = hwnd ? nullptr : CurrentQueue();
  Guard lock(kernel::Lock());
  if (hwnd) {
    WindowPtr w = FindLocked(hwnd);
    if (!w || !w->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    queue = w->queue;
  } else {
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(),
                                 [&](const TimerRec& t) { return !t.hwnd && t.id == id; });
    // A thread timer keeps the given id only when it replaces an existing one. Asking for id 7
    // when there is none returns 0x7001 the first time, so callers must use the returned id.
    if (id == 0 || existing == queue->timers.end()) id = ++g_nextThreadTimerId;
  }
  // At least 1 ms, so that a timer with elapse 0 is not due again at the very moment it was taken.
  const std::uint64_t due = kernel::NowMs() + std::max<UINT>(elapse, 1);
  auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                         [&](const TimerRec& t) { return t.hwnd == hwnd && t.id == id; });
  if (it != queue->timers.end()) {
    *it = TimerRec{hwnd, id, std::max<UINT>(elapse, 1), proc, due};
  } else {
    queue->timers.push_back(TimerRec{hwnd, id, std::max<UINT>(elapse, 1), proc, due});
  }
  // The owner may be asleep with a later limit; the poke makes it work out its wait again.
  queue->Poke();
  // 0 would mean failure, so a window timer with id 0 reports 1. The timer is still stored under
  // 0.
  return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<MessageQueue> queue = hwnd ? nullptr : CurrentQueue();
  Guard lock(kernel::Lock());
  if (hwnd) {
    WindowPtr w = FindLocked(hwnd);
    if (!w || !w->queue) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = w->queue;
  }
  auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                         [&](const TimerRec& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == queue->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Nothing has to be removed from the posted messages, because Fetch makes timer messages on
  // demand.
  queue->timers.erase(it);
  return TRUE;
}

// ---- update regions ----

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  Invalidate(*w, rect, erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Guard lock(kernel::Lock());
  WindowPtr w = FindLocked(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  w->update = rect ? w->update.Subtract(gdi::Region(*rect)) : gdi::Region();
  // With nothing left to paint, a pending erase has no purpose either.
  if (w->update.IsEmpty()) w->erase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  bool has = false, sendErase = false;
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    has = !w->update.IsEmpty();
    if (rect) *rect = w->update.Bounds();
    if (has && erase && w->erase) {
      // Cleared before the message is sent, so that the background is erased once per request.
      w->erase = false;
      sendErase = true;
    }
  }
  if (sendErase) SendMessage(hwnd, WM_ERASEBKGND, 0, 0);
  return has ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  bool paint = false;
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    paint = !w->update.IsEmpty() && IsVisibleLocked(*w);
  }
  // Goes straight to the window procedure, ahead of anything that is waiting in the queue.
  if (paint) SendMessage(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  bool erase = false;
  const PaintDcProvider* provider = nullptr;
  {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    paint->rcPaint = w->update.Bounds();
    erase = !w->update.IsEmpty() && w->erase;
    // Read and emptied in one hold of the lock. Whatever is invalidated while the window paints
    // starts a new region and brings another WM_PAINT.
    w->update = gdi::Region();
    w->erase = false;
    provider = g_paintDc;
  }
  // The context may draw the whole visible client area, not only the part that was invalid: a
  // window may be painted twice in one pass.
  paint->hdc = provider && provider->acquire ? provider->acquire(hwnd) : GetDC(hwnd);
  // fErase tells the painter that the background is still to be drawn, so it is TRUE when the
  // window answered 0 to the erase message.
  paint->fErase = erase ? (SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE)
                        : FALSE;
  return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  const PaintDcProvider* provider = nullptr;
  {
    Guard lock(kernel::Lock());
    // Looked up again here, so the provider must stay the same from BeginPaint to EndPaint;
    // otherwise a context would be released by a different route than it was acquired.
    provider = g_paintDc;
  }
  if (!paint || !paint->hdc) return TRUE;
  if (provider && provider->release) {
    provider->release(hwnd, paint->hdc);
  } else {
    ReleaseDC(hwnd, paint->hdc);
  }
  return TRUE;
}

// ---- window device contexts ----

namespace {

struct WindowDcRec {
  HWND hwnd;
  RECT bounds;  // screen coordinates of what it may draw
};
std::map<HDC, WindowDcRec> g_windowDcs;  // under the kernel lock

HDC MakeWindowDc(HWND hwnd, bool client) {
  const RECT screen = ScreenBounds();
  HBITMAP surface = screen::Surface();
  RECT area = screen;
  gdi::Region visible(screen);
  if (hwnd && hwnd != kDesktop) {
    Guard lock(kernel::Lock());
    WindowPtr w = FindLocked(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    area = ScreenRectOfLocked(*w, client);
    // A snapshot: windows that move while the context is held do not change what it may draw on.
    visible = VisibleRegionLocked(*w, client, screen);
  }
  HDC dc = CreateSurfaceDC(surface, area);
  if (!dc) return nullptr;
  SetSurfaceDCVisibleRegion(dc, visible);
  Guard lock(kernel::Lock());
  // The bounds are kept for ReleaseDC, which reports that part of the screen as changed.
  g_windowDcs[dc] = WindowDcRec{hwnd, visible.Bounds()};
  return dc;
}

}  // namespace

HDC GetDC(HWND hwnd) { return MakeWindowDc(hwnd, true); }

HDC GetWindowDC(HWND hwnd) { return MakeWindowDc(hwnd, false); }

int ReleaseDC(HWND, HDC dc) {
  RECT bounds{};
  {
    Guard lock(kernel::Lock());
    auto it = g_windowDcs.find(dc);
    // A context that did not come from here, or was released before, is left alone.
    if (it == g_windowDcs.end()) return 0;
    bounds = it->second.bounds;
    g_windowDcs.erase(it);
  }
  DeleteDC(dc);
  // Marked whether or not anything was drawn, and only after the context is gone.
  screen::MarkChanged(bounds);
  return 1;
}

void SetPaintDcProvider(const PaintDcProvider* provider) {
  Guard lock(kernel::Lock());
  // The pointer is kept as it is, so the provider must outlive its use. Null brings back GetDC and
  // ReleaseDC for painting.
  g_paintDc = provider;
}

// ---- loop helpers (MessageLoop.h) ----

bool NextTimerDue(std::uint64_t& due) {
  auto queue = CurrentQueue();
  Guard lock(kernel::Lock());
  return NextDueLocked(*queue, due);
}

bool RunUntilIdle(int* exitCode) {
  MSG msg;
  // A window that never validates its update area would keep the loop busy for ever; the cap
  // turns that into a return.
  for (int i = 0; i < 1000000; ++i) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return true;
    // Quit ends the loop with false, and the exit code comes back through the optional pointer.
    if (msg.message == WM_QUIT) {
      if (exitCode) *exitCode = static_cast<int>(msg.wParam);
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return true;
}

bool RunFor(DWORD milliseconds, int* exitCode) {
  auto queue = CurrentQueue();
  const std::uint64_t end = kernel::NowMs() + milliseconds;
  for (;;) {
    if (!RunUntilIdle(exitCode)) return false;
    const std::uint64_t now = kernel::NowMs();
    if (now >= end) return true;
    if (TestClock* clock = TestClock::Current()) {
      std::uint64_t due = 0;
      // Under a test clock time moves in jumps to the next timer: with now 1000, end 1500 and a
      // timer due at 1200 the clock advances by 200, the timer runs, and the rest follows. max
      // keeps an overdue timer from giving a negative step.
      const std::uint64_t target = (NextTimerDue(due) && due < end) ? std::max(due, now) : end;
      clock->Advance(target - now);
    } else {
      // On the real clock the thread sleeps until a poke, the next timer or the end, whichever is
      // first.
      WaitForQueue(*queue, true, end);
    }
  }
}

}  // namespace ce
