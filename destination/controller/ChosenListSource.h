// What the workflow asks of the screen whose entry was chosen last (free input, POI input, the
// contacts, recent and stored destinations lists): to fill a record with that entry. The free
// country selection fills nothing.
#pragma once

class DestinationRecord;

class ChosenListSource {
 public:
  virtual ~ChosenListSource() = default;
  // False when the source holds no entry; the record is then left as it was.
  virtual bool FillRecord(DestinationRecord& record) = 0;
};
