// Registers the guidance screens' element classes with the program's element factory: the
// manoeuvre icons "IconPanel" and "BitmapIconPanel" and the lanes "BitmapLaneInformation", which
// get the manoeuvre status observable of the data sources before they are created; the signpost
// panel "SignPostContainer" (a form class) and the road number "RoadIconElement", which get the signpost
// observable (with the national colours, or the factory's road icons and icon registry); and the
// framed sign text "SignPostElement", which follows the navigation source's guidance snapshot;
// the boxes that show only while there is something to say: the route calculation's progress
// "VanishingCalcProgressBox" and the traffic warning "VanishingTTIWarningButton" (both following
// the snapshot) and the status text "VanishingErrorBox"; the country choice "DCFreeDestCountryDropDownBox";
// and the item under a tap on the map "DynMapItemDisplay" (a form class), which gets the icon registry.
#pragma once

class AppElementFactory;
class ElementDataSources;

void AddGuidanceElementMakers(AppElementFactory& factory, ElementDataSources& sources);
