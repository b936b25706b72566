// The map object a search result names: reference i (the street code) of the reference table that
// follows a part table entry's postcode (the street entry). Decoded into its links (first link
// first) and the selection of its name.
#pragma once

#include <cstdint>

#include "engine/map/ObjectReference.h"

class PartTableEntry;

// Link ids without the direction bit and the bit above it.
constexpr std::uint32_t kLinkIdMask = 0xE7FFFFFFu;

// Decodes reference streetCode of the street entry's reference table. False (out cleared) when
// the entry has no table or the reference does not lie within it.
bool DecodeStreetReference(const PartTableEntry& streetEntry, std::uint32_t streetCode, ObjectReference& out);
