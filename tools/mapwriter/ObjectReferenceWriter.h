// Encodes reference tables of map objects (see engine/map/ObjectReference.h). A reference with a
// single element, attributes A and B of 0 and a block value among the first 16 of the table is
// written short; every other one long, with a continuation chain when it has more than two
// elements. Short references come first in the table, so a reference's index in the table may
// differ from its place in the input: Encode reports it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/map/ObjectReference.h"

class ObjectReferenceWriter {
 public:
  // indexes[i] is the table index of references[i]. False (with Error) when the table cannot hold
  // them: more than 255 block values, a chain value index above 127, a chain beyond offset 127, or
  // more than 255 references of a size.
  bool Encode(const std::vector<ObjectReference>& references, std::vector<std::uint8_t>& table,
              std::vector<std::uint32_t>& indexes);
  const std::string& Error() const { return error_; }

  // Drops from the references the links the table cannot hold, keeping each reference's first
  // link and the order of the rest: a link is kept while its block value and its place in a
  // continuation chain still fit. False (with Error) when a first link does not fit or there are
  // more than 255 references of a size; Encode then succeeds on the result.
  bool Fit(std::vector<ObjectReference>& references);

 private:
  std::string error_;
};
