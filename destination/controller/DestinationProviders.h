// The list sources of the destination controller's areas (free input, country selection, POI
// input, contacts): each fills the record the workflow takes, through the builder of its screen's
// controller when it has one (the free input, the POI searches), else from the entry handed to it.
// A source whose screen does not exist yet opens the skin's destination placeholder area labelled
// with the name of its own form.
#pragma once

#include <string>

#include "app/screen/AreaRect.h"
#include "destination/controller/ChosenListSource.h"
#include "destination/freeinput/DestinationBuilder.h"
#include "foundation/String.h"
#include "routing/DestinationRecord.h"

class ISkinHost;
class SkinForm;
class SkinMessageHandler;

class AreaProvider : public ChosenListSource {
 public:
  explicit AreaProvider(const char* formName) : formName_(formName) {}
  void Bind(ISkinHost* host) { host_ = host; }
  void Unbind() { host_ = nullptr; }
  // With a builder, the record the builder makes of its input; otherwise the selected entry, when
  // one was set.
  bool FillRecord(DestinationRecord& record) override;
  void SetBuilder(DestinationBuilder* builder) { builder_ = builder; }
  void SetEntry(const DestinationRecord& entry);
  const char* GetFormName() const { return formName_; }
  // The list starts again at its first entry, selected, the next time it opens.
  void ResetPosition() { ++positionResets_; }
  int GetPositionResets() const { return positionResets_; }

 protected:
  ISkinHost* host_ = nullptr;
  DestinationBuilder* builder_ = nullptr;

 private:
  const char* formName_;
  DestinationRecord entry_;
  bool hasEntry_ = false;
  int positionResets_ = 0;
};

// The free destination input's list source: its keyboard still to open, title, texts and the
// record it builds (the field being entered and the input's flags are the free input's own).
class FreeTargetProvider : public AreaProvider {
 public:
  FreeTargetProvider() : AreaProvider("FreeTargetArea") {}
  // The free input's controller builds the record from the texts entered; without one, the
  // record held here.
  bool FillRecord(DestinationRecord& out) override;
  void SetFromDestination(const DestinationRecord& from) { record.CopyAssign(from); }

  bool keyboardPending = false;
  int title = 0;
  int countryValue = 0;
  String countryText;
  String streetText;
  // The text of the field whose keyboard is pending.
  String pendingText;
  DestinationRecord record;
};

// The country selection: offers its form and fills no record.
class FreeCountryProvider : public AreaProvider {
 public:
  FreeCountryProvider() : AreaProvider("DestinationStartScreen") {}
  bool FillRecord(DestinationRecord&) override { return false; }
  // The country chosen on the screen; empty while none was.
  String chosenCountry;
};
