// The fonts of a frame by the skin's font ids, and the graphics registry that holds them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "skin/SkinFont.h"

class GraphicsLib_ImageManager;

class FontList {
 public:
  // Turns a file name of the skin into a path; empty when it cannot be resolved.
  using PathResolver = std::function<std::string(const char* name)>;

  FontList();
  FontList(const FontList&) = delete;
  FontList& operator=(const FontList&) = delete;
  // Deletes every font, then the registry.
  virtual ~FontList();

  // A system font ("[oem,]face,height[,weight[,family[,ITALIC]]]") or, when the description names a
  // ".bf" file, a bitmap font read through the image manager (ResolveBitmapFontFile); stored under the id (replacing and
  // freeing an earlier font of the id). False, and nothing stored, when no font can be made.
  bool AddFont(int id, const char* spec, GraphicsLib_ImageManager* images, const PathResolver& resolve);
  SkinFont* GetFont(int id) const;
  GraphicsLib_FontRegistry* GetRegistry() const { return registry_; }

  // The code page of the skin's named bitmap font files.
  static constexpr unsigned kFontsCodePage = 1252;
  // The path of a named ".bf" file: its variant for the active code page when the skin has one.
  static std::string ResolveBitmapFontFile(const std::string& name, const PathResolver& resolve);

 private:
  SkinFont* MakeSystemFont(int id, const char* spec);
  SkinFont* MakeBitmapFont(int id, const char* spec, GraphicsLib_ImageManager* images, const PathResolver& resolve);

  GraphicsLib_FontRegistry* registry_;
  std::map<int, std::unique_ptr<SkinFont>> fonts_;
};
