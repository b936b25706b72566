// One name record per arm of the junction, and whether two arms carry the same name.
#pragma once

#include <cstdint>

#include "engine/mapserver/MapRequestResults.h"
#include "foundation/HashMap.h"
#include "guidance/context/GuidanceLayer.h"
#include "guidance/junction/PendingRequests.h"

// What the same-name test compares.
class NameMatchOptions {
 public:
  NameMatchOptions(std::uint8_t main, std::uint8_t typed, std::uint8_t unnamed)
      : compareMainNames(main), compareTypedNames(typed), unnamedArmsMatch(unnamed) {}
  virtual ~NameMatchOptions() = default;

  std::uint8_t compareMainNames;
  std::uint8_t compareTypedNames;
  std::uint8_t unnamedArmsMatch;  // two arms without any name count as the same road
};

// The name record of one arm: the request fills the view; the first name of the record's list A
// (the labels) is read as well.
class ArmNameRecord : public MapNameRecordCopy {
 public:
  const char* GetPart0Name(std::uint32_t i) const;
};

class ArmNameLayer : public GuidanceLayer {
 public:
  struct NameEntry {
    int failed = 0;
    int requestId = -1;
    ArmNameRecord record;
  };

  explicit ArmNameLayer(GuidanceContext* context);
  ~ArmNameLayer() override;

  int Calculate();
  // Status; with 2, *same tells whether the two arms carry the same name under the options; 3
  // (and false) when either arm has no name record.
  int SameName(std::int32_t a, std::int32_t b, bool* same, const NameMatchOptions& options);
  // The arm's name entry, or null.
  const NameEntry* FindEntry(std::int32_t link) const;

  void OnRequestDone(int requestId, int unused, int value) override;
  void Reset(int firstLink, int nextLink) override;
  void Dump() override;

 private:
  void DeleteEntries();

  std::uint8_t step_ = 0;
  int pending_ = 0;
  HashMap<std::int32_t, NameEntry*, IntKeyTraits> names_;
  PendingRequests requests_;
};
