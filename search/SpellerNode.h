// The speller: one node per typed prefix over a set of sources (name index nodes or in-memory
// word tries). Typing a character asks every source to advance, directly and at the start of the
// next word, and makes (or reuses) the child node for that character; a character that no source
// takes gives a dead-end node, which counts the characters typed beyond the last match so that
// as many Back steps return to it.
//
// A request whose sources wait for a sub-block answers pending (state 1); the owner steps the
// node on its own thread until it is done (state 12), which asks the waiting sources again, and
// the listener given with the request is told then, on that thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/NavJob.h"
#include "search/SpellerSource.h"

class SpellerNode : public NavJob {
 public:
  explicit SpellerNode(SpellerNode* parent = nullptr);
  ~SpellerNode() override;

  NavJob* GetInterface() override { return this; }
  // Asks the sources that answered pending again; finishes the request when none waits any more.
  void Step() override;
  // Drops a pending request; state 1.
  void Restart() override;

  // Sources are not owned (ReleaseSources deletes those of a root).
  void AddSource(SpellerSource* source) { sources_.push_back(source); }
  const std::vector<SpellerSource*>& GetSources() const { return sources_; }
  void ReleaseSources();

  // The distinct characters that can follow, in the order of the sources and their records, into
  // chars (when given) and GetNextChars. 0 done, 1 pending.
  virtual int Start(std::vector<std::uint8_t>* chars, NavJobCallback* listener = nullptr, std::uintptr_t tag = 0);
  // The child for ch, cached; 0 done (*child set), 1 pending (*child set when done).
  virtual int Advance(std::uint8_t ch, SpellerNode** child, NavJobCallback* listener = nullptr, std::uintptr_t tag = 0);
  // The names below this node; 0xFFFF when too many to count.
  virtual std::uint32_t CountMatches();
  // With exactly one source: the characters that must follow this node's text.
  void ListForcedChars(std::vector<std::uint8_t>& chars) const;
  // The node one character back (pop: a dead end gives back one of its extra characters).
  virtual SpellerNode* Back(bool pop);
  virtual bool IsDeadEnd() const { return false; }
  // Whether a level may start a new word at this root after a complete word (searches that
  // skip leading words of their own).
  virtual bool AllowsWordRestart() const { return false; }
  // The names that end at this node, one per (source tree, key): two files whose records share
  // numbers keep both.
  void CollectHits(std::vector<SpellerHit>& hits) const;

  SpellerNode* GetParent() const { return parent_; }
  const std::vector<std::uint8_t>& GetNextChars() const { return nextChars_; }

 protected:
  // The node class of the children (root classes make their own).
  virtual std::unique_ptr<SpellerNode> CreateChildNode();

 private:
  enum Mode : int { kNone, kStarting, kAdvancing };
  struct Slot {
    bool pending = false;
    SpellerSource* out = nullptr;
    std::vector<std::uint8_t> chars;
  };

  // Asks every slot still pending; true when none waits.
  bool AskPending();
  void Finish();
  void CollectNextChars();
  void CreateChild();

  SpellerNode* parent_;
  std::vector<SpellerSource*> sources_;
  std::map<std::uint8_t, std::unique_ptr<SpellerNode>> children_;
  std::vector<std::uint8_t> nextChars_;
  // The request in work.
  Mode mode_ = kNone;
  std::uint8_t ch_ = 0;
  std::vector<std::uint8_t>* chars_ = nullptr;
  SpellerNode** child_ = nullptr;
  NavJobCallback* listener_ = nullptr;
  std::uintptr_t tag_ = 0;
  std::vector<Slot> slots_;  // Start: one per source; Advance: direct ones, then word ones
};

// What a character that matches nothing leads to.
class DeadEndNode : public SpellerNode {
 public:
  explicit DeadEndNode(SpellerNode* parent) : SpellerNode(parent) {}
  int Start(std::vector<std::uint8_t>* chars, NavJobCallback* listener = nullptr, std::uintptr_t tag = 0) override;
  int Advance(std::uint8_t ch, SpellerNode** child, NavJobCallback* listener = nullptr, std::uintptr_t tag = 0) override;
  std::uint32_t CountMatches() override { return 0; }
  SpellerNode* Back(bool pop) override;
  bool IsDeadEnd() const override { return true; }
  int GetExtraCount() const { return extra_; }

 private:
  int extra_ = 0;
};
