/*
 * Gives the element factory the Make function of the scale, the two compass elements and the map
 * view, each under its class's own kClassName, the key the factory files it by.
 */
#include "mapview/MapElementMakers.h"

#include "app/screen/AppElementFactory.h"
#include "mapview/CompassBitmapElement.h"
#include "mapview/CompassPrimitiveElement.h"
#include "mapview/MapViewElement.h"
#include "mapview/ScaleElement.h"

void AddMapElementMakers(AppElementFactory& factory) {
  factory.AddElementMaker(ScaleElement::kClassName, ScaleElement::Make);
  factory.AddElementMaker(CompassBitmapElement::kClassName, CompassBitmapElement::Make);
  factory.AddElementMaker(CompassPrimitiveElement::kClassName, CompassPrimitiveElement::Make);
  factory.AddElementMaker(MapViewElement::kClassName, MapViewElement::Make);
}
