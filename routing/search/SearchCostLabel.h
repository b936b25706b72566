// The search label of one directed link: 32 bits in its routing block's label array, the cost
// from the end of the link to the targets relative to the block's base cost.
//   bits 0-22  mantissa m
//   bits 23-24 exponent e: the value was shifted right by 3e bits to fit the mantissa
//   bit 25     tag (set by the link cost rules for links left without speed information)
//   bit 26     reached: the link has a label
//   bit 27     queued: the link waits in the search's open structure
//   bits 28-31 next slot: the place, among the links of the node where travel on this link
//              ends, of the link that follows it towards the targets (0 to 15)
// A set label decodes to base + m (e = 0) or base + (m << 3e) + (2^3e - 1): a coarse label
// stands for the largest cost it can hold, so comparisons against it never undercut. Costs and
// their comparisons are unsigned; the base is -1 while the block holds no label.
#pragma once

#include <cstdint>

namespace search_label {
constexpr std::uint32_t kMantissaMask = 0x7FFFFF;
constexpr int kExponentShift = 23;
constexpr std::uint32_t kValueMask = 0x1FFFFFF;  // mantissa and exponent
constexpr std::uint32_t kTag = 1u << 25;
constexpr std::uint32_t kReached = 1u << 26;
constexpr std::uint32_t kQueued = 1u << 27;
constexpr int kSlotShift = 28;
constexpr std::uint32_t kSlotMask = 0xF0000000u;
// A label that nothing has reached: largest mantissa and exponent, no flags.
constexpr std::uint32_t kFresh = 0x1FFFFFF;
// What an unreached label decodes to.
constexpr std::uint32_t kNoCost = 0xFFFFFFFF;
// Labels per routing block: 256 links in each direction.
constexpr unsigned kLabelsPerBlock = 512;
// Values above the base up to this one are held exactly.
constexpr std::uint32_t kExactLimit = kMantissaMask;
}  // namespace search_label

// Decode and DecodeValue run for every link the search looks at: they are defined here, where the
// search's loop can inline them.
struct SearchCostLabel {
  // The cost a label stands for; kNoCost without the reached bit.
  static std::uint32_t Decode(std::uint32_t label, std::int32_t base) {
    if (!IsReached(label)) return search_label::kNoCost;
    // The sum cannot pass the largest cost: a value near the top of the range rounded up would
    // wrap around to a small cost and make an expensive link look cheap.
    const std::uint64_t cost = static_cast<std::uint64_t>(static_cast<std::uint32_t>(base)) + DecodeValue(label);
    return cost >= search_label::kNoCost ? search_label::kNoCost - 1 : static_cast<std::uint32_t>(cost);
  }
  // Mantissa and exponent (bits 0-24) of a value above the base, rounded down.
  static std::uint32_t EncodeValue(std::uint32_t value) {
    std::uint32_t e = 0;
    while (value > search_label::kMantissaMask && e < 3) {
      value >>= 3;
      ++e;
    }
    // A 32-bit value shifted by 9 always fits the mantissa; the mask only guards the exponent.
    return (value & search_label::kMantissaMask) | (e << search_label::kExponentShift);
  }
  // The value bits 0-24 stand for, rounded up.
  static std::uint32_t DecodeValue(std::uint32_t bits) {
    const std::uint32_t m = bits & search_label::kMantissaMask;
    const int e = static_cast<int>((bits >> search_label::kExponentShift) & 3);
    if (e == 0) return m;
    const int shift = 3 * e;
    return (m << shift) + ((1u << shift) - 1);
  }
  static int NextSlot(std::uint32_t label) { return static_cast<int>(label >> search_label::kSlotShift); }
  static bool IsReached(std::uint32_t label) { return (label & search_label::kReached) != 0; }
};

// Stores a cost and the next slot into label index of a block's label array (512 words) whose
// base cost is base. A cost below the base (unsigned; every cost while the base is -1) lowers the
// base to cost - cost / 8 and rebases every reached label of the block. Keeps the tag, reached
// and queued bits of the label; the caller sets reached and queued.
void SetSearchLabel(std::uint32_t* labels, std::int32_t& base, unsigned index, std::uint32_t cost, int nextSlot);
// The same, inline where the cost is not below the base (the search's usual case).
inline void SetSearchLabelInline(std::uint32_t* labels, std::int32_t& base, unsigned index, std::uint32_t cost,
                                 int nextSlot) {
  if (cost < static_cast<std::uint32_t>(base)) return SetSearchLabel(labels, base, index, cost, nextSlot);
  const std::uint32_t bits = SearchCostLabel::EncodeValue(cost - static_cast<std::uint32_t>(base));
  const std::uint32_t kept = labels[index] & (search_label::kTag | search_label::kReached | search_label::kQueued);
  labels[index] = kept | bits | (static_cast<std::uint32_t>(nextSlot & 0xF) << search_label::kSlotShift);
}
