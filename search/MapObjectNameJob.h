// Reads the name record of a map object's first link and yields the name its reference selects,
// the first main name, and the record's code pair (city record number and part table index of
// the place the link lies in) with its category code.
//
// The reference selects by kind (its attribute A) and index (its attribute B); a short reference
// selects the first main name, a link without reference (StartForLink) its first name of any list.
//
// Threads: as MapObjectDetailJob.
#pragma once

#include <cstdint>

#include "engine/NavJob.h"
#include "engine/NavString.h"
#include "search/ServerRequest.h"

class PartTableEntry;

class MapObjectNameJob : public ServerRequestJob {
 public:
  // Name kinds.
  enum Kind : std::uint8_t {
    kMainName = 0,
    kLabelName = 1,       // list A
    kTypedName = 2,
    kLabelledName = 3,    // the labelled list, with its own kinds
    kFirstOfAnyList = 4,  // the first main name, else the first of list A, else the first typed name
  };
  static constexpr int kNone = -1;

  // Takes up the answer when it has come; done.
  void Step() override;
  // Withdraws a pending request; state 1.
  void Restart() override;

  // Reference streetCode of the street entry (see MapObjectReference.h); done at once and empty
  // when the reference holds no link.
  void Start(std::uint32_t streetCode, const PartTableEntry& streetEntry, MapDataServer* server);
  // Kind 4, index 0.
  void StartForLink(std::uint32_t linkId, MapDataServer* server);

  // True when the reference holds no link or no name record could be read.
  bool IsEmpty() const { return failed_; }
  const NavString& GetName() const { return name_; }
  const NavString& GetFirstMainName() const { return firstMainName_; }
  // The code pair; false (both 0) when the record has none.
  bool GetCodePair(std::uint16_t& high, std::uint16_t& low) const;
  // The record's category code when it has a code pair, else kNone.
  int GetCategoryCode() const { return categoryCode_; }
  std::uint8_t GetNameKind() const { return nameKind_; }
  std::uint8_t GetNameIndex() const { return nameIndex_; }
  std::uint8_t GetDirection() const { return direction_; }

 private:
  void Begin(MapDataServer* server);
  void Finish();
  void Select(const MapNameRecord& record);

  std::uint32_t linkId_ = 0;
  std::uint8_t nameIndex_ = 255;
  std::uint8_t nameKind_ = 255;
  std::uint8_t direction_ = 0;
  bool failed_ = false;
  NavString name_;
  NavString firstMainName_;
  int codeHigh_ = kNone;
  int codeLow_ = kNone;
  int categoryCode_ = kNone;
};
