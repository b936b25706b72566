// The national colours of road signs: from the key of the road being driven and the key of the
// road the sign shows (each country x 100 + road-number class) to a signpost style. The table is
// filled once and then only read, so lookups need no lock; a pair it lacks gives the default
// style (white, black text, black border of width 1). A lookup allocates nothing: it runs at
// every paint of the signs and the distance box.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/HashMap.h"
#include "mapview/SignpostStyle.h"

class SignpostStyleTable {
 public:
  static constexpr int kEntryCount = 785;

  SignpostStyleTable();
  virtual ~SignpostStyleTable();
  SignpostStyleTable(const SignpostStyleTable&) = delete;
  SignpostStyleTable& operator=(const SignpostStyleTable&) = delete;

  // Adds every country's entries.
  void Fill();
  // Never null; the table keeps the result.
  const SignpostStyle& Lookup(std::int32_t currentRoadKey, std::int32_t signKey) const;
  const SignpostStyle& GetDefaultStyle() const { return defaultStyle_; }
  // Entries over all inner maps.
  int GetEntryCount() const;

 private:
  using InnerMap = HashMap<std::int32_t, SignpostStyle, IntKeyTraits>;

  InnerMap& InnerFor(std::int32_t currentRoadKey);

  HashMap<std::int32_t, InnerMap*, IntKeyTraits> outer_;
  std::vector<std::unique_ptr<InnerMap>> inner_;
  SignpostStyle defaultStyle_;
};
