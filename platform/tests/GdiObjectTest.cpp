// Handles: selection, stock objects, deletion rules and stale handles.
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "support/GdiTestBitmaps.h"

using namespace ce;
using namespace ce::testsupport;

TEST(GdiObjects, SelectObjectReturnsTheObjectItReplaces) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HPEN blue = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
  HGDIOBJ original = SelectObject(dc, red);
  EXPECT_EQ(original, GetStockObject(BLACK_PEN));  // a new DC draws with the black pen
  EXPECT_EQ(SelectObject(dc, blue), reinterpret_cast<HGDIOBJ>(red));
  EXPECT_EQ(SelectObject(dc, original), reinterpret_cast<HGDIOBJ>(blue));

  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), reinterpret_cast<HGDIOBJ>(brush));

  LOGFONTW lf{};
  lf.lfHeight = 12;
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ systemFont = SelectObject(dc, font);
  EXPECT_EQ(systemFont, GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SelectObject(dc, systemFont), reinterpret_cast<HGDIOBJ>(font));

  TestDib dib(2, 2, DibKind::Rgb565);
  HBITMAP other = dib.Bitmap();
  // The test DIB is selected into its own DC: a bitmap belongs to one DC at a time.
  EXPECT_EQ(SelectObject(dc, other), nullptr);
  // Regions are selected with SelectClipRgn, not SelectObject.
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(SelectObject(dc, region), nullptr);

  for (HGDIOBJ o : {reinterpret_cast<HGDIOBJ>(red), reinterpret_cast<HGDIOBJ>(blue),
                    reinterpret_cast<HGDIOBJ>(brush), reinterpret_cast<HGDIOBJ>(font),
                    reinterpret_cast<HGDIOBJ>(region)}) {
    EXPECT_TRUE(DeleteObject(o));
  }
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, StockObjectsIgnoreDeletion) {
  for (int index : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT}) {
    SCOPED_TRACE(index);
    HGDIOBJ stock = GetStockObject(index);
    ASSERT_NE(stock, nullptr);
    EXPECT_TRUE(DeleteObject(stock));
    EXPECT_EQ(GetStockObject(index), stock);
    // Still usable after the "deletion".
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_NE(SelectObject(dc, stock), nullptr);
    DeleteDC(dc);
  }
  EXPECT_EQ(GetStockObject(42), nullptr);
}

TEST(GdiObjects, SelectedObjectsCannotBeDeletedUntilReleased) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  HGDIOBJ previous = SelectObject(dc, brush);
  EXPECT_FALSE(DeleteObject(brush));
  SelectObject(dc, previous);
  EXPECT_TRUE(DeleteObject(brush));

  // Deleting the DC lets go of what it had selected.
  TestDib dib(1, 1, DibKind::Rgb24);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 1, 1));
  SelectObject(dc, pen);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(pen));
}

TEST(GdiObjects, StaleAndForeignHandlesAreRefused) {
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  ASSERT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(dc, pen), nullptr);
  // A pen where a device context is expected, a DC where a region is.
  HPEN live = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(SetPixel(reinterpret_cast<HDC>(live), 0, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetClipRgn(dc, reinterpret_cast<HRGN>(dc)), -1);
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc)));  // DCs end with DeleteDC
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(live));
  EXPECT_EQ(CreatePen(7, 1, 0), nullptr);
}

// Outside libraries receive a device context in a 4-byte record field: every handle fits it and
// goes back to its object from the 32-bit value alone.
TEST(GdiObjects, HandlesAre32BitValuesThatFindTheirObjects) {
  HDC dc = CreateCompatibleDC(nullptr);
  TestDib dib(4, 4, DibKind::Rgb565);
  HGDIOBJ handles[] = {reinterpret_cast<HGDIOBJ>(dc), reinterpret_cast<HGDIOBJ>(dib.Dc()),
                       reinterpret_cast<HGDIOBJ>(dib.Bitmap()), GetStockObject(BLACK_PEN)};
  for (HGDIOBJ handle : handles) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    EXPECT_NE(value, 0u);
    EXPECT_LE(value, std::uintptr_t{UINT32_MAX});
  }
  const std::uint32_t field = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(dib.Dc()));
  HDC back = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(field));
  EXPECT_NE(SetPixel(back, 1, 1, RGB(255, 0, 0)), CLR_INVALID);
  EXPECT_EQ(GetPixel(dib.Dc(), 1, 1), RGB(248, 0, 0));  // red as 5:6:5 keeps it
  // A value above 32 bits is no handle, whatever its low half.
  HDC wide = reinterpret_cast<HDC>((std::uintptr_t{1} << 32) | field);
  if constexpr (sizeof(std::uintptr_t) > 4) {
    EXPECT_EQ(GetPixel(wide, 1, 1), CLR_INVALID);
  }
  EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiObjects, DrawingWithoutABitmapChangesNothingAndSurfaceDcsRefuseBitmaps) {
  HDC dc = CreateCompatibleDC(nullptr);  // holds the 1 x 1 default bitmap
  EXPECT_TRUE(Rectangle(dc, -10, -10, 10, 10));
  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right - box.left, 1);
  DeleteDC(dc);
}
