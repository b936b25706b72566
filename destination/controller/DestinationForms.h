// Opening and closing the destination controller's skin forms: plain screen forms (the menus and
// the forms whose buttons only send actions) and the placeholder area that stands in for a screen
// still to come, labelled (element 2) with the name of the form it stands for.
#pragma once

#include "app/screen/AreaRect.h"

class ISkinHost;
class ScreenForm;
class SkinForm;
class SkinMessageHandler;

namespace DestinationForms {

inline constexpr const char* kPlaceholderArea = "DestinationPlaceholderArea";

// Null when the host cannot open the form (among others, when the skin has no form of the name).
SkinForm* OpenPlain(ISkinHost* host, const char* name, const AreaRect& rect, SkinMessageHandler* handler);
// Opens the form under the skin form's name; the form is deleted when it cannot be opened.
SkinForm* OpenForm(ISkinHost* host, const char* name, ScreenForm* form, const AreaRect& rect,
                   SkinMessageHandler* handler);
// Closes the named skin form and deletes the form; a null form is ignored.
void Close(ISkinHost* host, const char* name, SkinForm* form);

}  // namespace DestinationForms
