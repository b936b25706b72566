// Device contexts that draw into a part of a shared surface: the device contexts of windows.
// The windows slice makes one per GetDC/BeginPaint over the screen's surface bitmap, with the
// window's rectangle as the area and the part of the window that other windows leave visible as
// the visible region. Drawing coordinates are relative to the area's top-left corner, clip
// regions selected into such a context too; drawing never leaves the area and the visible region.
// DeleteDC ends them. A bitmap cannot be selected into them.
#pragma once

#include "platform/Types.h"

namespace ce {

namespace gdi {
class Region;
}

HDC CreateSurfaceDC(HBITMAP surface, const RECT& area);
BOOL SetSurfaceDCArea(HDC dc, const RECT& area);
// The visible region in surface coordinates (copied); null makes the whole area visible.
BOOL SetSurfaceDCVisibleRgn(HDC dc, HRGN visible);
BOOL SetSurfaceDCVisibleRegion(HDC dc, const gdi::Region& visible);

}  // namespace ce
