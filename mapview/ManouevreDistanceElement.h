// The distance box: the distance to the next manoeuvre (to the route while off it) as a short
// text such as "350 m" or "1.2 km", in a box painted in the colours of the current signpost so
// that it matches the signpost panel beside it.
//
// The text is built on the engine's thread at every guidance update and replaced under the
// signpost observable's lock, which painting holds on the user-interface thread while it reads
// the records and the text. An empty text hides the element at its next paint; it never shows
// itself again (the screen that holds it manages its visibility).
#pragma once

#include <string>

#include "engine/Observer.h"
#include "foundation/AttachableObserver.h"
#include "foundation/Colour.h"
#include "foundation/CriticalSection.h"
#include "skin/SkinElement.h"

class GuidanceInfo;
class SignpostObservable;
class SignpostStyleTable;

class ManouevreDistanceElement : public SkinElement {
 public:
  static constexpr const char* kClassName = "ManouevreDistanceElement";
  static constexpr std::size_t kTextCapacity = 256;

  explicit ManouevreDistanceElement(SkinNode* node);
  ~ManouevreDistanceElement() override;

  // Set by the element factory before Create; either may be null.
  void SetSignpostObservable(SignpostObservable* observable) { signposts_ = observable; }
  void SetStyleTable(const SignpostStyleTable* table) { styles_ = table; }
  // Leaves the guidance snapshot it listens to and listens to this one (null: none).
  void AttachGuidanceInfo(GuidanceInfo* info);

  int Create() override;
  void Destroy() override;
  void Paint() override;
  void PaintBackground(SkinCanvas* canvas, bool fillPass) override;
  void PaintContent(SkinCanvas* canvas) override;
  void OnUserEvent(SEV_USER* event) override;

  // The snapshot's notification (engine thread, snapshot lock held): builds the text.
  void OnGuidanceUpdate(GuidanceInfo* info, GuidanceChangeSet* changes);
  // The current text (a copy, under the lock); empty when there is none.
  std::string GetDistanceText();

 private:
  class GuidanceListener : public Observer {
   public:
    explicit GuidanceListener(ManouevreDistanceElement& owner) : owner_(owner) {}
    void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override { owner_.OnGuidanceUpdate(info, changes); }

   private:
    ManouevreDistanceElement& owner_;
  };
  // Told by the signpost observable (any thread): only posts a repaint.
  class SignpostListener : public AttachableObserver {
   public:
    explicit SignpostListener(ManouevreDistanceElement& owner) : owner_(owner) {}
    void Update() override;

   private:
    ManouevreDistanceElement& owner_;
  };

  // The signpost observable's lock, or the element's own without one.
  CriticalSection* TextLock();

  GuidanceListener guidanceListener_{*this};
  SignpostListener signpostListener_{*this};
  SignpostObservable* signposts_ = nullptr;
  const SignpostStyleTable* styles_ = nullptr;
  GuidanceInfo* guidance_ = nullptr;
  std::string distanceText_;
  Colour ownTextColour_;
  CriticalSection ownLock_;
};
