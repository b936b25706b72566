#include "guidanceui/GuidanceElementMakers.h"

#include <new>

#include "app/screen/AppElementFactory.h"
#include "guidanceui/IconPanel.h"
#include "mapview/ElementDataSources.h"

void AddGuidanceElementMakers(AppElementFactory& factory, ElementDataSources& sources) {
  factory.AddElementMaker(IconPanel::kClassName, [&sources](SkinNode* node, AppElementFactory&) -> SkinElement* {
    auto* panel = new (std::nothrow) IconPanel(node);
    if (panel != nullptr) panel->SetObservable(&sources.GetGpsStatusModel().GetObservable());
    return panel;
  });
}
