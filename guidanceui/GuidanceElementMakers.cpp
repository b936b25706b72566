#include "guidanceui/GuidanceElementMakers.h"

#include <new>

#include "app/screen/AppElementFactory.h"
#include "guidanceui/BitmapIconPanel.h"
#include "guidanceui/BitmapLaneInformation.h"
#include "guidanceui/IconPanel.h"
#include "mapview/ElementDataSources.h"

namespace {

// The maker of an element class that draws the manoeuvre status: it gets the status observable
// before it is created.
template <typename Element>
void AddStatusElementMaker(AppElementFactory& factory, ElementDataSources& sources) {
  factory.AddElementMaker(Element::kClassName, [&sources](SkinNode* node, AppElementFactory&) -> SkinElement* {
    auto* element = new (std::nothrow) Element(node);
    if (element != nullptr) element->SetObservable(&sources.GetGpsStatusModel().GetObservable());
    return element;
  });
}

}  // namespace

void AddGuidanceElementMakers(AppElementFactory& factory, ElementDataSources& sources) {
  AddStatusElementMaker<IconPanel>(factory, sources);
  AddStatusElementMaker<BitmapIconPanel>(factory, sources);
  AddStatusElementMaker<BitmapLaneInformation>(factory, sources);
}
