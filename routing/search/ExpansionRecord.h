// The record through which the link expander answers the route search, one for every link the
// search works on: the main cursor (the link being expanded), the seeds, and the successor slots
// (the links that meet the expanded link's start node). The search calls them cursors.
#pragma once

#include <cstdint>
#include <iosfwd>

// States of the search's step machine (main cursor and seeds) and of its successor slots.
namespace expansion_state {
constexpr std::int32_t kLoadBlock = 0;       // cursor: look up the link's block; slot: to be evaluated
constexpr std::int32_t kCheckBlock = 1;      // acquire the link's block
constexpr std::int32_t kWaitLinkBlock = 2;   // cursor: the link's block is loading; slot: the successor's block is
constexpr std::int32_t kBlockReady = 3;      // cursor: link's block at hand; slot: evaluated, value = cost
constexpr std::int32_t kFindNode = 4;        // find the node where travel on the link begins
constexpr std::int32_t kWaitNodeBlock = 5;   // the node's block is loading
constexpr std::int32_t kReadNode = 6;        // read the node's links into the slots
constexpr std::int32_t kSuccessors = 7;      // evaluate and relax the slots
constexpr std::int32_t kUnusable = 8;        // slot: forbidden, restricted or not registered
constexpr std::int32_t kRelaxed = 9;         // slot: done
constexpr std::int32_t kNextLink = 10;       // cursor: release the blocks and choose the next link
constexpr std::int32_t kStart = 11;          // cursor: seed the search
constexpr std::int32_t kNone = 12;           // no next / previous state
}  // namespace expansion_state

struct ExpansionRecord {
  enum Kind : std::int32_t { kSlot = 0, kMainCursor = 1, kSeed = 2 };

  std::uint32_t link = 0;
  std::int32_t kind = kSlot;
  std::int32_t state = expansion_state::kLoadBlock;
  std::int32_t nextState = expansion_state::kNone;      // the state after a wait
  std::int32_t previousState = expansion_state::kNone;
  std::int32_t requestId = 0;                           // of the pending block load
  std::int32_t value = 0;                               // slot: transition cost; seed: percentage

  // Every change keeps the old state.
  void SetState(std::int32_t s, std::int32_t next = expansion_state::kNone) {
    previousState = state;
    state = s;
    nextState = next;
  }
  // Link 0, state s, no next or previous state, no request, value 0.
  void Clear(std::int32_t s) {
    link = 0;
    state = s;
    nextState = expansion_state::kNone;
    previousState = expansion_state::kNone;
    requestId = 0;
    value = 0;
  }

  friend bool operator==(const ExpansionRecord&, const ExpansionRecord&) = default;
};

using SearchCursor = ExpansionRecord;

std::ostream& operator<<(std::ostream& os, const ExpansionRecord& r);
