#include "app/screen/AppElementFactory.h"

#include "skin/SkinContainer.h"

// The program's classes, compared ignoring case after the toolkit's own, are made here as their
// screens arrive: "IconPanel", "BitmapIconPanel", "BitmapLaneInformation",
// "ManouevreDistanceElement", "RoadIconElement", "CompassBitmapElement", "CompassPrimitiveElement",
// "MapView", "DCFreeDestCountryDropDownBox", "VanishingErrorBox", "VanishingCalcProgressBox",
// "VanishingTTIWarningButton", "ScaleElement", "HorizonElement", "SignPostElement",
// "StandardKeybdDisplay"; the containers "SignPostContainer" and "DynMapItemDisplay". Until then
// such a name gives no element, as an unknown class does.

SkinElement* AppElementFactory::CreateElement(SkinNode* node) { return SkinElementFactory::CreateElement(node); }

SkinContainer* AppElementFactory::CreateContainer(SkinNode* node) { return SkinElementFactory::CreateContainer(node); }
