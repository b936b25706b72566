// The stepped tasks that the search result collector runs for each map country it searches and
// each candidate it keeps, behind one factory so that the collector does not depend on how the
// name indexes are searched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NavJob.h"

// A postcode position of the postcode index (mode 2).
struct PostcodeMatch {
  static constexpr std::uint8_t kPosition = 0x04;  // the match is a position of a single postcode
  static constexpr std::uint8_t kMore = 0x20;      // another position of this postcode follows
  std::uint8_t flags = 0;
  std::int32_t x = 0;  // map units
  std::int32_t y = 0;
  std::string text;    // the postcode
  std::uint16_t cityRecord = 0;  // the place the position lies in
};

// Searches the place-name index (mode 0) or the postcode index (modes 1, 2) of one map country.
class CityNameSearch : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // divisor: the number of (map file, country) pairs that share the mode-0 budget of matches.
  virtual void Start(const char* text, int mode, int fileIndex, int divisor, const std::uint8_t* countryEntry,
                     MapDataServer* server) = 0;
  // After state 12: every key of every match in the order found (a match with several keys gives
  // several), the number of them that are first class and the number in the first two classes.
  virtual const std::vector<std::uint32_t>& GetKeys() const = 0;
  virtual int GetFirstClassCount() const = 0;
  virtual int GetTwoClassCount() const = 0;
  // Mode 2, after state 12: the postcode positions in the order found.
  virtual const std::vector<PostcodeMatch>& GetPostcodeMatches() const = 0;
};

// Resolves a candidate key to the key of the place that contains it.
class CityKeyFetch : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  virtual void Start(std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry, MapDataServer* server) = 0;
  virtual std::uint32_t GetKey() const = 0;
  virtual int GetFileIndex() const = 0;
};

// Reads the main and the other names of a candidate.
class CityNameRead : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  virtual void Start(std::uint32_t key, int fileIndex, const std::uint8_t* countryEntry, MapDataServer* server) = 0;
  // Null when the record has none.
  virtual const char* GetMainName() const = 0;
  virtual const std::vector<std::string>& GetOtherNames() const = 0;
};

class CityCandidateTasks {
 public:
  virtual ~CityCandidateTasks() = default;
  virtual std::unique_ptr<CityNameSearch> CreateNameSearch() = 0;
  virtual std::unique_ptr<CityKeyFetch> CreateKeyFetch() = 0;
  virtual std::unique_ptr<CityNameRead> CreateNameRead() = 0;
};
