// The map object a search result names: reference i (the street code) of the reference table that
// follows a part table entry's postcode (the street entry). Decoded into its links (first link
// first) and the selection of its name.
#pragma once

#include <cstdint>

#include "engine/map/ObjectReference.h"

// Link ids without the direction bit and the bit above it.
constexpr std::uint32_t kLinkIdMask = 0xE7FFFFFFu;

// Decodes reference streetCode of the street entry (a part table entry of entrySize bytes: the
// postcode's length in the high nibble of byte 10, the value from byte 11, the reference table
// after it). False (out cleared) when the entry or the reference does not lie within its bytes.
bool DecodeStreetReference(const std::uint8_t* streetEntry, std::uint32_t entrySize, std::uint32_t streetCode,
                           ObjectReference& out);
