/*
 * Prints a block key as readable text, with its storage shown as lzma or raw.
 */
#include "engine/map/BlockKey.h"

#include <ostream>

std::ostream& operator<<(std::ostream& os, const BlockKey& key) {
  return os << "BlockKey{file " << key.fileIndex << ", offset " << key.offset << ", size " << key.storedSize
            << (key.IsCompressed() ? ", lzma}" : ", raw}");
}
