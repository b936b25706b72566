/*
 * Frees the held object in the destructor, skipping a null handle.
 */
#include "skin/GdiObjectHolder.h"

#include "platform/Gdi.h"

GdiObjectHolder::~GdiObjectHolder() {
  if (object_ != nullptr) ce::DeleteObject(object_);
}
