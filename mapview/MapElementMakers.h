// The map screen's element classes, registered with the program's element factory.
#pragma once

class AppElementFactory;

void AddMapElementMakers(AppElementFactory& factory);
