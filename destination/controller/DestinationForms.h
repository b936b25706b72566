// The destination controller's forms while the screens of its workflow are still to come: every
// menu type opens the skin's "DestinationPlaceholderMenu" and every area type its
// "DestinationPlaceholderArea", each labelled with the name of the form that the type stands for
// (menu element 1, area element 2), so that a picture of the screen shows which form is meant.
#pragma once

#include "app/screen/AreaRect.h"

class ISkinHost;
class SkinForm;

namespace DestinationForms {

inline constexpr const char* kMenuForm = "DestinationPlaceholderMenu";
inline constexpr const char* kAreaForm = "DestinationPlaceholderArea";

// The name of the form a menu or area type stands for; null for types without a form.
const char* MenuName(int type);
const char* AreaName(int type);

// Null for types without a form and when the host cannot open the form.
SkinForm* OpenMenu(ISkinHost* host, int type, const AreaRect& rect);
void CloseMenu(ISkinHost* host, int type, SkinForm* form);
SkinForm* OpenArea(ISkinHost* host, int type, const AreaRect& rect);
void CloseArea(ISkinHost* host, int type, SkinForm* form);

}  // namespace DestinationForms
