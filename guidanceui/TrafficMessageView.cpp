/*
 * Shows one traffic message in full. OnLoad looks up the form's elements by name and fills each
 * one it finds from the message, its detail and its first event; the long text comes from
 * ComposeText. That text is built in a fixed order: location, events, free text, then distance and
 * delay for messages on the route. The element's skin properties supply the formats and also
 * switch the last two lines on. The view keeps a pointer to the message and not a copy, so the
 * message must outlive its use here.
 */
#include "guidanceui/TrafficMessageView.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ScopedLock.h"
#include "engine/TtiEventCatalog.h"
#include "foundation/SkinManager.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "skin/SkinContainer.h"
#include "guidanceui/TrafficTexts.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"

using namespace traffic_texts;

namespace {

constexpr std::int32_t kTmcProKind = 4;

// The skin text numbered by the element's property, when both are there and the text is not empty.
const char* NumberedText(SkinElement* element, const char* property) {
  const char* number = element != nullptr ? element->GetProperty(property) : nullptr;
  if (number == nullptr) return nullptr;
  // The property holds the number of a text and not the text itself.
  const char* text = SkinText(std::atoi(number));
  return IsSet(text) ? text : nullptr;
}

}  // namespace

TrafficMessageView::TrafficMessageView(GuidanceInfo* info, const TrafficMessage* message, TtiEventCatalog* eventTypes)
    : guidanceInfo_(info), message_(message), eventTypes_(eventTypes) {}

std::string TrafficMessageView::DistanceText(std::int32_t kilometres) const {
  return traffic_texts::DistanceText(kilometres, units_);
}

void TrafficMessageView::OnLoad() {
  ScreenForm::OnLoad();
  auto* root = static_cast<SkinContainer*>(GetRootContainer());
  // Without a message the elements keep what the skin gave them.
  if (root == nullptr || message_ == nullptr) return;
  const TrafficMessage& message = *message_;
  // The icon stands for the first event only, while ComposeText goes through the others too.
  const TtiEventTypeInfo* type =
      message.events.GetSize() > 0 && eventTypes_ != nullptr ? eventTypes_->FindEventType(message.events[0].code) : nullptr;
  const TrafficMessageDetail* detail = message.detail.get();
  const bool onRoute = detail != nullptr && detail->onRoute != 0;

  if (SkinElement* street = root->FindChildByName("TTIStreetIdentifier"); street != nullptr && detail != nullptr) {
    street->SetText(detail->roadNumber, true);
  }
  if (SkinElement* pro = root->FindChildByName("TMCProIcon")) {
    if (message.kind == kTmcProKind) {
      pro->Show(true);
    } else {
      pro->Hide(true);
    }
  }
  if (SkinElement* icon = root->FindChildByName("TTIIcon")) {
    // No event, no catalog or an unknown code gives -1, which hides the icon.
    const int position = type != nullptr ? type->GetPosition(onRoute) : -1;
    if (position < 0) {
      icon->Hide(true);
    } else {
      icon->SetText((std::to_string(position) + "#").c_str(), false);
    }
  }
  if (SkinElement* section = root->FindChildByName("TTIRoadFromTo"); section != nullptr && detail != nullptr) {
    std::string text;
    if (IsSet(detail->startRoad) && IsSet(detail->endRoad)) {
      text = Format(PropertyOr(section, "RoadInfoBetween", "%s -^n^%s"), {detail->startRoad, detail->endRoad});
    } else if (IsSet(detail->startRoad) || IsSet(detail->endRoad)) {
      // With one end known, that name stands alone; with none the text is set empty.
      text = Format(PropertyOr(section, "RoadInfoAt", "%s"), {IsSet(detail->startRoad) ? detail->startRoad : detail->endRoad});
    }
    section->SetText(text.c_str(), true);
  }
  if (SkinElement* text = root->FindChildByName("TTIText")) text->SetText(ComposeText(text).c_str(), true);
}

std::string TrafficMessageView::ComposeText(SkinElement* element) const {
  if (message_ == nullptr) return std::string();
  const TrafficMessage& message = *message_;
  const char* freeText = message.GetText() != nullptr ? message.GetText() : "";
  const TrafficMessageDetail* detail = message.detail.get();
  // Without a detail there is no location or route data, and the free text is shown alone, without
  // the event texts.
  if (detail == nullptr) return freeText;

  std::string location;
  if (IsSet(detail->startLocation) && IsSet(detail->endLocation)) {
    const char* between = SkinText(kBetweenText);
    const char* and_ = SkinText(kAndText);
    // The sentence needs both words. With "between" and "and", the default format gives "between
    // Ulm and Augsburg:"; if either is missing, the two names are joined by a dash and a line
    // break.
    if (between != nullptr && and_ != nullptr) {
      location = Format(PropertyOr(element, "LocInfoBetween", "%s %s %s %s:"),
                        {between, detail->startLocation, and_, detail->endLocation});
    } else {
      location = std::string(detail->startLocation) + " -^n^" + detail->endLocation;
    }
  } else if (IsSet(detail->startLocation) || IsSet(detail->endLocation)) {
    location = Format(PropertyOr(element, "LocInfoAt", "%s:"),
                      {IsSet(detail->startLocation) ? detail->startLocation : detail->endLocation});
  }

  // Events beyond kMaxEvents are not shown.
  const int count = std::min(message.events.GetSize(), kMaxEvents);
  // Closed or blocked roads have no delay to tell.
  const bool noDelay = count > 0 && message.HasCode14Or15Event();

  std::string text = location.empty() ? std::string() : location + "^n^";
  // Placed after the location, so that it precedes the event texts and the free text.
  text += PropertyOr(element, "MessageFont", "");
  for (int i = 0; i < count; ++i) {
    const TtiEventTypeInfo* type = eventTypes_ != nullptr ? eventTypes_->FindEventType(message.events[i].code) : nullptr;
    const char* eventText = type != nullptr ? SkinText(type->GetDescription()) : nullptr;
    // An event with an unknown code or no text is skipped.
    if (!IsSet(eventText)) continue;
    const std::int32_t value = message.events[i].value;
    const std::string q = value != 0 ? DistanceText(value) : std::string();
    text += Format(eventText, {q.c_str()});
    text += i == count - 1 ? "." : ", ";
  }
  if (*freeText != '\0') {
    // The blank line is needed only when events come before the free text.
    if (count > 0) text += "^n^^n^";
    text += freeText;
  }
  // Each property is both the switch and the format: if it is absent, its line is not wanted, so
  // the Format calls below have a format to use.
  const bool wantsDistance = element != nullptr && element->GetProperty("Distance") != nullptr;
  const bool wantsDelay = element != nullptr && element->GetProperty("TravelTimeLoss") != nullptr;
  if ((wantsDistance || wantsDelay) && detail->onRoute != 0) {
    if (*freeText != '\0' || count > 0) text += "^n^^n^";
    std::string distanceLine;
    if (const char* label = wantsDistance ? NumberedText(element, "DistanceID") : nullptr) {
      // Stays -1 without guidance info. With a routeStart of 0 or more, ahead is then negative and
      // the line is left out.
      std::int32_t remaining = -1;
      if (guidanceInfo_ != nullptr) {
        // Held just for this reading; the text is formatted after the lock is released.
        ScopedLock hold(guidanceInfo_->lock);
        remaining = screen_readings::GetLegRemainingDistance(*guidanceInfo_);
      }
      // Both values are distances left on the route. With 42000 remaining now and 30000 at the
      // message's start, it lies 12000 ahead, shown as 12 kilometres; 12900 would also give 12. A
      // negative result means the start has been passed.
      const std::int32_t ahead = remaining - detail->routeStart;
      if (ahead >= 0) {
        const std::string distance = DistanceText(ahead / 1000);
        distanceLine = Format(element->GetProperty("Distance"), {label, distance.c_str()}) + "^n^";
      }
    }
    std::string delayLine;
    if (const char* label = wantsDelay && !noDelay ? NumberedText(element, "TravelTimeLossID") : nullptr) {
      const std::uint32_t delay = detail->EstimateDelay();
      // The unknown value must be excluded, or it would be printed as a real delay.
      if (delay > 0 && delay != TrafficMessageDetail::kUnknownDelay) {
        // The delay is in seconds and is cut to whole minutes: 150 gives "2 min".
        const std::string minutes = std::to_string(delay / 60) + " min";
        delayLine = Format(element->GetProperty("TravelTimeLoss"), {label, minutes.c_str()});
      }
    }
    // The distance line brings its own line break, so either line can be missing without leaving a
    // gap before the other.
    text += distanceLine + delayLine;
  }
  return text;
}
