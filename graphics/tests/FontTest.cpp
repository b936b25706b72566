/*
 * Checks how fonts are registered, created and drawn. The registry test uses a counting factory in
 * place of real fonts, so that id rules, the choice of default and the release of fonts can be
 * observed without GDI. The system font tests set up a factory, create a font from it and compare
 * the result with what GDI reports for the handle. The last test selects one font into two
 * renderers over the same surface, and only the GDI one may measure or draw with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/font/GraphicsLib_FontRegistry.h"
#include "graphics/font/GraphicsLib_SystemFont.h"
#include "graphics/render/GdiRenderer.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/surface/DibSurface.h"
#include "platform/Gdi.h"

namespace {

class CountingFont : public GraphicsLib_Font {
 public:
  CountingFont(int id, int* released) : id_(id), released_(released) {}
  ~CountingFont() override { ++*released_; }
  int GetId() const override { return id_; }
  int GetHeight() override { return 0; }
  int GetAscent() override { return 0; }
  int GetDescent() override { return 0; }
  bool DrawText(Renderer*, const char*, const GfxRect*, int, std::int16_t) override { return false; }
  bool MeasureText(Renderer*, const char*, int, int*, int*, std::int16_t) override { return false; }
  int IsBitmapFont() const override { return 1; }

 private:
  int id_;
  int* released_;
};

class CountingFactory : public GraphicsLib_FontFactory {
 public:
  GraphicsLib_Font* CreateFont(int id) override {
    if (refuse) return nullptr;
    return new CountingFont(id, &released);
  }
  // When set, CreateFont returns null, which lets a test see how Register handles a factory that
  // fails.
  bool refuse = false;
  int released = 0;
};

// Ends the registry through its own Release instead of delete, also when an assertion leaves the
// test early.
struct RegistryDeleter {
  void operator()(GraphicsLib_FontRegistry* r) const { r->Release(); }
};

// Passing -1 asks for an automatic id, counted up from 0x10000; explicit ids must lie from 0 to
// 0xFFFF. Keeping the two ranges apart means an automatic id can't meet an explicit one. The first
// font registered becomes the default, and later registrations leave it alone.
TEST(FontRegistryTest, IdRules) {
  std::unique_ptr<GraphicsLib_FontRegistry, RegistryDeleter> registry(CreateFontRegistry());
  CountingFactory factory;
  EXPECT_EQ(registry->GetDefault(), -1);
  EXPECT_EQ(registry->Register(nullptr, 3), -1);
  EXPECT_EQ(registry->Register(&factory, -1), 0x10000);
  EXPECT_EQ(registry->GetDefault(), 0x10000);
  // Id 3 is still free here, because the earlier call with a null factory failed without claiming
  // it.
  EXPECT_EQ(registry->Register(&factory, 3), 3);
  EXPECT_EQ(registry->GetDefault(), 0x10000);
  EXPECT_EQ(registry->Register(&factory, -1), 0x10001);
  EXPECT_EQ(registry->Register(&factory, 0x10000), -1);  // explicit ids stay below 0x10000
  EXPECT_EQ(registry->Register(&factory, 3), -1);        // in use
  EXPECT_EQ(registry->Register(&factory, -7), -1);
  factory.refuse = true;
  EXPECT_EQ(registry->Register(&factory, 4), -1);
  // A refused creation must not leave an entry behind under the id.
  EXPECT_FALSE(registry->Contains(4));
  factory.refuse = false;

  EXPECT_TRUE(registry->Contains(3));
  ASSERT_NE(registry->GetFont(3), nullptr);
  EXPECT_EQ(registry->GetFont(3)->GetId(), 3);
  EXPECT_EQ(registry->GetFont(5), nullptr);

  EXPECT_FALSE(registry->SetDefault(-5));
  EXPECT_FALSE(registry->SetDefault(5));
  EXPECT_TRUE(registry->SetDefault(3));
  EXPECT_EQ(registry->GetDefault(), 3);

  EXPECT_FALSE(registry->Unregister(5));
  EXPECT_TRUE(registry->Unregister(3));  // the default: the first remaining id takes over
  EXPECT_EQ(factory.released, 1);
  const int next = registry->GetDefault();
  // Either automatic id is accepted, so the test doesn't depend on the order in which the registry
  // keeps its fonts.
  EXPECT_TRUE(next == 0x10000 || next == 0x10001) << next;
  EXPECT_TRUE(registry->Unregister(0x10000));
  EXPECT_TRUE(registry->Unregister(0x10001));
  EXPECT_EQ(registry->GetDefault(), -1);
  EXPECT_EQ(factory.released, 3);

  EXPECT_EQ(registry->Register(&factory, 9), 9);  // the only font becomes the default
  EXPECT_EQ(registry->GetDefault(), 9);
  // The factory was declared after the registry and is destroyed before it, so the registry is
  // emptied here while the counter its fonts write to still exists.
  registry.reset();
  EXPECT_EQ(factory.released, 4);  // the registry releases what it still holds
}

TEST(SystemFontTest, FactoryCodesAndFormats) {
  EXPECT_EQ(GraphicsLib_SystemFontFactory::CharsetValue(9), 255);
  EXPECT_EQ(GraphicsLib_SystemFontFactory::CharsetValue(0), 1);
  EXPECT_EQ(GraphicsLib_SystemFontFactory::CharsetValue(1), 0);
  EXPECT_EQ(GraphicsLib_SystemFontFactory::CharsetValue(14), 163);
  // Code 15 gives the same value as code 0.
  EXPECT_EQ(GraphicsLib_SystemFontFactory::CharsetValue(15), 1);
  EXPECT_EQ(GraphicsLib_SystemFontFactory::FamilyValue(5), 0);
  EXPECT_EQ(GraphicsLib_SystemFontFactory::FamilyValue(4), 0x20);
  EXPECT_EQ(GraphicsLib_SystemFontFactory::FamilyValue(0), 0x50);
  // The three results share 0x800; code 0x12 adds 0x25 to it and 0x44 adds 0x22.
  EXPECT_EQ(GraphicsLib_SystemFont::FormatFor(0x12), 0x825u);
  EXPECT_EQ(GraphicsLib_SystemFont::FormatFor(0), 0x800u);
  EXPECT_EQ(GraphicsLib_SystemFont::FormatFor(0x44), 0x822u);
}

TEST(SystemFontTest, FactoryNeedsAFaceAndAHeight) {
  std::unique_ptr<GraphicsLib_SystemFontFactory> factory(CreateSystemFontFactory());
  EXPECT_EQ(factory->CreateFont(1), nullptr);  // no face
  factory->SetFace("", 12);
  EXPECT_EQ(factory->CreateFont(1), nullptr);
  factory->SetFace("Tahoma", 0);
  EXPECT_EQ(factory->CreateFont(1), nullptr);
  factory->SetFace(nullptr, 0x10000);  // keeps the face; the low 16 bits of the height are 0
  EXPECT_EQ(factory->CreateFont(1), nullptr);
  // A null face keeps "Tahoma" from the earlier call, so only the height changes and creation can
  // succeed at last.
  factory->SetFace(nullptr, 14);
  factory->SetWeight(7);
  factory->SetStyle(3);
  GraphicsLib_Font* font = factory->CreateFont(42);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetId(), 42);
  EXPECT_EQ(font->GetHeight(), 14);
  EXPECT_EQ(font->IsBitmapFont(), 0);
  EXPECT_GT(font->GetAscent(), 0);
  EXPECT_GT(font->GetDescent(), 0);
  // What the platform made of the description.
  ce::HDC dc = ce::CreateCompatibleDC(nullptr);
  ce::HGDIOBJ old = ce::SelectObject(dc, static_cast<GraphicsLib_SystemFont*>(font)->GetHandle());
  ce::TEXTMETRICW metrics{};
  ASSERT_TRUE(ce::GetTextMetricsW(dc, &metrics));
  // Weight 7 reaches GDI as 700, and style 3 as italic and underlined without strikeout.
  EXPECT_EQ(metrics.tmWeight, 700);
  EXPECT_EQ(metrics.tmItalic, 1);
  EXPECT_EQ(metrics.tmUnderlined, 1);
  EXPECT_EQ(metrics.tmStruckOut, 0);
  EXPECT_EQ(metrics.tmHeight, 14);
  // GDI won't properly delete a font that is still selected into a device context, so the old one
  // goes back before the font is released.
  ce::SelectObject(dc, old);
  ce::DeleteDC(dc);
  font->Release();
}

TEST(SystemFontTest, DrawsOnlyForGdiKindsAndNearItsAngle) {
  std::unique_ptr<GraphicsLib_SystemFontFactory> factory(CreateSystemFontFactory());
  factory->SetFace("Tahoma", 16);
  std::unique_ptr<GraphicsLib_Font, void (*)(GraphicsLib_Font*)> font(factory->CreateFont(1),
                                                                       [](GraphicsLib_Font* f) { f->Release(); });
  ASSERT_NE(font, nullptr);
  Surface* surface = CreateDibSurface(64, 24, PixelFormats::kRgb565);
  Renderer* gdi = CreateGdiRenderer(surface);
  Renderer* direct = CreateDirectRenderer(surface);
  // The renderers are given the address of this local, which therefore has to last until they are
  // finished with it.
  FontRef ref{true, font.get()};
  gdi->SelectFont(&ref);
  direct->SelectFont(&ref);
  ASSERT_TRUE(gdi->Begin());
  ASSERT_TRUE(direct->Begin());
  int width = 0, height = 0;
  EXPECT_TRUE(gdi->MeasureText("Ab", 0, &width, &height, 5));
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_TRUE(gdi->MeasureText("Ab", 0, &width, &height, -5));
  // Five units either way from the font's own angle are accepted; six are refused.
  EXPECT_FALSE(gdi->MeasureText("Ab", 0, &width, &height, 6));
  EXPECT_FALSE(direct->MeasureText("Ab", 0, &width, &height, 0));  // kind 2
  EXPECT_FALSE(font->DrawText(nullptr, "Ab", nullptr, 0, 0));

  gdi->pen.colour = Color4{255, 255, 255, 255};
  const GfxRect box{0, 0, 63, 23};
  EXPECT_TRUE(gdi->DrawText("Ab", &box, 0x12, 0));
  int lit = 0;
  for (int y = 0; y < 24; ++y) {
    // RGB565 takes two bytes a pixel, hence 2 * x. Looking at the first byte is enough, since
    // white sets bits in both.
    for (int x = 0; x < 64; ++x) lit += (surface->GetBits()[y * surface->GetStride() + 2 * x] != 0);
  }
  EXPECT_GT(lit, 10);
  direct->End();
  gdi->End();
  // The renderers were built on the surface, so they are released before it.
  direct->Release();
  gdi->Release();
  surface->Release();
}

}  // namespace
