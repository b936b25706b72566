// What the destination controller calls on the input whose area is shown when the user starts the
// search: the free destination input and the POI input each fill a record from what was entered.
#pragma once

class DestinationRecord;

class DestinationBuilder {
 public:
  virtual ~DestinationBuilder() = default;
  // Fills the record; true when it was filled.
  virtual bool BuildDestination(DestinationRecord& record) = 0;
};
