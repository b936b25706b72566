// The device's drawing services: a software GDI over device-independent bitmaps.
//
// Handles name objects of a process-wide table; every call validates its handles and fails
// (null, FALSE, 0 or CLR_INVALID as the call's convention says) on a stale or wrong one.
// Coordinates are pixels, x to the right, y downwards. Rectangles exclude their right column and
// bottom row, as in the calls' own convention.
#pragma once

#include "platform/Types.h"

namespace ce {

// ---- constants -------------------------------------------------------------------------------

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// Bitmap header compression codes.
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020u;
constexpr DWORD BLACKNESS = 0x00000042u;
constexpr DWORD WHITENESS = 0x00FF0062u;
// A MaskBlt operation: foreground (mask bit 1) and background (mask bit 0) raster operations.
constexpr DWORD MAKEROP4(DWORD fore, DWORD back) { return ((back << 8) & 0xFF000000u) | fore; }
// The operation that leaves the destination as it is (for the background of MAKEROP4).
constexpr DWORD DSTCOPY = 0x00AA0029u;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_NULL = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;

// Region types (results of the region calls) and combine modes.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Font fields.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE MAC_CHARSET = 77;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;
constexpr int LF_FACESIZE = 32;

// DrawText formats. Lines break at CR, LF and CR LF only (DT_WORDBREAK is not supported).
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;   // with DT_SINGLELINE
constexpr UINT DT_BOTTOM = 0x0008;    // with DT_SINGLELINE
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// ---- structures ------------------------------------------------------------------------------

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

struct BITMAPINFOHEADER {
  DWORD biSize;           // 40
  LONG biWidth;           // pixels
  LONG biHeight;          // pixels; negative: rows stored top row first, else bottom row first
  WORD biPlanes;          // 1
  WORD biBitCount;        // 1, 4, 8, 16, 24 or 32
  DWORD biCompression;    // BI_RGB or BI_BITFIELDS (16 and 32 bits per pixel)
  DWORD biSizeImage;      // not read
  LONG biXPelsPerMeter;   // not read
  LONG biYPelsPerMeter;   // not read
  DWORD biClrUsed;        // colour-table entries given (0: all 2^bits for 8 bits or less)
  DWORD biClrImportant;   // not read
};

// A bitmap description for CreateDIBSection. The masks and the colour table have fields of their
// own (instead of sharing the memory after the header) so that callers fill them by name.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  DWORD bmiMasks[3];       // red, green, blue masks for BI_BITFIELDS
  RGBQUAD bmiColors[256];  // colour table for 1, 4 and 8 bits per pixel
};

struct BITMAP {
  LONG bmType;        // 0
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // bytes per row, padded to 4
  WORD bmPlanes;      // 1
  WORD bmBitsPixel;
  void* bmBits;
};

struct LOGFONTW {
  LONG lfHeight;       // > 0: cell height in pixels; < 0: character height; 0: default
  LONG lfWidth;
  LONG lfEscapement;   // tenths of a degree
  LONG lfOrientation;  // tenths of a degree
  LONG lfWeight;       // 100 .. 900, 400 normal, 700 bold
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
  LONG tmHeight;  // ascent + descent: the cell height and the distance between lines
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};

// ---- objects ---------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);  // stock objects: ignored (TRUE); selected objects: FALSE
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // returns the object it replaces, null on failure
// Fills a BITMAP for a bitmap handle; returns the bytes written, 0 on failure.
int GetObject(HGDIOBJ object, int size, void* out);

// A bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel with zeroed pixel memory at *bits (rows padded
// to 4 bytes, in the order the height's sign gives). 16 and 32 bits take one-run, non-overlapping
// masks with BI_BITFIELDS, else 5:5:5 and 8:8:8. An 8-bit table of all zero entries makes the
// bytes grey levels. Null (and *bits null) for anything else, for sides above 16384 pixels and
// above 256 MiB of pixels, and for a mapping section (not supported); the DC is not used.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFontIndirectW(const LOGFONTW* font);
inline HFONT CreateFontIndirect(const LOGFONTW* font) { return CreateFontIndirectW(font); }

COLORREF SetTextColor(HDC dc, COLORREF colour);  // previous colour, CLR_INVALID on failure
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);  // previous mode, 0 on failure
int GetBkMode(HDC dc);

// The drawing handles are distinct types; these take each of them where the calls above take any
// drawing object.
#define CE_GDI_OBJECT_OVERLOADS(H)                                                             \
  inline HGDIOBJ SelectObject(HDC dc, H object) {                                              \
    return SelectObject(dc, reinterpret_cast<HGDIOBJ>(object));                                \
  }                                                                                            \
  inline BOOL DeleteObject(H object) { return DeleteObject(reinterpret_cast<HGDIOBJ>(object)); } \
  inline int GetObject(H object, int size, void* out) {                                        \
    return GetObject(reinterpret_cast<HGDIOBJ>(object), size, out);                            \
  }
CE_GDI_OBJECT_OVERLOADS(HBITMAP)
CE_GDI_OBJECT_OVERLOADS(HPEN)
CE_GDI_OBJECT_OVERLOADS(HBRUSH)
CE_GDI_OBJECT_OVERLOADS(HFONT)
CE_GDI_OBJECT_OVERLOADS(HRGN)
#undef CE_GDI_OBJECT_OVERLOADS

// ---- regions ---------------------------------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int GetRgnBox(HRGN region, RECT* box);
int SelectClipRgn(HDC dc, HRGN region);  // copies the region; null removes the clip
int GetClipRgn(HDC dc, HRGN region);     // 1 copied, 0 no clip region, -1 error
int GetClipBox(HDC dc, RECT* box);       // the drawable part of the device context
BOOL InflateRect(RECT* rect, int dx, int dy);

// ---- pixels and blits ------------------------------------------------------------------------

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);  // colour written, or CLR_INVALID
COLORREF GetPixel(HDC dc, int x, int y);                   // CLR_INVALID outside clip or bitmap
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop);
BOOL MaskBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
             int sourceY, HBITMAP mask, int maskX, int maskY, DWORD rop);
// Copies the source (a bitmap or a memory device context) leaving out the pixels that equal the
// transparent colour in the source's own pixel format; stretches by nearest pixel.
BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE source,
                      int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                      COLORREF transparent);
inline BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HBITMAP source,
                             int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                             COLORREF transparent) {
  return TransparentImage(destination, x, y, width, height, reinterpret_cast<HANDLE>(source),
                          sourceX, sourceY, sourceWidth, sourceHeight, transparent);
}
inline BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HDC source,
                             int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                             COLORREF transparent) {
  return TransparentImage(destination, x, y, width, height, reinterpret_cast<HANDLE>(source),
                          sourceX, sourceY, sourceWidth, sourceHeight, transparent);
}

// ---- text ----
// Text is drawn in the selected font (an outline font chosen by face name, DejaVu where the
// machine lacks the face), grey-smoothed in the text colour; in OPAQUE background mode (the
// default) each line's cells are filled with the background colour first.
// A font whose escapement (or, when that is 0, orientation) is not 0 draws its text turned by
// that angle, counter-clockwise; DrawText then lays the turned text out by its bounding box and
// turns it about the centre of that box.

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size);
inline BOOL GetTextExtentPointW(HDC dc, const WCHAR* text, int count, SIZE* size) {
  return GetTextExtentPoint32W(dc, text, count, size);
}
// count -1: up to the terminator. Returns the height of the text (with DT_VCENTER or DT_BOTTOM
// the distance from the rectangle's top to the text's bottom), 0 on failure.
int DrawTextW(HDC dc, const WCHAR* text, int count, RECT* rect, UINT format);

// ---- shapes ----------------------------------------------------------------------------------

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// Fills the rectangle (right column and bottom row excluded) with the brush; no outline.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cornerWidth,
               int cornerHeight);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Polyline(HDC dc, const POINT* points, int count);

}  // namespace ce
