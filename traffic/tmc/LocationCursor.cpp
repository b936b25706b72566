/*
 * Orders the location records added to a cursor into a chain per direction and copies their links
 * into flat lists. Blocks must still be held when AssembleChains runs, because typing, joining and
 * flattening read the records' location views. The link queries afterwards read only the copied
 * lists, so they no longer depend on the blocks. Chains hold slot indexes, not pointers, which
 * keeps them meaningful when CopyFrom copies them along with the slots.
 */
#include "traffic/tmc/LocationCursor.h"

#include <iterator>

#include "engine/map/BlockCache.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/tmc/LocationRecordRef.h"

namespace {

constexpr std::uint32_t kSpecialClass = 7;
// Absent from kTypeOrder, so a slot of this type never enters a chain and Flatten can use a
// chained slot's record without a null check.
constexpr int kNoChain = 4;
// The order in which the chain takes the record types.
constexpr int kTypeOrder[4] = {0, 2, 1, 3};

}  // namespace

void LocationCursor::Reset() {
  code_ = 0;
  primary_[0] = primary_[1] = 0;
  slots_.clear();
  for (int i = 0; i < 2; ++i) {
    links_[i].clear();
    chains_[i].clear();
  }
}

void LocationCursor::AddRecord(LocationRecordRef* record) {
  if (record == nullptr) return;
  Slot slot;
  slot.record = record;
  slots_.push_back(slot);
}

void LocationCursor::ReleaseBlocks(BlockCache* cache) {
  for (Slot& slot : slots_) {
    LocationRecordRef* record = slot.record;
    // A shared block is given back through the record that owns it; releasing it here too would
    // give it back twice.
    if (record == nullptr || !record->HoldsBlock() || record->shared != 0) continue;
    cache->Release(record->key);
    record->location.Clear();
  }
}

void LocationCursor::CopyFrom(const LocationCursor& other) {
  if (&other == this) return;
  primary_[0] = other.primary_[0];
  primary_[1] = other.primary_[1];
  code_ = other.code_;
  slots_ = other.slots_;
  for (int i = 0; i < 2; ++i) {
    chains_[i] = other.chains_[i];
    links_[i] = other.links_[i];
  }
}

bool LocationCursor::Boundaries(std::size_t slot, int d, std::uint32_t& first, std::uint32_t& last) const {
  const LocationRecordRef* record = slots_[slot].record;
  if (record == nullptr || !record->HoldsBlock()) return false;
  const TmcLocationView& view = record->location;
  const std::uint32_t p = view.PrimaryCount(d);
  // The test for p comes first because p - 1 would wrap around at 0.
  return p > 0 && view.LinkId(d, 0, first) && view.LinkId(d, p - 1, last);
}

int LocationCursor::TypeOf(std::size_t slot, int d) const {
  const LocationRecordRef* record = slots_[slot].record;
  if (record == nullptr || !record->HoldsBlock() || record->location.Body() == nullptr) return kNoChain;
  const TmcLocationView& view = record->location;
  const std::uint32_t p = view.PrimaryCount(d);
  std::uint16_t firstEntry = 0;
  std::uint16_t lastEntry = 0;
  if (p == 0 || !view.LinkEntry(d, 0, firstEntry) || !view.LinkEntry(d, p - 1, lastEntry)) return kNoChain;
  // The class is the three bits of the block id from kClassShift up. With a single own link both
  // entries are the same one, so the type can only be 2 or 3.
  const bool firstSpecial = (view.BlockIdOf(firstEntry) >> TmcLocationView::kClassShift & 7u) == kSpecialClass;
  const bool lastSpecial = (view.BlockIdOf(lastEntry) >> TmcLocationView::kClassShift & 7u) == kSpecialClass;
  if (firstSpecial && lastSpecial) return 2;
  if (lastSpecial) return 1;
  if (firstSpecial) return 0;
  return 3;
}

// Puts slots that share a boundary link with the slot at "at" directly beside it. Flatten emits
// entries backwards, so a candidate ending where this slot begins goes after it. With own links
// 10, 11, 12 in A and 12, 13 in B, attaching A puts B before it, and the list reads 13, 12, 12,
// 11, 10.
void LocationCursor::Attach(std::list<std::size_t>& chain, std::list<std::size_t>::iterator at, int type, int d) {
  const int i = Index(d);
  const std::size_t slot = *at;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  Boundaries(slot, d, first, last);
  bool before = false;
  bool after = false;
  // Each round places one candidate of the same type that continues the slot, until the slot's
  // type has what it needs or no candidate is left.
  for (;;) {
    // Type 3 has no stopping condition here; it goes on until a round inserts nothing. Each
    // insertion marks a slot as placed, so the rounds are bounded by the slot count.
    if ((type == 0 && before) || (type == 1 && after) || (type == 2 && before && after)) break;
    bool inserted = false;
    for (std::size_t c = 0; c < slots_.size() && !inserted; ++c) {
      if (c == slot || slots_[c].placed[i] != 0 || TypeOf(c, d) != type) continue;
      std::uint32_t candidateFirst = 0;
      std::uint32_t candidateLast = 0;
      if (!Boundaries(c, d, candidateFirst, candidateLast)) continue;
      if (candidateLast == first) {
        // Inserting into a std::list leaves "at" valid, which the following rounds rely on.
        chain.insert(std::next(at), c);
        after = inserted = true;
      } else if (candidateFirst == last) {
        chain.insert(at, c);
        before = inserted = true;
      }
      if (inserted) slots_[c].placed[i] = 1;
    }
    if (!inserted) break;
  }
  slots_[slot].attached[i] = 1;
}

bool LocationCursor::AssembleChains() {
  if (slots_.empty()) return false;
  for (const int d : {1, 0}) {
    const int i = Index(d);
    std::list<std::size_t>& chain = chains_[i];
    chain.clear();
    for (Slot& slot : slots_) slot.placed[i] = slot.attached[i] = 0;
    for (const int type : kTypeOrder) {
      for (std::size_t s = 0; s < slots_.size(); ++s) {
        if (slots_[s].placed[i] != 0 || TypeOf(s, d) != type) continue;
        slots_[s].placed[i] = 1;
        chain.push_back(s);
        Attach(chain, std::prev(chain.end()), type, d);
        // The slots placed beside it are attached in turn, from the chain's head on.
        for (auto it = chain.begin(); it != chain.end();) {
          // Attaching may insert slots ahead of the iterator, hence the restart from the head. It
          // ends because Attach marks its slot and no slot is attached twice in one direction.
          if (slots_[*it].attached[i] == 0) {
            Attach(chain, it, TypeOf(*it, d), d);
            it = chain.begin();
          } else {
            ++it;
          }
        }
      }
    }
    Flatten(d);
  }
  return true;
}

void LocationCursor::Flatten(int d) {
  const int i = Index(d);
  std::vector<CursorLink>& links = links_[i];
  links.clear();
  auto add = [&](const TmcLocationView& view, std::uint32_t index) {
    std::uint16_t entry = 0;
    if (view.LinkEntry(d, index, entry)) {
      links.push_back({static_cast<std::uint8_t>(TmcLocationView::IsPointLink(entry) ? 1 : 0), view.LinkIdOf(entry)});
    }
  };
  // First every record's own links, then every record's others; each in reverse entry order.
  for (const std::size_t s : chains_[i]) {
    const TmcLocationView& view = slots_[s].record->location;
    for (std::uint32_t k = view.PrimaryCount(d); k-- > 0;) add(view, k);
  }
  // Taken from the list rather than summed from the records' counts, since entries that cannot be
  // read are skipped.
  primary_[i] = static_cast<std::int32_t>(links.size());
  for (const std::size_t s : chains_[i]) {
    const TmcLocationView& view = slots_[s].record->location;
    // Counts down from the last entry to the first one past the own links: with 5 links, 3 of them
    // own, it adds entries 4 and 3.
    for (std::uint32_t k = view.LinkCount(d); k-- > view.PrimaryCount(d);) add(view, k);
  }
}

std::vector<std::size_t> LocationCursor::ChainOrder(int d) const {
  return {chains_[Index(d)].begin(), chains_[Index(d)].end()};
}

bool LocationCursor::LinkAt(int d, std::uint32_t index, std::uint32_t& link) const {
  const std::vector<CursorLink>& links = links_[Index(d)];
  // Only the low 8 bits count, so index 256 reads entry 0 again.
  const std::uint32_t at = index & 0xFF;
  if (at >= links.size()) return false;
  link = links[at].linkId;
  return true;
}

bool LocationCursor::FirstLink(int d, std::uint32_t& link) const { return LinkAt(d, 0, link); }

bool LocationCursor::LastPrimaryLink(int d, std::uint32_t& link) const {
  const std::int32_t primary = primary_[Index(d)];
  return LinkAt(d, primary > 0 ? static_cast<std::uint32_t>(primary - 1) : 0, link);
}

bool LocationCursor::FirstUnflaggedLink(int d, std::uint32_t& link) const {
  const std::vector<CursorLink>& links = links_[Index(d)];
  if (links.empty()) return false;
  // The search runs over the whole list, so the result may come from beyond the own links.
  for (const CursorLink& l : links) {
    if (l.flag == 0) {
      link = l.linkId;
      return true;
    }
  }
  link = links.back().linkId;
  return true;
}

bool LocationCursor::AddLinks(int d, TrafficMessageDetail& detail, bool flaggedOnly) const {
  for (const CursorLink& l : links_[Index(d)]) {
    if (flaggedOnly && l.flag == 0) continue;
    detail.links.Add(l.linkId);
    // The low 8 bits of a link id are dropped to reach its block id. Links of the same block write
    // the same entry again, so the block is listed once.
    const auto block = static_cast<std::int32_t>((l.linkId >> 8) & TmcLocationView::kBlockIdMask);
    detail.blocks[block] = block;
  }
  // Links the detail already had count too, so true does not prove that this call added one.
  return detail.links.GetSize() > 0;
}

bool LocationCursor::AddAllLinks(int d, TrafficMessageDetail& detail) const { return AddLinks(d, detail, false); }

bool LocationCursor::AddFlaggedLinks(int d, TrafficMessageDetail& detail) const { return AddLinks(d, detail, true); }
