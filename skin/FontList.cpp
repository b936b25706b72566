/*
 * Turns comma-separated font descriptions into registered fonts, and draws and measures text with
 * them. AddFont takes the bitmap or the system path; each fills a factory, registers it under the
 * id and wraps the font it gets back in an object that the map owns. The wrapper unregisters its
 * font when destroyed, so wrappers must go while the registry they share still exists.
 */
#include "skin/FontList.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "foundation/TextFunctions.h"
#include "graphics/font/GraphicsLib_BitmapFontFactory.h"
#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/font/GraphicsLib_FontRegistry.h"
#include "graphics/font/GraphicsLib_SystemFont.h"
#include "graphics/render/Renderer.h"
#include "platform/Text.h"

namespace {
constexpr size_t kMaxSpec = 512;
constexpr int kAnsiCharset = 1;
constexpr int kOemCharset = 9;

// The result has at least one item, so callers may read the first without a check. Empty items are
// kept to hold the positions: "Face,12,,SWISS" gives four items, the third empty. Text after the
// first 512 characters is ignored.
std::vector<std::string> SplitAtCommas(const char* spec) {
  std::vector<std::string> items(1);
  const size_t length = std::min(std::strlen(spec), kMaxSpec);
  for (size_t i = 0; i < length; ++i) {
    if (spec[i] == ',') {
      items.emplace_back();
    } else {
      items.back() += spec[i];
    }
  }
  return items;
}

bool Is(const std::string& text, const char* word) { return CompareTextsNoCase(text.c_str(), word) == 0; }

// The code is the position in the table counted from one: "BOLD" at index 6 gives 7. The fallback
// 4 equals "NORMAL".
int WeightCode(const std::string& text) {
  static const char* const kWeights[] = {"THIN", "EXTRALIGHT", "LIGHT", "NORMAL", "MEDIUM",
                                         "SEMIBOLD", "BOLD", "EXTRABOLD", "HEAVY"};
  for (int i = 0; i < 9; ++i) {
    if (Is(text, kWeights[i])) return i + 1;
  }
  return 4;  // "DONTCARE" and anything else
}

// These codes count from zero, unlike the weights: "SWISS" gives 4, and 5 stands for no match.
int FamilyCode(const std::string& text) {
  static const char* const kFamilies[] = {"DECORATIVE", "MODERN", "ROMAN", "SCRIPT", "SWISS"};
  for (int i = 0; i < 5; ++i) {
    if (Is(text, kFamilies[i])) return i;
  }
  return 5;  // "DONTCARE" and anything else
}
}  // namespace

// ---- SkinFont.

SkinFont::~SkinFont() {
  // The registry must still be alive here; ~FontList clears its fonts before it releases the
  // registry.
  if (registry_ && font_) registry_->Unregister(font_->GetId());
  font_ = nullptr;
  registry_ = nullptr;
}

int SkinFont::DrawText(Renderer* renderer, int angle, const char* text, int x1, int x2, int y1, int y2, int flags) {
  if (!font_ || !renderer) return 0;
  GfxRect rect;
  rect.left = x1;
  rect.top = y1;
  rect.right = x2;
  rect.bottom = y2;
  // Through the renderer, which makes the font and the pen colour current on its device first.
  SelectInto(renderer);
  return renderer->DrawText(text, &rect, flags, static_cast<std::int16_t>(angle)) ? 1 : 0;
}

// Without a font or renderer the result is 0 and width and height keep the caller's values.
int SkinFont::Measure(Renderer* renderer, int angle, const char* text, int& width, int& height) {
  if (!font_ || !renderer) return 0;
  SelectInto(renderer);
  return renderer->MeasureText(text, 0, &width, &height, static_cast<std::int16_t>(angle)) ? 1 : 0;
}

void SkinFont::SelectInto(Renderer* renderer) {
  FontRef ref;
  ref.font = font_;
  renderer->SelectFont(&ref);
}

int SkinFont::GetAscent() { return font_ ? font_->GetAscent() : 0; }

ce::HFONT SkinFont::GetPlatformHandle() {
  // The cast below holds only for system fonts, so bitmap fonts must be turned away first.
  if (!font_ || IsBitmapFont()) return nullptr;
  return static_cast<GraphicsLib_SystemFont*>(font_)->GetHandle();
}

int BitmapSkinFont::GetHeight() { return font_ ? font_->GetHeight() : 0; }

// ---- FontList.

FontList::FontList() : registry_(CreateFontRegistry()) {}

FontList::~FontList() {
  fonts_.clear();
  if (registry_) registry_->Release();
}

bool FontList::AddFont(int id, const char* spec, GraphicsLib_ImageManager* images, const PathResolver& resolve) {
  // A missing description or registry fails before the erase and keeps the earlier font of the id;
  // a failure after it leaves the id without a font.
  if (!spec || !registry_) return false;
  // The font of the id goes first, so that the registry's id is free for the new one.
  fonts_.erase(id);
  SkinFont* font =
      std::strstr(spec, ".bf") ? MakeBitmapFont(id, spec, images, resolve) : MakeSystemFont(id, spec);
  if (!font) return false;
  fonts_[id].reset(font);
  return true;
}

SkinFont* FontList::GetFont(int id) const {
  auto it = fonts_.find(id);
  return it == fonts_.end() ? nullptr : it->second.get();
}

SkinFont* FontList::MakeSystemFont(int id, const char* spec) {
  std::vector<std::string> items = SplitAtCommas(spec);
  int charset = kAnsiCharset;
  // Dropping the prefix moves the other items to their usual places: "oem,Face,12" becomes "Face",
  // "12". A lone "oem" leaves an empty list, which the size check catches before items[0] is read.
  if (Is(items.front(), "oem")) {
    items.erase(items.begin());
    charset = kOemCharset;
  }
  if (items.size() < 2 || items[0].empty() || items[1].empty()) return nullptr;
  std::unique_ptr<GraphicsLib_SystemFontFactory> factory(CreateSystemFontFactory());
  if (!factory) return nullptr;
  // Only the low 16 bits are kept, and text that does not start with a number gives 0.
  const int height = static_cast<std::uint16_t>(std::strtoul(items[1].c_str(), nullptr, 10));
  factory->SetFace(items[0].c_str(), height);
  factory->SetCharset(charset);
  factory->SetWeight(items.size() > 2 ? WeightCode(items[2]) : 4);
  factory->SetFamily(items.size() > 3 ? FamilyCode(items[3]) : 5);
  if (items.size() > 4 && Is(items[4], "ITALIC")) factory->SetStyle(1);
  const int registered = registry_->Register(factory.get(), id);
  // The lookup below uses the id that Register returns, with -1 meaning that nothing was
  // registered.
  if (registered == -1) return nullptr;
  return new SystemSkinFont(id, registry_->GetFont(registered), registry_, height);
}

// A bitmap font's glyph codes are the bytes of one code page: under another active code page the
// skin's "<name>_<page>.bf" beside the named file holds the same font with that page's letters.
std::string FontList::ResolveBitmapFontFile(const std::string& name, const PathResolver& resolve) {
  const unsigned codePage = ce::GetACP();
  const std::size_t dot = name.rfind(".bf");
  // With "small.bf" and code page 1251 this tries "small_1251.bf". If that file cannot be resolved
  // or does not exist, the named file is used.
  if (codePage != kFontsCodePage && dot != std::string::npos) {
    const std::string variant = name.substr(0, dot) + "_" + std::to_string(codePage) + name.substr(dot);
    const std::string path = resolve(variant.c_str());
    if (!path.empty() && FileExists(path.c_str())) return path;
  }
  return resolve(name.c_str());
}

SkinFont* FontList::MakeBitmapFont(int id, const char* spec, GraphicsLib_ImageManager* images,
                                   const PathResolver& resolve) {
  // Calling an empty std::function would throw, so a missing resolver is refused here.
  if (!images || !resolve) return nullptr;
  const std::vector<std::string> items = SplitAtCommas(spec);
  // AddFont finds ".bf" anywhere in the description, but the glyph file must be the first item.
  if (items[0].find(".bf") == std::string::npos) return nullptr;
  const std::string first = ResolveBitmapFontFile(items[0], resolve);
  if (first.empty()) return nullptr;
  std::string second;
  // The outline file is optional, and a second item without ".bf" is ignored. One that is named
  // but cannot be resolved fails the whole font.
  if (items.size() > 1 && items[1].find(".bf") != std::string::npos) {
    second = ResolveBitmapFontFile(items[1], resolve);
    if (second.empty()) return nullptr;
  }
  std::unique_ptr<GraphicsLib_BitmapFontFactory> factory(CreateBitmapFontFactory(images));
  if (!factory) return nullptr;
  factory->SetGlyphFile(first.c_str());
  if (!second.empty()) factory->SetOutlineGlyphFile(second.c_str());
  const int registered = registry_->Register(factory.get(), id);
  if (registered == -1) return nullptr;
  return new BitmapSkinFont(id, registry_->GetFont(registered), registry_);
}
