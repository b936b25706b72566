/*
 * Leaves start and end to SkinApplication; Get answers null for another application type.
 */
#include "app/frame/NavAppObject.h"

bool NavAppObject::InitInstance() { return SkinApplication::InitInstance(); }

void NavAppObject::ExitInstance() { SkinApplication::ExitInstance(); }

NavAppObject* NavAppObject::Get() { return dynamic_cast<NavAppObject*>(Application::Instance()); }
