/*
 * Teaches the element factory to build the guidance screens' elements: for each class name it
 * stores a small function that creates the object on a skin node and hands it its data sources
 * before returning it. The functions run later, when an element is asked for, so what they capture
 * must still exist then. Shared data comes either from the captured data sources or from the
 * asking factory, which knows the navigation source and the icons. A failed allocation gives null.
 */
#include "guidanceui/GuidanceElementMakers.h"

#include <new>

#include "app/screen/AppElementFactory.h"
#include "skin/SkinContainer.h"
#include "guidanceui/BitmapIconPanel.h"
#include "guidanceui/DCFreeDestCountryDropDownBox.h"
#include "guidanceui/DynMapItemDisplay.h"
#include "guidanceui/BitmapLaneInformation.h"
#include "guidanceui/IconPanel.h"
#include "guidanceui/RoadIconElement.h"
#include "guidanceui/SignPostContainer.h"
#include "guidanceui/SignPostElement.h"
#include "guidanceui/VanishingCalcProgressBox.h"
#include "guidanceui/VanishingErrorBox.h"
#include "guidanceui/VanishingTTIWarningButton.h"
#include "navengine/NavEngineApi.h"
#include "render/IconRegistry.h"
#include "render/RoadIconSet.h"
#include "mapview/ElementDataSources.h"

namespace {

// The maker of an element class that draws the manoeuvre status: it gets the status observable
// before it is created.
template <typename Element>
void AddStatusElementMaker(AppElementFactory& factory, ElementDataSources& sources) {
  // The lambda holds a reference to sources, not a copy, so the data sources must outlive the
  // factory's use of this maker.
  factory.AddElementMaker(Element::kClassName, [&sources](SkinNode* node, AppElementFactory&) -> SkinElement* {
    auto* element = new (std::nothrow) Element(node);
    if (element != nullptr) element->SetObservable(&sources.GetGpsStatusModel().GetObservable());
    return element;
  });
}

// The maker of an element class that follows the navigation source's guidance snapshot itself.
template <typename Element>
void AddGuidanceFollowerMaker(AppElementFactory& factory) {
  factory.AddElementMaker(Element::kClassName, [](SkinNode* node, AppElementFactory& asking) -> SkinElement* {
    auto* element = new (std::nothrow) Element(node);
    if (element == nullptr) return nullptr;
    // The engine is looked up at each creation, not at registration, so it may be set on the
    // factory in between. Without an engine the element is still made and gets a null snapshot.
    NavEngineApi* engine = asking.GetNavigationSource();
    element->SetGuidanceInfo(engine != nullptr ? engine->GetGuidanceInfo() : nullptr);
    return element;
  });
}

}  // namespace

void AddGuidanceElementMakers(AppElementFactory& factory, ElementDataSources& sources) {
  AddStatusElementMaker<IconPanel>(factory, sources);
  AddStatusElementMaker<BitmapIconPanel>(factory, sources);
  AddStatusElementMaker<BitmapLaneInformation>(factory, sources);
  // A form of this class holds the panels and the sign text; the road icon set the factory also
  // offers is of no use to it.
  factory.AddContainerMaker(SignPostContainer::kClassName, [&sources](SkinNode* node, AppElementFactory&) -> SkinContainer* {
    auto* container = new (std::nothrow) SignPostContainer(node);
    if (container == nullptr) return nullptr;
    container->SetObservable(&sources.GetSignpostDataSource().GetObservable());
    container->SetStyleTable(&sources.GetStyleTable());
    return container;
  });
  AddGuidanceFollowerMaker<SignPostElement>(factory);
  factory.AddElementMaker(RoadIconElement::kClassName, [&sources](SkinNode* node, AppElementFactory& asking) -> SkinElement* {
    auto* element = new (std::nothrow) RoadIconElement(node);
    if (element == nullptr) return nullptr;
    element->SetObservable(&sources.GetSignpostDataSource().GetObservable());
    // The casts check nothing at run time: whoever gives the factory its registry and icon set
    // must supply exactly these types.
    element->SetIconRegistry(static_cast<IconRegistry*>(asking.GetIconRegistry()));
    element->SetRoadIconSet(static_cast<RoadIconSet*>(asking.GetRoadIconSet()));
    return element;
  });
  AddGuidanceFollowerMaker<VanishingCalcProgressBox>(factory);
  // This box is handed no source, so the result of new goes straight back, null included.
  factory.AddElementMaker(VanishingErrorBox::kClassName, [](SkinNode* node, AppElementFactory&) -> SkinElement* {
    return new (std::nothrow) VanishingErrorBox(node);
  });
  AddGuidanceFollowerMaker<VanishingTTIWarningButton>(factory);
  factory.AddElementMaker(DCFreeDestCountryDropDownBox::kClassName, [](SkinNode* node, AppElementFactory&) -> SkinElement* {
    return new (std::nothrow) DCFreeDestCountryDropDownBox(node);
  });
  factory.AddContainerMaker(DynMapItemDisplay::kClassName, [](SkinNode* node, AppElementFactory& asking) -> SkinContainer* {
    auto* display = new (std::nothrow) DynMapItemDisplay(node);
    if (display != nullptr) display->SetIconRegistry(static_cast<IconRegistry*>(asking.GetIconRegistry()));
    return display;
  });
}
