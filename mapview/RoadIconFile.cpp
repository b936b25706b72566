#include "mapview/RoadIconFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/BufferedStreamReader.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/File.h"
#include "foundation/XmlReader.h"
#include "mapview/IconRegistryImpl.h"
#include "mapview/NamedSkinBitmap.h"
#include "platform/Files.h"
#include "skin/BitmapReference.h"
#include "skin/SkinResourcePath.h"

namespace {

// A decimal attribute: optional sign and leading digits, 0 without digits; values beyond 64
// bits saturate, and the callers keep the low bits their field holds.
bool Number(const XmlAttributes* attributes, const char* name, long long& value) {
  const char* text = attributes != nullptr ? attributes->GetValue(name) : nullptr;
  if (text == nullptr) return false;
  value = std::strtoll(text, nullptr, 10);
  return true;
}

// A colour of "r", "g" and "b" (all needed) and "a" (255 when missing); false without one of the three.
bool ReadColour(const XmlAttributes* attributes, Colour& colour) {
  long long r = 0, g = 0, b = 0, a = 255;
  if (!Number(attributes, "r", r) || !Number(attributes, "g", g) || !Number(attributes, "b", b)) return false;
  Number(attributes, "a", a);
  colour.SetRgba(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
                 static_cast<std::uint8_t>(a));
  return true;
}

// The four edges "left", "top", "right", "bottom" as 16-bit values; false when one is missing.
bool ReadEdges(const XmlAttributes* attributes, std::uint16_t edges[4]) {
  static constexpr const char* kNames[4] = {"left", "top", "right", "bottom"};
  for (int i = 0; i < 4; ++i) {
    long long value = 0;
    if (!Number(attributes, kNames[i], value)) return false;
    edges[i] = static_cast<std::uint16_t>(value);
  }
  return true;
}

bool Is(const char* name, const char* wanted) { return name != nullptr && std::strcmp(name, wanted) == 0; }

class IgnoreErrors : public XmlErrorHandler {
 public:
  void OnError() override {}
};

}  // namespace

// Builds one definition at a time from the reader's events; what is still being built when the
// handler goes is deleted with it.
class RoadIconFile::ContentHandler : public XmlContentHandler {
 public:
  ContentHandler(RoadIconSetImpl& set, IconRegistryImpl* registry, SkinManager* skins)
      : set_(set), registry_(registry), skins_(skins) {}

  void StartDocument() override {}
  void EndDocument() override {}
  void Characters(const char*) override {}

  void StartElement(const char*, const char*, const char* name, const XmlAttributes* attributes) override {
    if (Is(name, "roadicon")) {
      long long id = 0;
      definition_.reset(Number(attributes, "id", id) ? new RoadIconDefImpl(static_cast<int>(id)) : nullptr);
    } else if (Is(name, "bitmap")) {
      StartBitmap(attributes);
    } else if (Is(name, "textcolor") || Is(name, "textbgcolor")) {
      Colour colour;
      if (definition_ == nullptr || !ReadColour(attributes, colour)) return;
      if (Is(name, "textcolor")) {
        definition_->SetTextColour(colour);
      } else {
        definition_->SetTextBackgroundColour(colour);
      }
    } else if (Is(name, "font")) {
      long long font = 0;
      if (definition_ != nullptr && Number(attributes, "id", font)) definition_->SetFont(static_cast<int>(font));
    } else if (Is(name, "bitmaprect")) {
      std::uint16_t e[4];
      if (variant_ == nullptr || bitmap_ == nullptr || !ReadEdges(attributes, e)) return;
      const SkinRect part{std::min(e[0], e[2]), std::max(e[0], e[2]), std::min(e[1], e[3]), std::max(e[1], e[3])};
      bitmap_->GetBitmap()->SetSource(part);
    } else if (Is(name, "transparentcolor")) {
      Colour colour;
      if (variant_ == nullptr || bitmap_ == nullptr || !ReadColour(attributes, colour)) return;
      bitmap_->GetBitmap()->SetTransparentColour(colour);
    } else if (Is(name, "textrect")) {
      if (variant_ == nullptr) return;
      std::uint16_t e[4];
      if (ReadEdges(attributes, e)) {
        variant_->hasTextBox = true;
        variant_->boxLeft = e[0];
        variant_->boxTop = e[1];
        variant_->boxRight = e[2];
        variant_->boxBottom = e[3];
      }
      long long characters = 0;
      if (Number(attributes, "numberOfCharacters", characters)) variant_->characters = static_cast<std::uint8_t>(characters);
    }
  }

  void EndElement(const char*, const char*, const char* name) override {
    if (Is(name, "bitmap")) {
      if (definition_ != nullptr && variant_ != nullptr) definition_->AddVariant(*variant_);
      variant_.reset();
      bitmap_ = nullptr;
    } else if (Is(name, "roadicon")) {
      if (definition_ != nullptr) {
        const int key = definition_->GetId();
        set_.Add(key, std::move(definition_));
      }
      definition_.reset();
    }
  }

 private:
  void StartBitmap(const XmlAttributes* attributes) {
    // A bitmap outside a definition, or inside another bitmap, is dropped, and with it the outer one.
    if (definition_ == nullptr || variant_ != nullptr) {
      variant_.reset();
      bitmap_ = nullptr;
      return;
    }
    const char* text = attributes != nullptr ? attributes->GetValue("id") : nullptr;
    if (text == nullptr) return;
    variant_ = std::make_unique<RoadIconVariant>();
    std::unique_ptr<NamedSkinBitmap> icon = NamedSkinBitmap::Create(text, skins_);
    if (icon == nullptr || registry_ == nullptr) return;
    NamedSkinBitmap* bitmap = icon.get();
    variant_->imageId = registry_->Register(std::move(icon));
    if (variant_->imageId != -1) bitmap_ = bitmap;
  }

  RoadIconSetImpl& set_;
  IconRegistryImpl* registry_;
  SkinManager* skins_;
  std::unique_ptr<RoadIconDefImpl> definition_;
  std::unique_ptr<RoadIconVariant> variant_;
  // The icon of the variant being built, owned by the registry.
  NamedSkinBitmap* bitmap_ = nullptr;
};

bool RoadIconFile::Load() {
  set_.Clear();
  const std::string path = ResolveSkinFilePath(kFileName, nullptr);
  if (path.empty()) return false;
  File file(String(path.c_str()), ce::GENERIC_READ, 0, ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL);
  if (file.Open() != kStreamOk) return false;
  BufferedStreamReader reader(&file, kBufferBytes);
  // A file that breaks off keeps what was stored before.
  Parse(&reader);
  file.Close();
  return true;
}

bool RoadIconFile::Parse(StreamReader* source) {
  std::unique_ptr<XmlReader> xml(CreateXmlReader());
  if (xml == nullptr) return true;
  ContentHandler content(set_, registry_, skins_);
  IgnoreErrors errors;
  xml->SetContentHandler(&content);
  xml->SetErrorHandler(&errors);
  return xml->Parse(source);
}
