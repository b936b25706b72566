// Registers the guidance screens' element classes with the program's element factory: the
// "IconPanel", which gets the manoeuvre status observable of the data sources before it is created.
#pragma once

class AppElementFactory;
class ElementDataSources;

void AddGuidanceElementMakers(AppElementFactory& factory, ElementDataSources& sources);
