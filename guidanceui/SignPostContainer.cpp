#include "guidanceui/SignPostContainer.h"

#include "foundation/MapNameText.h"
#include "guidanceui/GuidanceRepaintEvent.h"
#include "mapview/GpsStatusObservable.h"
#include "mapview/GpsStatusObserver.h"
#include "mapview/SignpostFrame.h"
#include "mapview/SignpostObservable.h"

namespace {

constexpr const char* kSignTextName = "SignPostText";

}  // namespace

SignPostContainer::~SignPostContainer() {
  if (signposts_ != nullptr) signposts_->Detach(this);
}

int SignPostContainer::Create() {
  const int result = SkinContainer::Create();
  // The panels are found by name whatever their class; one that does not draw the status is none.
  if (iconPanel_ == nullptr) iconPanel_ = dynamic_cast<GpsStatusObserver*>(FindChildByName("IconPanel"));
  if (lanePanel_ == nullptr) lanePanel_ = dynamic_cast<GpsStatusObserver*>(FindChildByName("LaneInformation"));
  if (result == kCreated && signposts_ != nullptr) signposts_->Attach(this);
  return result;
}

void SignPostContainer::Destroy() {
  if (signposts_ != nullptr) signposts_->Detach(this);
  iconPanel_ = nullptr;
  lanePanel_ = nullptr;
  SkinContainer::Destroy();
}

void SignPostContainer::Update() { PostEvent(new GuidanceRepaintEvent()); }

void SignPostContainer::OnUserEvent(SEV_USER*) { Invalidate(); }

void SignPostContainer::PaintBackground(SkinCanvas*, bool) {}

int SignPostContainer::ShownLaneCount() const {
  if (lanePanel_ == nullptr) return 0;
  auto* status = dynamic_cast<GpsStatusObservable*>(lanePanel_->GetSource());
  if (status == nullptr) return 0;
  LockGuard guard(status->GetLock());
  return status->GetLaneCount();
}

void SignPostContainer::PaintContent(SkinCanvas* canvas) {
  if (signposts_ == nullptr || canvas == nullptr) return;
  // The status lock is taken before, never inside, the signpost lock: the two sources are written
  // by the same engine update, each under its own lock only.
  const int laneCount = ShownLaneCount();
  LockGuard guard(signposts_->GetLock());
  const SignpostColours colours = ResolveSignpostColours(*signposts_, styles_, *this, GetTextColour());
  PaintSignpostFrame(*canvas, GetLocalRect(), colours, GetIntProperty("borderrounds", 0));

  if (iconPanel_ != nullptr) {
    iconPanel_->colours[0] = colours.text;
    iconPanel_->colours[1] = colours.text;
  }
  if (lanePanel_ != nullptr) {
    lanePanel_->colours[0] = colours.text;
    lanePanel_->colours[2] = colours.background;
  }
  DressSignText(colours.text, laneCount);
}

void SignPostContainer::DressSignText(const Colour& text, int laneCount) {
  SkinElement* sign = FindChildByName(kSignTextName);
  if (sign == nullptr) return;
  sign->SetTextColour(text);
  int height = sign->GetMinHeight();
  if (laneCount <= 1) {
    const char* maxHeight = sign->GetProperty("maxheight");
    if (maxHeight != nullptr && *maxHeight != '\0') height = sign->GetIntProperty("maxheight", height);
  }
  if (height > 0 && height != sign->GetHeight()) sign->SetHeight(height);
  const SignpostRecord& record = signposts_->GetSignRecord();
  const char* shown = record.GetText(SignpostRecord::kSignText);
  if (shown == nullptr) shown = record.GetText(SignpostRecord::kName);
  // The records keep the map's text, which the data source compares with the guidance's; the sign
  // shows it in the screen's code page, as every other box with a map name does.
  sign->SetText(ScreenTextOfMapName(shown).c_str(), false);
}
