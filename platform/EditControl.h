// The platform's "edit" window class: a single-line text field that paints itself through its own
// window DC. It keeps a caret and a selection, takes typed characters (ANSI WM_CHAR bytes in the
// active code page, or UTF-16 units above 0xFF), Backspace, Delete, the arrows, Home and End
// (Shift extends the selection), and pointer presses and drags. Without ES_AUTOHSCROLL it refuses
// text wider than its client area; with it, the text scrolls to keep the caret in view.
//
// Messages: WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, EM_SETSEL (start -1 removes the selection,
// end -1 means the end of the text), EM_GETSEL, EM_REPLACESEL, WM_SETFONT (null: the stock system
// font), WM_GETFONT. Each change of its text, typed or set, sends WM_COMMAND with EN_CHANGE in the
// high half of wParam, its id in the low half and its window in lParam to its parent; before
// painting it asks the parent for colours with WM_CTLCOLOREDIT (device context, control window),
// whose answer is the background brush (0: black on white).
#pragma once

#include "platform/Types.h"

namespace ce {

inline constexpr const WCHAR* kEditClassName = u"edit";

}  // namespace ce
