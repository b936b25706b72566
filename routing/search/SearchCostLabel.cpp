/*
 * Writes a link's cost and next slot into its block's label array, first rebasing the block's
 * reached labels when the cost falls below the base.
 */
#include "routing/search/SearchCostLabel.h"

void SetSearchLabel(std::uint32_t* labels, std::int32_t& base, unsigned index, std::uint32_t cost, int nextSlot) {
  const std::uint32_t oldBase = static_cast<std::uint32_t>(base);
  if (cost < oldBase) {
    // The eighth of slack leaves room for somewhat cheaper costs without another rebase: with base
    // 1000, cost 800 gives base 700, and a label of value 50 becomes 350, still 1050.
    const std::uint32_t newBase = cost - cost / 8;
    if (base != -1 && newBase != oldBase) {
      const std::uint32_t shift = oldBase - newBase;
      for (unsigned i = 0; i < search_label::kLabelsPerBlock; ++i) {
        const std::uint32_t label = labels[i];
        if (!SearchCostLabel::IsReached(label)) continue;
        // Summed in 64 bits so that an overflow clamps to the largest value and does not wrap to a
        // cheap one.
        const std::uint64_t value = static_cast<std::uint64_t>(SearchCostLabel::DecodeValue(label)) + shift;
        const std::uint32_t bits = SearchCostLabel::EncodeValue(value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value));
        labels[i] = (label & ~search_label::kValueMask) | bits;
      }
    }
    base = static_cast<std::int32_t>(newBase);
  }
  const std::uint32_t bits = SearchCostLabel::EncodeValue(cost - static_cast<std::uint32_t>(base));
  const std::uint32_t kept = labels[index] & (search_label::kTag | search_label::kReached | search_label::kQueued);
  labels[index] = kept | bits | (static_cast<std::uint32_t>(nextSlot & 0xF) << search_label::kSlotShift);
}
