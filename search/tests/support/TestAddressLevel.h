// An address level over the place (or, in separator mode 0, the postcode) indexes of the chosen
// countries whose items are the matched names with their file and record number.
#pragma once

#include <memory>
#include <vector>

#include "search/AddressLevelBase.h"
#include "search/MultiMapLevelRoot.h"

class TestLevel : public AddressLevelBase {
 public:
  TestLevel(int mode, MapDataServer* server) : AddressLevelBase(mode, server), mode_(mode) {}

 protected:
  int BuildRoot() override {
    if (mode_ == 0) return StartLevelRoot(std::make_unique<PostcodeLevelRoot>());
    return StartLevelRoot(std::make_unique<CityLevelRoot>());
  }
  void BuildItems(const std::vector<SearchMatch>& matches, DestinationList* out, int first, int count) override {
    // Places first, then the parts.
    std::vector<const SearchMatch*> all;
    for (const SearchMatch& m : matches) all.push_back(&m);
    for (const SearchMatch& m : GetWorkSpace().parts) all.push_back(&m);
    const int n = PageSize(static_cast<int>(all.size()), first, count);
    for (int i = first; i < first + n; ++i) {
      const SearchMatch& m = *all[static_cast<std::size_t>(i)];
      auto* r = new DestinationRecord;
      r->SetCity(m.text.c_str());
      r->slot = m.fileIndex;
      r->countryCode = m.countryCode;
      r->cityClusterId = static_cast<std::uint16_t>(m.hit.key);
      r->cityAdminNumber = static_cast<std::uint16_t>(m.hit.entry.number);
      out->Add(r);
    }
  }

 private:
  int mode_;
};
