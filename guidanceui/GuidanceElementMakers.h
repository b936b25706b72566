// Registers the guidance screens' element classes with the program's element factory: the
// manoeuvre icons "IconPanel" and "BitmapIconPanel" and the lanes "BitmapLaneInformation", which
// get the manoeuvre status observable of the data sources before they are created.
#pragma once

class AppElementFactory;
class ElementDataSources;

void AddGuidanceElementMakers(AppElementFactory& factory, ElementDataSources& sources);
