// Watches the order in which threads take the engine's locks. Every lock handed out by the
// checker's factory (and every host lock wrapped with Wrap) records, when a thread takes it, an
// edge from each other lock that thread holds at that moment. Two locks taken in both orders, or
// any longer cycle of edges, can deadlock even when the run at hand did not: Cycles lists them.
// Re-entering a lock the thread holds already is no edge (the engine's locks are recursive).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/LockFactory.h"

class LockOrderChecker {
 public:
  LockOrderChecker() = default;
  LockOrderChecker(const LockOrderChecker&) = delete;
  LockOrderChecker& operator=(const LockOrderChecker&) = delete;

  // A lock that records its order; the inner lock is owned when owned is true.
  Lockable* Wrap(Lockable* inner, const std::string& name, bool owned);
  RwLock* WrapRw(RwLock* inner, const std::string& name, bool owned);

  // Gives a lock made by this checker a name of its own (kept after its number), so that a test
  // can pick out the cycles a lock takes part in. False for a lock this checker did not make.
  bool Name(const Lockable* lock, const std::string& name);

  // A factory whose locks are wrapped (each named "lock N" / "rw lock N" in the order made).
  LockFactory* Factory(LockFactory* inner);

  // Every cycle of the order graph, each as "a -> b -> ... -> a" with the stack (offsets into the
  // binary, for addr2line) at which each of its edges was first taken; empty when the order is
  // sound.
  // Only cycles that can close are listed: each of their edges was taken by a thread of its own
  // (one thread cannot wait for itself; it takes the locks of a cycle one after another).
  std::vector<std::string> Cycles() const;
  // Edges recorded so far, and distinct locks that took part in one.
  int EdgeCount() const;
  // Acquisitions of a lock while another was held, over all threads.
  std::uint64_t NestedAcquisitions() const;

  // Used by the wrapped locks.
  int Register(const std::string& name);
  void Acquiring(int node);
  void Released(int node);

 private:
  class Factory_;

  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::map<int, std::set<int>> edges_;
  static constexpr std::size_t kMaxThreadsPerEdge = 8;
  static bool DistinctThreads(const std::vector<const std::set<std::thread::id>*>& takers);
  // The threads (up to kMaxThreadsPerEdge) that took each edge.
  std::map<std::pair<int, int>, std::set<std::thread::id>> edgeThreads_;
  // Where each edge was first recorded (the acquiring thread's stack).
  std::map<std::pair<int, int>, std::string> firstSeen_;
  std::uint64_t nested_ = 0;
  std::vector<std::unique_ptr<LockFactory>> factories_;
};
