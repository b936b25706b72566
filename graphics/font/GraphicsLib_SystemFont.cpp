/*
 * Draws and measures text through GDI on a renderer's device context, and creates the GDI fonts
 * behind it. The factory collects settings through its setters; CreateFont turns them into a
 * LOGFONTW and hands the resulting handle to a new font object. DrawText and MeasureText both go
 * through UsableDc, which decides whether this font can serve the renderer and angle, then convert
 * the text to UTF-16 and share FormatFor so that measured and drawn layouts agree.
 */
#include "graphics/font/GraphicsLib_SystemFont.h"

#include <cstring>
#include <new>
#include <vector>

#include "graphics/render/Renderer.h"
#include "platform/Gdi.h"
#include "platform/Text.h"

namespace {

// Text in the ANSI code page as UTF-16 with its terminator; empty on failure.
std::vector<char16_t> AnsiToWide(const char* text) {
  // Length -1 makes the count include the terminator, so an empty string still gives one element
  // and an empty vector means failure alone.
  const int needed = ce::MultiByteToWideChar(ce::CP_ACP, 0, text, -1, nullptr, 0);
  if (needed <= 0) return {};
  std::vector<char16_t> wide(static_cast<std::size_t>(needed));
  if (ce::MultiByteToWideChar(ce::CP_ACP, 0, text, -1, wide.data(), needed) <= 0) return {};
  return wide;
}

}  // namespace

// Takes ownership of the handle, which the destructor deletes.
GraphicsLib_SystemFont::GraphicsLib_SystemFont(int id, ce::HFONT handle, std::int16_t angle, std::uint16_t height)
    : id_(id), handle_(handle), angle_(angle), height_(height) {}

GraphicsLib_SystemFont::~GraphicsLib_SystemFont() {
  if (handle_ != nullptr) ce::DeleteObject(handle_);
}

void GraphicsLib_SystemFont::ReadMetrics() {
  if (handle_ == nullptr) return;
  // Metrics can be read only from a font selected into a device context, so a temporary memory
  // context serves here. The old font is selected back before the context goes, leaving handle_
  // free to be deleted later.
  ce::HDC dc = ce::CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  ce::HGDIOBJ old = ce::SelectObject(dc, handle_);
  ce::TEXTMETRICW metrics{};
  if (ce::GetTextMetricsW(dc, &metrics)) {
    ascent_ = metrics.tmAscent;
    descent_ = metrics.tmDescent;
  }
  if (old != nullptr) ce::SelectObject(dc, old);
  ce::DeleteDC(dc);
}

int GraphicsLib_SystemFont::GetAscent() {
  // 0 stands for not yet read. One successful read fills both ascent and descent; after a failed
  // one the next call tries again.
  if (ascent_ == 0) ReadMetrics();
  return ascent_;
}

int GraphicsLib_SystemFont::GetDescent() {
  if (descent_ == 0) ReadMetrics();
  return descent_;
}

ce::UINT GraphicsLib_SystemFont::FormatFor(int flags) {
  // Without DT_NOPREFIX, GDI would take '&' as an underline mark instead of drawing it.
  ce::UINT format = ce::DT_NOPREFIX;
  if (flags & kCentre) format |= ce::DT_CENTER;
  if (flags & kCentreVertically) format |= ce::DT_VCENTER;
  if (flags & kAlignBottom) format |= ce::DT_BOTTOM;
  if (flags & kAlignRight) format |= ce::DT_RIGHT;
  // GDI honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE, so either vertical flag
  // forces a single line.
  if (flags & (kCentreVertically | kAlignBottom | kSingleLineOrLeftWhenWide)) format |= ce::DT_SINGLELINE;
  return format;
}

ce::HDC GraphicsLib_SystemFont::UsableDc(Renderer* renderer, std::int16_t angle) const {
  if (renderer == nullptr) return nullptr;
  // The angle is fixed when the GDI font is created, so only requests within 5 degrees of it are
  // served: a font made for 90 accepts 85 to 95 and refuses 84.
  const int difference = static_cast<int>(angle) - static_cast<int>(angle_);
  if (difference > 5 || difference < -5) return nullptr;
  const int kind = renderer->GetKind();
  if (kind != Renderer::kKindGdi && kind != Renderer::kKindCombined) return nullptr;
  return renderer->GetDC();
}

bool GraphicsLib_SystemFont::DrawText(Renderer* renderer, const char* text, const GfxRect* rect, int flags,
                                      std::int16_t angle) {
  ce::HDC dc = UsableDc(renderer, angle);
  if (dc == nullptr || text == nullptr || rect == nullptr) return false;
  std::vector<char16_t> wide = AnsiToWide(text);
  if (wide.empty()) return false;
  // GDI excludes the right and bottom edges, while GfxRect includes them: columns 0 to 99 become 0
  // to 100.
  ce::RECT box{rect->left, rect->top, rect->right + 1, rect->bottom + 1};
  return ce::DrawTextW(dc, wide.data(), -1, &box, FormatFor(flags)) != 0;
}

bool GraphicsLib_SystemFont::MeasureText(Renderer* renderer, const char* text, int flags, int* width, int* height,
                                         std::int16_t angle) {
  ce::HDC dc = UsableDc(renderer, angle);
  if (dc == nullptr || text == nullptr) return false;
  std::vector<char16_t> wide = AnsiToWide(text);
  if (wide.empty()) return false;
  ce::RECT box{0, 0, 0, 0};
  // DT_CALCRECT draws nothing and only enlarges the box to fit the text, so its extent is the
  // size.
  if (ce::DrawTextW(dc, wide.data(), -1, &box, FormatFor(flags) | ce::DT_CALCRECT) == 0) return false;
  if (width != nullptr) *width = box.right - box.left;
  if (height != nullptr) *height = box.bottom - box.top;
  return true;
}

// Maps a charset code to the GDI constant by table position: 1 gives ANSI_CHARSET, while -1 or 15
// falls back to DEFAULT_CHARSET.
ce::BYTE GraphicsLib_SystemFontFactory::CharsetValue(int code) {
  static constexpr ce::BYTE kValues[] = {
      ce::DEFAULT_CHARSET,  ce::ANSI_CHARSET,     ce::BALTIC_CHARSET,   ce::CHINESEBIG5_CHARSET,
      ce::EASTEUROPE_CHARSET, ce::GB2312_CHARSET, ce::GREEK_CHARSET,    ce::HANGEUL_CHARSET,
      ce::MAC_CHARSET,      ce::OEM_CHARSET,      ce::RUSSIAN_CHARSET,  ce::SHIFTJIS_CHARSET,
      ce::SYMBOL_CHARSET,   ce::TURKISH_CHARSET,  ce::VIETNAMESE_CHARSET};
  static_assert(sizeof kValues == 15);
  return code >= 0 && code < 15 ? kValues[code] : ce::DEFAULT_CHARSET;
}

// Works the same way for families: 4 gives FF_SWISS, 5 gives FF_DONTCARE.
ce::BYTE GraphicsLib_SystemFontFactory::FamilyValue(int code) {
  static constexpr ce::BYTE kValues[] = {ce::FF_DECORATIVE, ce::FF_MODERN, ce::FF_ROMAN, ce::FF_SCRIPT, ce::FF_SWISS};
  return code >= 0 && code < 5 ? kValues[code] : ce::FF_DONTCARE;
}

bool GraphicsLib_SystemFontFactory::SetFace(const char* name, int height) {
  // A null name keeps the earlier face and changes the height alone. The copy is made before face_
  // is replaced, so running out of memory also keeps the old face.
  if (name != nullptr) {
    const std::size_t length = std::strlen(name);
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    if (copy) {
      std::memcpy(copy.get(), name, length + 1);
      face_ = std::move(copy);
    }
  }
  height_ = height;
  return true;
}

// This and the setters below store the raw value; CreateFont does the conversion, so they may be
// called in any order.
bool GraphicsLib_SystemFontFactory::SetWeight(int code) {
  weight_ = code;
  return true;
}
bool GraphicsLib_SystemFontFactory::SetAngle(int degrees) {
  angle_ = degrees;
  return true;
}
bool GraphicsLib_SystemFontFactory::SetStyle(int bits) {
  style_ = bits;
  return true;
}
bool GraphicsLib_SystemFontFactory::SetFamily(int code) {
  family_ = code;
  return true;
}
bool GraphicsLib_SystemFontFactory::SetCharset(int code) {
  charset_ = code;
  return true;
}

GraphicsLib_Font* GraphicsLib_SystemFontFactory::CreateFont(int id) {
  // Only the low 16 bits count, so a height of 0x10000 is refused like 0.
  const std::uint16_t height = static_cast<std::uint16_t>(height_ & 0xFFFF);
  if (!face_ || face_[0] == '\0' || height == 0) return nullptr;
  ce::LOGFONTW font{};
  font.lfHeight = height;
  // GDI takes tenths of a degree, so 90 becomes 900. The weight code counts hundreds: 7 becomes
  // 700, bold.
  font.lfOrientation = angle_ * 10;
  font.lfWeight = weight_ * 100;
  // Style bits combine: 5 is italic and struck out.
  font.lfItalic = (style_ & 1) ? 1 : 0;
  font.lfUnderline = (style_ & 2) ? 1 : 0;
  font.lfStrikeOut = (style_ & 4) ? 1 : 0;
  font.lfCharSet = CharsetValue(charset_);
  font.lfPitchAndFamily = FamilyValue(family_);
  const std::vector<char16_t> wide = AnsiToWide(face_.get());
  // Copies at most LF_FACESIZE - 1 characters without the terminator; the zeroed structure
  // supplies it, even for a name that is cut short.
  for (std::size_t i = 0; i + 1 < wide.size() && i < ce::LF_FACESIZE - 1; ++i) font.lfFaceName[i] = wide[i];
  ce::HFONT handle = ce::CreateFontIndirectW(&font);
  if (handle == nullptr) return nullptr;
  GraphicsLib_Font* result = new (std::nothrow)
      GraphicsLib_SystemFont(id, handle, static_cast<std::int16_t>(angle_ & 0xFFFF), height);
  // The handle has no owner until the font object exists, so it is deleted here when that
  // allocation fails.
  if (result == nullptr) ce::DeleteObject(handle);
  return result;
}

GraphicsLib_SystemFontFactory* CreateSystemFontFactory() { return new (std::nothrow) GraphicsLib_SystemFontFactory; }
