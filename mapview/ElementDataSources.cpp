/*
 * Attaches both data sources to the guidance snapshot of the factory's current engine and equips
 * each distance box the factory makes with the signposts and the style table.
 */
#include "mapview/ElementDataSources.h"

#include <new>

#include "app/screen/AppElementFactory.h"
#include "mapview/ManouevreDistanceElement.h"
#include "navengine/NavEngineApi.h"

ElementDataSources::ElementDataSources() { styles_.Fill(); }

void ElementDataSources::SetNavigationSource(NavEngineApi* engine) {
  GuidanceInfo* guidance = engine != nullptr ? engine->GetGuidanceInfo() : nullptr;
  signposts_.Attach(guidance);
  status_.SetSource(guidance);
}

void ElementDataSources::Register(AppElementFactory& factory) {
  // Both lambdas keep a pointer to this object, so it must outlive the factory's use of them.
  factory.AddNavigationSourceListener([this](NavEngineApi* engine) { SetNavigationSource(engine); });
  // The engine already set is fetched here, because the listener is only handed to the factory on
  // the line before.
  SetNavigationSource(factory.GetNavigationSource());
  factory.AddElementMaker(ManouevreDistanceElement::kClassName, [this](SkinNode* node, AppElementFactory& asking) {
    auto* element = new (std::nothrow) ManouevreDistanceElement(node);
    if (element == nullptr) return static_cast<SkinElement*>(nullptr);
    element->SetSignpostObservable(&signposts_.GetObservable());
    element->SetStyleTable(&styles_);
    NavEngineApi* engine = asking.GetNavigationSource();
    element->AttachGuidanceInfo(engine != nullptr ? engine->GetGuidanceInfo() : nullptr);
    return static_cast<SkinElement*>(element);
  });
}
