#include "platform/gdi/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "platform/Utf8.h"

// fontconfig loses a few bytes while it parses its configuration files; that is not ours to
// report in sanitizer builds of every program that draws text.
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
  // The sanitizer finds this hook by its fixed name; being weak, it gives way to a program's own
  // definition.
  return "leak:libfontconfig.so\n";
}

namespace ce::gdi {

namespace {

constexpr char kFallbackDirectory[] = "/usr/share/fonts/truetype/dejavu/";
constexpr int kDefaultEmPixels = 12;  // lfHeight 0
constexpr int kMaxPixels = 2048;      // larger requests are cut to this

// Set up on first use and kept for the process. A failed start is remembered as null, and OpenFile
// then returns null for every path.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

struct FaceFile {
  std::string path;
  int index = 0;
  std::string family;
  bool bold = false;
  bool italic = false;
};

// The file fontconfig offers for a family, only when it really is that family (fontconfig always
// answers with something, which for an unknown name is whatever its defaults prefer).
bool MatchFamily(const std::string& family, int weight, bool italic, FaceFile* out) {
  // A failed FcInit is not tried again; every later match returns false and ChooseFace falls
  // through to the fixed paths.
  static const bool ready = FcInit() == FcTrue;
  if (!ready || family.empty()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // fontconfig has its own weight scale, so the 1 to 1000 value must be converted: 400 becomes 80
  // (regular), 700 becomes 200 (bold).
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitutions have to be done before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool found = false;
  FcChar8* name = nullptr;
  // A font may carry several family names, for instance in different languages, so any of them may
  // equal the requested one.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (SameName(reinterpret_cast<const char*>(name), family)) {
      out->family = reinterpret_cast<const char*>(name);
      found = true;
      break;
    }
  }
  FcChar8* file = nullptr;
  FcBool outline = FcFalse;
  if (found && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetBool(match, FC_OUTLINE, 0, &outline) == FcResultMatch && outline) {
    // The strings belong to the match pattern; they are copied into `out` before it is destroyed
    // below.
    out->path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &out->index);
    int matchedWeight = FC_WEIGHT_REGULAR;
    int matchedSlant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
    out->bold = matchedWeight >= FC_WEIGHT_DEMIBOLD;
    out->italic = matchedSlant != FC_SLANT_ROMAN;
  } else {
    found = false;
  }
  FcPatternDestroy(match);
  return found;
}

// The DejaVu family that stands in for a missing face, by the requested pitch and family.
std::string FallbackFamily(BYTE pitchAndFamily) {
  // The high four bits hold the family, the low two the pitch. Fixed pitch is tested first, so
  // 0x11 (roman, fixed) gives the Mono face, while 0x12 (roman, variable) gives the Serif one.
  const BYTE family = pitchAndFamily & 0xF0;
  if ((pitchAndFamily & 0x03) == 1 /* fixed pitch */ || family == FF_MODERN) return "DejaVu Sans Mono";
  if (family == FF_ROMAN) return "DejaVu Serif";
  return "DejaVu Sans";
}

FaceFile ChooseFace(const LOGFONTW& lf) {
  std::u16string name;
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) name.push_back(lf.lfFaceName[i]);
  const bool italic = lf.lfItalic != 0;
  const int weight = lf.lfWeight == 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
  FaceFile face;
  if (MatchFamily(ToUtf8(name), weight, italic, &face)) return face;
  if (MatchFamily(FallbackFamily(lf.lfPitchAndFamily), weight, italic, &face)) return face;
  // Without a usable fontconfig setup: the DejaVu files where Debian puts them.
  face.family = "DejaVu Sans";
  face.bold = weight >= 600;
  face.path = std::string(kFallbackDirectory) + (face.bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
  return face;
}

FT_Face OpenFile(const std::string& path, int index) {
  FT_Library library = Library();
  FT_Face face = nullptr;
  if (!library || FT_New_Face(library, path.c_str(), index, &face) != 0) return nullptr;
  // Sizes, rotation and synthetic styles need outlines, and FaceFor looks characters up by Unicode
  // value, so a face lacking either is refused.
  if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

FT_Matrix RotationMatrix(int tenthsOfDegree, bool shear) {
  // 1800 tenths are half a turn. For 900, c is 0 and s is 1, so the matrix sends (1, 0) to (0, 1):
  // text runs straight up.
  const double a = tenthsOfDegree * 3.14159265358979323846 / 1800.0;
  const double c = std::cos(a), s = std::sin(a);
  // Outline coordinates have y upwards: this turns the text counter-clockwise as seen.
  double xx = c, xy = -s, yx = s, yy = c;
  if (shear) {
    // Slant of synthetic italics (about 12 degrees), applied before the rotation.
    const double k = 0.21;
    xy = c * k - s;
    yy = s * k + c;
  }
  // FreeType matrices are 16.16 fixed point, where 65536 stands for 1.0.
  return FT_Matrix{static_cast<FT_Fixed>(std::lround(xx * 65536)), static_cast<FT_Fixed>(std::lround(xy * 65536)),
                   static_cast<FT_Fixed>(std::lround(yx * 65536)), static_cast<FT_Fixed>(std::lround(yy * 65536))};
}

}  // namespace

// Recursive, so a thread already holding it can open or release a font. Advance, Render and
// AverageCharWidth do not lock, though they change caches and glyph slots: threads sharing a font
// must hold it around those calls.
std::recursive_mutex& TextLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::shared_ptr<FontFace> FontFace::Open(const LOGFONTW& lf) {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  FaceFile file = ChooseFace(lf);
  FT_Face face = OpenFile(file.path, file.index);
  if (!face) {
    file = FaceFile{std::string(kFallbackDirectory) + "DejaVuSans.ttf", 0, "DejaVu Sans", false, false};
    face = OpenFile(file.path, 0);
    if (!face) return nullptr;
  }
  std::shared_ptr<FontFace> font(new FontFace);
  font->face_ = face;
  font->family_ = file.family;
  const int weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  // The face's own style decides what is synthesised: fontconfig's answer may name a style that
  // it only plans to fake.
  const bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  const bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  font->syntheticBold_ = weight >= 600 && !faceBold;
  font->syntheticItalic_ = lf.lfItalic && !faceItalic;
  // Escapement wins; orientation counts only when escapement is 0.
  font->angle_ = lf.lfEscapement != 0 ? lf.lfEscapement : lf.lfOrientation;

  const double upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  double ascender = face->ascender;
  double descender = -static_cast<double>(face->descender);
  // A face without usable vertical metrics gets an 80 to 20 split of the em, which also keeps the
  // divisions below from dividing by zero.
  if (ascender + descender <= 0) {
    ascender = upem * 0.8;
    descender = upem * 0.2;
  }
  // A positive height is the cell (ascent + descent); a negative one the em size.
  double em;
  if (lf.lfHeight > 0) {
    const int cell = std::min<int>(lf.lfHeight, kMaxPixels);
    // With 1000 units per em, ascender 900 and descender 300, a height of 24 gives em 20, ascent
    // 18 and descent 6; a height of -20 gives the same three values. Here the descent is the
    // remainder, so rounding never changes the requested cell.
    em = cell * upem / (ascender + descender);
    font->ascent_ = static_cast<int>(std::lround(cell * ascender / (ascender + descender)));
    font->descent_ = cell - font->ascent_;
  } else {
    em = lf.lfHeight < 0 ? std::min<int>(-lf.lfHeight, kMaxPixels) : kDefaultEmPixels;
    font->ascent_ = static_cast<int>(std::lround(em * ascender / upem));
    font->descent_ = static_cast<int>(std::lround(em * descender / upem));
  }
  font->sizeIn64ths_ = std::max(1L, std::lround(em * 64));
  font->internalLeading_ = std::max(0, font->Height() - static_cast<int>(std::lround(em)));
  font->maxCharWidth_ = static_cast<int>(std::lround((face->bbox.xMax - face->bbox.xMin) * em / upem));
  // FreeType gives the position as negative below the baseline; negated, it is a distance
  // downwards, kept at one pixel or more.
  font->underlinePosition_ =
      std::max(1, static_cast<int>(std::lround(-face->underline_position * em / upem)));
  font->underlineThickness_ =
      std::max(1, static_cast<int>(std::lround(face->underline_thickness * em / upem)));
  // At 72 dpi a point is a pixel, so the em in 64ths can be passed as it is. Width 0 means the
  // same as the height.
  FT_Set_Char_Size(face, 0, font->sizeIn64ths_, 72, 72);
  return font;
}

FontFace::~FontFace() {
  std::lock_guard<std::recursive_mutex> guard(TextLock());
  if (face_) FT_Done_Face(face_);
  if (fallback_) FT_Done_Face(fallback_);
}

// Glyph index 0 means the face lacks the character. The fallback is opened only at the first such
// character and gets the same size, so its glyphs fit the line.
FT_FaceRec_* FontFace::FaceFor(char16_t ch, unsigned* glyphIndex) {
  *glyphIndex = FT_Get_Char_Index(face_, ch);
  if (*glyphIndex != 0) return face_;
  if (!fallback_) {
    fallback_ = OpenFile(std::string(kFallbackDirectory) + "DejaVuSans.ttf", 0);
    if (fallback_) FT_Set_Char_Size(fallback_, 0, sizeIn64ths_, 72, 72);
  }
  if (fallback_) {
    const unsigned index = FT_Get_Char_Index(fallback_, ch);
    if (index != 0) {
      *glyphIndex = index;
      return fallback_;
    }
  }
  return face_;  // the face's own "missing character" box
}

// The outline stays in the used face's slot only until the next load on that face, so callers must
// finish with it first. `*used` is set even when the result is false.
bool FontFace::LoadOutline(char16_t ch, FT_FaceRec_** used) {
  unsigned index = 0;
  FT_Face face = FaceFor(ch, &index);
  *used = face;
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  // Callers widen the advance by the same 1/24 em, so thickened letters do not run together; at em
  // 20 that is 1280 / 24 = 53 64ths.
  if (syntheticBold_) FT_Outline_Embolden(&face->glyph->outline, sizeIn64ths_ / 24);
  return true;
}

// The advance is along the unrotated baseline. A character that cannot be loaded is cached with 0.
long FontFace::Advance(char16_t ch) {
  if (ch < 0x20) return 0;  // line breaks and other controls take no room
  auto it = advances_.find(ch);
  if (it != advances_.end()) return it->second;
  FT_Face face = nullptr;
  long advance = 0;
  if (LoadOutline(ch, &face)) {
    advance = face->glyph->advance.x;
    if (syntheticBold_) advance += sizeIn64ths_ / 24;
  }
  advances_.emplace(ch, advance);
  return advance;
}

const GlyphImage& FontFace::Render(char16_t ch, long fractionX, long fractionY) {
  // Masking keeps the part within a pixel, for negative positions too: -16 becomes 48, counted
  // from the next lower whole pixel.
  fractionX &= 63;
  fractionY &= 63;
  // Each fraction fits in its own byte: character 0x41 with fractions 32 and 16 gives 0x412010.
  const std::uint64_t key = (std::uint64_t(ch) << 16) | (std::uint64_t(fractionX) << 8) | std::uint64_t(fractionY);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  // Clearing ends every reference returned earlier, so a caller must be done with an image before
  // the next Render.
  if (glyphs_.size() > 4096) glyphs_.clear();  // rotated text at many fractions: keep it bounded
  GlyphImage image;
  FT_Face face = nullptr;
  if (ch >= 0x20 && LoadOutline(ch, &face)) {
    FT_GlyphSlot slot = face->glyph;
    const long advance = slot->advance.x + (syntheticBold_ ? sizeIn64ths_ / 24 : 0);
    if (angle_ != 0 || syntheticItalic_) {
      FT_Matrix m = RotationMatrix(angle_, syntheticItalic_);
      FT_Outline_Transform(&slot->outline, &m);
    }
    // Shifted after the rotation, so the fractions stay along the screen's axes. Y is negated
    // because outlines count upwards and the image downwards.
    FT_Outline_Translate(&slot->outline, fractionX, -fractionY);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 && slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      const FT_Bitmap& bm = slot->bitmap;
      image.left = slot->bitmap_left;
      image.top = -slot->bitmap_top;
      image.width = static_cast<int>(bm.width);
      image.rows = static_cast<int>(bm.rows);
      image.coverage.resize(static_cast<size_t>(image.width) * image.rows);
      for (int y = 0; y < image.rows; ++y) {
        // Bitmap rows may be padded, so the source steps by pitch while the copy is packed at
        // exactly `width` bytes a row.
        const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
        std::copy(row, row + image.width, image.coverage.begin() + static_cast<long>(y) * image.width);
      }
    }
    FT_Vector v{advance, 0};
    if (angle_ != 0) {
      FT_Matrix r = RotationMatrix(angle_, false);
      FT_Vector_Transform(&v, &r);
    }
    // The advance follows the text's direction: 640 at 90 degrees becomes X 0, Y -640, which is up
    // the screen.
    image.advanceX = v.x;
    image.advanceY = -v.y;
  }
  // Control characters and failed loads are cached as well, as empty images with no advance.
  return glyphs_.emplace(key, std::move(image)).first->second;
}

int FontFace::AverageCharWidth() {
  // Measured once, from the letter x. Adding 32 rounds to the nearest pixel: 600 gives 9, 610
  // gives 10.
  if (averageCharWidth_ < 0) averageCharWidth_ = static_cast<int>((Advance(u'x') + 32) >> 6);
  return averageCharWidth_;
}

}  // namespace ce::gdi
