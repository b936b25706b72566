// The signpost panel: a container painted in the colours of the country's road sign, whose
// children are the manoeuvre icon ("IconPanel"), the lanes ("LaneInformation") and the sign text
// ("SignPostText"), found by element name. At every paint the children take the sign's colours,
// the sign text takes the sign record's text and gives up height to the lanes when more than one
// lane is shown.
//
// Told of a change of the signpost records on the engine's thread it only posts itself a repaint;
// painting reads the records under the signpost observable's lock on the user-interface thread.
#pragma once

#include "foundation/AttachableObserver.h"
#include "skin/SkinContainer.h"

class GpsStatusObserver;
class SignpostObservable;
class SignpostStyleTable;

class SignPostContainer : public SkinContainer, public AttachableObserver {
 public:
  static constexpr const char* kClassName = "SignPostContainer";

  explicit SignPostContainer(SkinNode* node) : SkinContainer(node) {}
  ~SignPostContainer() override;

  // Set by the element factory before Create; either may be null.
  void SetObservable(SignpostObservable* observable) { signposts_ = observable; }
  void SetStyleTable(const SignpostStyleTable* table) { styles_ = table; }

  int Create() override;
  void Destroy() override;
  void PaintBackground(SkinCanvas* canvas, bool fillPass) override;
  void PaintContent(SkinCanvas* canvas) override;
  void OnUserEvent(SEV_USER* event) override;
  // Posts one repaint; any thread.
  void Update() override;

  GpsStatusObserver* GetIconPanel() const { return iconPanel_; }
  GpsStatusObserver* GetLanePanel() const { return lanePanel_; }

 private:
  // The lanes the lane panel's status source reports (under that source's lock); 0 without one.
  int ShownLaneCount() const;
  void DressSignText(const Colour& text, int laneCount);

  SignpostObservable* signposts_ = nullptr;
  const SignpostStyleTable* styles_ = nullptr;
  GpsStatusObserver* iconPanel_ = nullptr;
  GpsStatusObserver* lanePanel_ = nullptr;
};
