/*
 * Deletes the bitmaps here, where BitmapReference is a complete type.
 */
#include "skin/StateBitmapSet.h"

#include "skin/BitmapReference.h"

StateBitmapSet::StateBitmapSet() = default;

StateBitmapSet::~StateBitmapSet() = default;
