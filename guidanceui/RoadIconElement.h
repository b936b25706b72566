// The road number of the signpost on its national shield: the number drawn over the bitmap that
// the road icon definitions give for the sign's country, number class and number length, in the
// definition's font and text colour. The element takes the bitmap's size. A sign without number,
// or one no definition, variant or bitmap serves, shows nothing at the element's current size.
//
// Told of a change of the signpost records on the engine's thread it only posts itself a repaint;
// painting reads the sign record under the signpost observable's lock on the user-interface
// thread and chooses the icon anew.
#pragma once

#include "foundation/AttachableObserver.h"
#include "skin/SkinText.h"

class IconRegistry;
class MapIcon;
class RoadIconDef;
class RoadIconSet;
class SignpostObservable;

class RoadIconElement : public SkinText, public AttachableObserver {
 public:
  static constexpr const char* kClassName = "RoadIconElement";

  explicit RoadIconElement(SkinNode* node) : SkinText(node) {}
  ~RoadIconElement() override;

  // Set by the element factory before Create; any may be null.
  void SetObservable(SignpostObservable* observable) { signposts_ = observable; }
  void SetIconRegistry(IconRegistry* registry) { registry_ = registry; }
  void SetRoadIconSet(RoadIconSet* icons) { icons_ = icons; }

  int Create() override;
  void Destroy() override;
  void Paint() override;
  void OnUserEvent(SEV_USER* event) override;
  // Posts one repaint; any thread.
  void Update() override;

 private:
  SignpostObservable* signposts_ = nullptr;
  IconRegistry* registry_ = nullptr;
  RoadIconSet* icons_ = nullptr;
};
