/*
 * Builds a graph of lock order while the program runs and searches it for cycles on request. A
 * wrapper reports to Acquiring before it takes its inner lock and to Released after giving it
 * back; a list kept per thread tells which locks are held at that moment. Acquiring turns that
 * list into edges, with the threads and stacks that took them, under the checker's mutex. Cycles
 * then groups the locks into components, finds the shortest way back for an edge and keeps the
 * cycles that separate threads could close. The checker must outlive its wrappers.
 */
#include "support/LockOrderChecker.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <queue>
#include <thread>

namespace {

// Where a lock was made: the caller's address as an offset into its binary, for addr2line.
std::string Site(void* address) {
  // Subtracting the load base gives an offset that stays the same wherever the binary is loaded:
  // address 0x401234 in a binary loaded at 0x400000 reads +0x1234. Without a known binary the
  // plain address is printed.
  Dl_info info{};
  char text[64];
  if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr) {
    std::snprintf(text, sizeof text, " (made at +0x%lx)",
                  static_cast<unsigned long>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
  } else {
    std::snprintf(text, sizeof text, " (made at %p)", address);
  }
  return text;
}

// The call stack of the current thread as offsets into its binaries, innermost first, for
// addr2line (the checker's own frames included).
__attribute__((noinline)) std::string Stack() {
  void* frames[16];
  const int count = backtrace(frames, 16);
  std::string text;
  // Frame 0 is this function itself, which noinline keeps a frame of its own, so at most 15 of the
  // 16 frames are listed.
  for (int i = 1; i < count; ++i) {
    Dl_info info{};
    char frame[40];
    if (dladdr(frames[i], &info) != 0 && info.dli_fbase != nullptr) {
      std::snprintf(frame, sizeof frame, " +0x%lx",
                    static_cast<unsigned long>(static_cast<char*>(frames[i]) - static_cast<char*>(info.dli_fbase)));
    } else {
      std::snprintf(frame, sizeof frame, " %p", frames[i]);
    }
    text += frame;
  }
  return text;
}

// The locks of one checker that this thread holds, innermost last (a lock held twice is listed
// twice).
struct Held {
  const LockOrderChecker* checker;
  int node;
};
// Being per thread, the list needs no mutex. It is shared by all checkers, which is why an entry
// carries its checker.
thread_local std::vector<Held> tHeld;

// Registers a node of its own when made. The node stays in the graph after the lock is destroyed,
// so cycles can still be listed once the engine is gone.
class OrderedLock : public Lockable {
 public:
  OrderedLock(LockOrderChecker* checker, Lockable* inner, const std::string& name, bool owned)
      : checker_(checker), inner_(inner), owned_(owned), node_(checker->Register(name)) {}
  ~OrderedLock() override {
    if (owned_) delete inner_;
  }
  int Lock() override {
    // Reported before the inner call, which may block: the edge is on record even if this thread
    // then waits forever.
    checker_->Acquiring(node_);
    return inner_->Lock();
  }
  int Unlock() override {
    const int result = inner_->Unlock();
    checker_->Released(node_);
    return result;
  }
  const LockOrderChecker* Checker() const { return checker_; }
  int Node() const { return node_; }

 private:
  LockOrderChecker* checker_;
  Lockable* inner_;
  bool owned_;
  int node_;
};

class OrderedRwLock : public RwLock {
 public:
  OrderedRwLock(LockOrderChecker* checker, RwLock* inner, const std::string& name, bool owned)
      : checker_(checker), inner_(inner), owned_(owned), node_(checker->Register(name)) {}
  ~OrderedRwLock() override {
    if (owned_) delete inner_;
  }
  int LockShared() override {
    // Shared and exclusive use report the same node, so a read lock takes part in the order just
    // as a write lock does.
    checker_->Acquiring(node_);
    return inner_->LockShared();
  }
  int LockExclusive() override {
    checker_->Acquiring(node_);
    return inner_->LockExclusive();
  }
  int UnlockShared() override {
    const int result = inner_->UnlockShared();
    checker_->Released(node_);
    return result;
  }
  int UnlockExclusive() override {
    const int result = inner_->UnlockExclusive();
    checker_->Released(node_);
    return result;
  }

 private:
  LockOrderChecker* checker_;
  RwLock* inner_;
  bool owned_;
  int node_;
};

}  // namespace

class LockOrderChecker::Factory_ : public LockFactory {
 public:
  Factory_(LockOrderChecker* checker, LockFactory* inner) : checker_(checker), inner_(inner) {}
  Lockable* CreateLock() override {
    Lockable* inner = inner_->CreateLock();
    if (inner == nullptr) return nullptr;
    // One counter numbers both kinds, so a run may give "lock 1", "rw lock 2", "lock 3". The
    // return address is that of the code calling the factory, which tells locks apart by where
    // they were made.
    return new OrderedLock(checker_, inner, "lock " + std::to_string(++made_) + Site(__builtin_return_address(0)),
                           true);
  }
  RwLock* CreateRwLock() override {
    RwLock* inner = inner_->CreateRwLock();
    if (inner == nullptr) return nullptr;
    return new OrderedRwLock(checker_, inner,
                             "rw lock " + std::to_string(++made_) + Site(__builtin_return_address(0)), true);
  }

 private:
  LockOrderChecker* checker_;
  LockFactory* inner_;
  std::atomic<int> made_{0};
};

Lockable* LockOrderChecker::Wrap(Lockable* inner, const std::string& name, bool owned) {
  return new OrderedLock(this, inner, name, owned);
}

RwLock* LockOrderChecker::WrapRw(RwLock* inner, const std::string& name, bool owned) {
  return new OrderedRwLock(this, inner, name, owned);
}

LockFactory* LockOrderChecker::Factory(LockFactory* inner) {
  std::lock_guard<std::mutex> hold(mutex_);
  factories_.push_back(std::make_unique<Factory_>(this, inner));
  // The checker owns the factory; the pointer stays good when the list grows, since only the
  // unique_ptr moves.
  return factories_.back().get();
}

bool LockOrderChecker::Name(const Lockable* lock, const std::string& name) {
  // A null pointer or a lock of another type fails the cast. A lock named "routes" then reads
  // "routes [lock 3 (made at +0x1234)]", so its number and origin are kept.
  const auto* ordered = dynamic_cast<const OrderedLock*>(lock);
  if (ordered == nullptr || ordered->Checker() != this) return false;
  std::lock_guard<std::mutex> hold(mutex_);
  std::string& text = names_[static_cast<std::size_t>(ordered->Node())];
  text = name + " [" + text + "]";
  return true;
}

int LockOrderChecker::Register(const std::string& name) {
  std::lock_guard<std::mutex> hold(mutex_);
  names_.push_back(name);
  // The node is the index of its name, so names must not be removed or reordered.
  return static_cast<int>(names_.size()) - 1;
}

__attribute__((noinline)) void LockOrderChecker::Acquiring(int node) {
  bool reentry = false;
  std::vector<int> outer;
  for (const Held& h : tHeld) {
    if (h.checker != this) continue;
    if (h.node == node) reentry = true;
    outer.push_back(h.node);
  }
  // A re-entered lock is listed again as well, because each unlock takes one entry away; the early
  // return below only keeps it out of the graph.
  tHeld.push_back({this, node});
  if (reentry || outer.empty()) return;
  std::lock_guard<std::mutex> hold(mutex_);
  // Counts the acquisition once, however many locks are held: taking 5 while holding 0 and 2 adds
  // one here but two edges, 0 to 5 and 2 to 5.
  ++nested_;
  const std::thread::id self = std::this_thread::get_id();
  for (int from : outer) {
    if (edges_[from].insert(node).second) firstSeen_[{from, node}] = Stack();
    std::set<std::thread::id>& threads = edgeThreads_[{from, node}];
    // The first thread's stack was stored with the edge, so only further threads add theirs. The
    // limit bounds both the set and the text.
    if (threads.size() < kMaxThreadsPerEdge && threads.insert(self).second && threads.size() > 1) {
      firstSeen_[{from, node}] += "\n       and by another thread at" + Stack();
    }
  }
}

void LockOrderChecker::Released(int node) {
  // Searches from the innermost entry and removes just one: with 4, 7, 4 held, releasing 4 leaves
  // 4, 7. Locks may be released in an order other than the reverse of taking.
  for (auto it = tHeld.rbegin(); it != tHeld.rend(); ++it) {
    if (it->checker == this && it->node == node) {
      tHeld.erase(std::next(it).base());
      return;
    }
  }
}

int LockOrderChecker::EdgeCount() const {
  std::lock_guard<std::mutex> hold(mutex_);
  int count = 0;
  for (const auto& [from, to] : edges_) count += static_cast<int>(to.size());
  return count;
}

std::uint64_t LockOrderChecker::NestedAcquisitions() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return nested_;
}

namespace {

// Whether every edge can get a thread of its own from its takers (a small matching by search).
bool Assign(const std::vector<const std::set<std::thread::id>*>& takers, std::size_t at,
            std::set<std::thread::id>& used) {
  // Every edge has its thread, so the choice made on the way down stands.
  if (at == takers.size()) return true;
  if (takers[at] == nullptr) return false;
  for (const std::thread::id& t : *takers[at]) {
    if (used.count(t) != 0) continue;
    used.insert(t);
    if (Assign(takers, at + 1, used)) return true;
    // Undoes a choice that left a later edge without a thread. With takers {A, B} and {A}, A is
    // tried first for the first edge, fails at the second, and B then succeeds.
    used.erase(t);
  }
  return false;
}

}  // namespace

bool LockOrderChecker::DistinctThreads(const std::vector<const std::set<std::thread::id>*>& takers) {
  std::set<std::thread::id> used;
  return Assign(takers, 0, used);
}

std::vector<std::string> LockOrderChecker::Cycles() const {
  std::lock_guard<std::mutex> hold(mutex_);
  const int n = static_cast<int>(names_.size());
  // Strongly connected components (Tarjan); every component of two or more locks holds a cycle.
  std::vector<int> index(n, -1), low(n, 0), component(n, -1);
  std::vector<bool> onStack(n, false);
  std::vector<int> stack;
  int counter = 0;
  int components = 0;
  // Stands in for a lock without outgoing edges; next returns a reference, so the empty set has to
  // live as long as the search.
  const std::set<int> none;
  auto next = [&](int v) -> const std::set<int>& {
    auto it = edges_.find(v);
    return it != edges_.end() ? it->second : none;
  };
  std::function<void(int)> connect = [&](int v) {
    index[v] = low[v] = counter++;
    stack.push_back(v);
    onStack[v] = true;
    for (int w : next(v)) {
      if (index[w] < 0) {
        connect(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack[w]) {
        low[v] = std::min(low[v], index[w]);
      }
    }
    // Nothing below v on the stack was reached from it, so v and the locks above it form one
    // component.
    if (low[v] == index[v]) {
      int w = -1;
      do {
        w = stack.back();
        stack.pop_back();
        onStack[w] = false;
        component[w] = components;
      } while (w != v);
      ++components;
    }
  };
  for (int v = 0; v < n; ++v) {
    if (index[v] < 0) connect(v);
  }

  // Every edge inside a component closes a cycle with the shortest way back; each distinct cycle
  // (by its set of locks) is listed once.
  std::vector<std::string> cycles;
  std::set<std::set<int>> seenCycles;
  constexpr std::size_t kMaxCycles = 20;
  for (int u = 0; u < n && cycles.size() < kMaxCycles; ++u) {
    for (int w : next(u)) {
      // An edge between two components lies on no cycle, as there is no way back.
      if (component[w] != component[u] || w == u) continue;
      // The shortest way from w back to u inside the component.
      std::vector<int> parent(n, -1);
      std::queue<int> queue;
      queue.push(w);
      // The parent doubles as the visited mark, so the start points to itself.
      parent[w] = w;
      while (!queue.empty() && parent[u] < 0) {
        const int x = queue.front();
        queue.pop();
        for (int y : next(x)) {
          if (component[y] != component[u] || parent[y] >= 0) continue;
          parent[y] = x;
          queue.push(y);
        }
      }
      if (parent[u] < 0) continue;
      std::vector<int> path;
      // Following parents runs backwards from u. For the edge 2 to 5 with the way back 5, 7, 2
      // this collects 2, 7, 5, which the next steps turn into 2, 5, 7.
      for (int x = u; x != w; x = parent[x]) path.push_back(x);
      path.push_back(w);
      std::reverse(path.begin(), path.end());  // w ... u
      path.insert(path.begin(), u);            // u w ... u
      path.pop_back();                         // u w ...
      const std::set<int> members(path.begin(), path.end());
      // The same ring is met again from its other edges, with the same set of locks. The set is
      // entered before the thread test, so a ring dropped there is not tried again.
      if (!seenCycles.insert(members).second) continue;
      // The cycle can close only when each of its edges is held by a thread of its own at the
      // same time: some choice of distinct threads, one per edge, must exist.
      std::vector<const std::set<std::thread::id>*> takers;
      for (std::size_t i = 0; i < path.size(); ++i) {
        // The remainder closes the ring: for 2, 5, 7 the edges are 2 to 5, 5 to 7 and 7 to 2.
        auto it = edgeThreads_.find({path[i], path[(i + 1) % path.size()]});
        takers.push_back(it != edgeThreads_.end() ? &it->second : nullptr);
      }
      if (!DistinctThreads(takers)) continue;
      std::string text;
      for (int x : path) text += names_[static_cast<std::size_t>(x)] + " -> ";
      text += names_[static_cast<std::size_t>(u)];
      for (std::size_t i = 0; i < path.size(); ++i) {
        auto seen = firstSeen_.find({path[i], path[(i + 1) % path.size()]});
        if (seen != firstSeen_.end()) text += "\n    " + std::to_string(i + 1) + ". first taken at" + seen->second;
      }
      cycles.push_back(text);
      // Leaves only the inner loop; the outer loop's own condition ends the search.
      if (cycles.size() >= kMaxCycles) break;
    }
  }
  return cycles;
}
