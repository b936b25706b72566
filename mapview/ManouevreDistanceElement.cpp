/*
 * Turns guidance updates into a short distance text and paints it in a frame of the signpost's
 * colours. An update formats the text, swaps it in under the lock and posts a user event; handling
 * the event invalidates the element, and the paint that follows reads the text under the same
 * lock. Create joins the signpost observable, and Destroy and the destructor leave both sources.
 */
#include "mapview/ManouevreDistanceElement.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "mapview/DistanceText.h"
#include "mapview/SignpostFrame.h"
#include "mapview/SignpostObservable.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinEvents.h"

namespace {

// Numbers of up to three characters ("350", "1.2", "10") get a blank before the unit; longer
// ones ("10.0", "1050") are joined to it so that the box stays narrow.
constexpr std::size_t kSeparatedNumberLength = 3;

}  // namespace

// ownTextColour_ keeps the colour the element started with, because PaintContent sets a new text
// colour at each paint and still needs the original to resolve the next one.
ManouevreDistanceElement::ManouevreDistanceElement(SkinNode* node) : SkinElement(node), ownTextColour_(textColour_) {}

ManouevreDistanceElement::~ManouevreDistanceElement() {
  // Repeats what Destroy does, so that neither source keeps a pointer to a listener that dies with
  // the element.
  if (signposts_ != nullptr) signposts_->Detach(&signpostListener_);
  AttachGuidanceInfo(nullptr);
}

void ManouevreDistanceElement::AttachGuidanceInfo(GuidanceInfo* info) {
  if (guidance_ != nullptr) {
    // Once removed (under the snapshot's lock) no update of the old snapshot runs any more.
    guidance_->RemoveListener(&guidanceListener_);
    guidance_ = nullptr;
  }
  if (info != nullptr) {
    guidance_ = info;
    info->AddListener(&guidanceListener_);
  }
}

int ManouevreDistanceElement::Create() {
  const int result = SkinElement::Create();
  if (result == kCreated && signposts_ != nullptr) signposts_->Attach(&signpostListener_);
  return result;
}

void ManouevreDistanceElement::Destroy() {
  if (signposts_ != nullptr) signposts_->Detach(&signpostListener_);
  AttachGuidanceInfo(nullptr);
  SkinElement::Destroy();
}

CriticalSection* ManouevreDistanceElement::TextLock() {
  return signposts_ != nullptr ? signposts_->GetLock() : &ownLock_;
}

void ManouevreDistanceElement::OnGuidanceUpdate(GuidanceInfo* info, GuidanceChangeSet*) {
  using namespace screen_readings;
  if (info == nullptr) return;
  const ScreenDistance distance = IsOnRoute(*info) ? GetDistanceToManoeuvre(*info) : GetDistanceToRoute(*info);
  std::string text;
  // A distance of -1 counts as none even when it is flagged valid; the text then stays empty.
  if (distance.valid && distance.metres != -1) {
    char number[kTextCapacity] = {};
    char unit[kTextCapacity] = {};
    FormatDistanceNumber(distance.metres, true, number, sizeof number);
    FormatDistanceUnit(distance.metres, false, unit, sizeof unit);
    text = number;
    if (!text.empty() && text.size() <= kSeparatedNumberLength) text += ' ';
    text += unit;
    if (text.size() >= kTextCapacity) text.resize(kTextCapacity - 1);
  }
  {
    // The formatting is done by now, so a paint waits for no more than this swap.
    LockGuard guard(TextLock());
    distanceText_ = std::move(text);
  }
  signpostListener_.Update();
}

std::string ManouevreDistanceElement::GetDistanceText() {
  LockGuard guard(TextLock());
  return distanceText_;
}

void ManouevreDistanceElement::SignpostListener::Update() { owner_.PostEvent(new SEV_USER()); }

void ManouevreDistanceElement::OnUserEvent(SEV_USER*) { Invalidate(); }

void ManouevreDistanceElement::Paint() {
  bool empty = false;
  {
    LockGuard guard(TextLock());
    empty = distanceText_.empty();
  }
  // Hide runs after the lock has been released.
  if (empty && IsVisible()) Hide(false);
  SkinElement::Paint();
}

// Left empty because PaintContent draws the frame itself, and does so just when there is a text.
void ManouevreDistanceElement::PaintBackground(SkinCanvas*, bool) {}

void ManouevreDistanceElement::PaintContent(SkinCanvas* canvas) {
  if (signposts_ == nullptr || canvas == nullptr) return;
  LockGuard guard(signposts_->GetLock());
  if (distanceText_.empty()) return;

  const SignpostColours colours = ResolveSignpostColours(*signposts_, styles_, *this, ownTextColour_);
  PaintSignpostFrame(*canvas, GetLocalRect(), colours, GetIntProperty("borderrounds", 0));
  SetTextColour(colours.text);
  SetText(distanceText_.c_str(), false);
  PaintText(canvas);
}
