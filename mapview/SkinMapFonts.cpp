/*
 * Turns a font number into the skin font's graphics object, with null passing through both steps.
 */
#include "mapview/SkinMapFonts.h"

#include "foundation/SkinManager.h"
#include "skin/SkinFont.h"

GraphicsLib_Font* SkinMapFonts::GetMapFont(int number) {
  SkinFont* font = skins_ != nullptr ? skins_->GetFont(number) : nullptr;
  return font != nullptr ? font->GetFont() : nullptr;
}
