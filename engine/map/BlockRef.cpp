/*
 * Converts index leaf entries between little-endian bytes and structs, and turns them into the
 * block keys under which their parts are loaded. Both SetFromIndexEntry methods decode the entry
 * first and then split its id word into id and flag bits. Each Encode writes the byte offsets that
 * its Decode reads, so the two must change together.
 */
#include "engine/map/BlockRef.h"

#include <ostream>

#include "engine/map/MapBytes.h"
#include "engine/map/MapIndexPage.h"

// Reads 32 bytes without knowing the length of the buffer; the caller ensures that a whole entry
// is there.
BlockIndexEntry BlockIndexEntry::Decode(const std::uint8_t* b) {
  BlockIndexEntry e;
  e.bounds = RectAt(b);
  e.idWord = ReadU32Le(b + 16);
  e.attributeOffset = ReadU32Le(b + 20);
  e.geometryOffset = ReadU32Le(b + 24);
  e.geometrySize = ReadU32Le(b + 28);
  return e;
}

void BlockIndexEntry::Encode(std::uint8_t* b) const {
  WriteRect(b, bounds);
  WriteU32Le(b + 16, idWord);
  WriteU32Le(b + 20, attributeOffset);
  WriteU32Le(b + 24, geometryOffset);
  WriteU32Le(b + 28, geometrySize);
}

ObjectIndexEntry ObjectIndexEntry::Decode(const std::uint8_t* b) {
  ObjectIndexEntry e;
  e.idWord = ReadU32Le(b);
  e.offsetA = ReadU32Le(b + 4);
  e.offsetB = ReadU32Le(b + 8);
  e.sizeB = ReadU16Le(b + 12);
  e.sizeC = ReadU16Le(b + 14);
  e.offsetC = ReadU32Le(b + 16);
  return e;
}

void ObjectIndexEntry::Encode(std::uint8_t* b) const {
  WriteU32Le(b, idWord);
  WriteU32Le(b + 4, offsetA);
  WriteU32Le(b + 8, offsetB);
  WriteU16Le(b + 12, sizeB);
  WriteU16Le(b + 14, sizeC);
  WriteU32Le(b + 16, offsetC);
}

// An id word of 0x09000012 gives block id 0x12, a compressed attribute part (bit 24), a raw
// geometry part (bit 25 clear) and blockFlag 1 (bit 27). The entry holds no attribute size, so the
// caller's largest size goes into that key.
void BlockRef::SetFromIndexEntry(std::uint32_t fileIndex, const std::uint8_t* entry, std::uint32_t largest) {
  const BlockIndexEntry e = BlockIndexEntry::Decode(entry);
  blockId = e.idWord & MapBlockId::kMask;
  attributeKey = BlockKey(fileIndex, e.attributeOffset, largest, (e.idWord & BlockIndexEntry::kAttributeCompressed) != 0);
  geometryKey = BlockKey(fileIndex, e.geometryOffset, e.geometrySize, (e.idWord & BlockIndexEntry::kGeometryCompressed) != 0);
  blockFlag = (e.idWord & BlockIndexEntry::kBlockFlag) ? 1 : 0;
  bounds = e.bounds;
}

void ObjectLocator::SetFromIndexEntry(std::uint32_t fileIndex, const std::uint8_t* entry, std::uint32_t largest) {
  const ObjectIndexEntry e = ObjectIndexEntry::Decode(entry);
  // For example, 0x06000005 means id 5 with part A raw and parts B and C compressed.
  partA = BlockKey(fileIndex, e.offsetA, largest, (e.idWord & (1u << 24)) != 0);
  partB = BlockKey(fileIndex, e.offsetB, e.sizeB, (e.idWord & (1u << 25)) != 0);
  partC = BlockKey(fileIndex, e.offsetC, e.sizeC, (e.idWord & (1u << 26)) != 0);
  id = e.idWord & MapBlockId::kMask;
}

std::ostream& operator<<(std::ostream& os, const BlockRef& r) {
  // The stream is set back to decimal after the id, since std::hex would otherwise stay on for the
  // keys and for the caller's later output.
  return os << "BlockRef{id=0x" << std::hex << r.blockId << std::dec << " attr=" << r.attributeKey
            << " geom=" << r.geometryKey << " flag=" << r.blockFlag << " " << r.bounds << "}";
}

std::ostream& operator<<(std::ostream& os, const ObjectLocator& l) {
  return os << "ObjectLocator{id=0x" << std::hex << l.id << std::dec << " A=" << l.partA << " B=" << l.partB
            << " C=" << l.partC << "}";
}
