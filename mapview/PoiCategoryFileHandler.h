// Reads the POI category file (8-bit XML) into a category tree, registering the bitmaps it names.
//
// Root "poicategories" (version: hexadecimal; above 0x01FFFFFF the rest of the document is
// ignored) with three kinds of section, wherever they stand:
// - "types": "type" (id) elements with "name", "bitmap" (a skin bitmap reference), "audio",
//   "priority", "zoomlevel" (min, max), "text" (rect "x,y,w,h", color "r,g,b[,a]"), "code"
//   (agent "PSF" or "ZAM"; text: the number) and "codes" (agent, begin, end). A PSF code or
//   range also goes to agents 6, 7, 4 and 5, which carry the map's POIs too.
// - "categories": "category" (id, name: a skin text number, bitmap) items for the screens.
// - "search" (type "name" or "proximity"): nested "category" (id) nodes with "type" (id) leaves.
// An element's end acts on the last non-empty text since the latest element start. Elements that
// miss what they need are ignored; a "type" inside a type, a "category" of a search without a
// usable id and categories nested deeper than kMaxCategoryDepth are skipped with all they hold.
// A file that needs more memory than the device has is read up to the element that asked for it:
// the log says so, and the types and categories read before stay.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/XmlReader.h"
#include "mapview/PoiType.h"

class IconRegistryImpl;
class PoiCategoryNode;
class PoiCategoryTree;
class SkinManager;

class PoiCategoryFileHandler : public XmlContentHandler {
 public:
  // Deeper search categories are skipped: the screens' paths stay short and a hostile file
  // cannot make the tree's recursive walks exhaust the stack.
  static constexpr int kMaxCategoryDepth = 32;
  // Agents of the file's codes.
  static constexpr std::uint8_t kAgentMap = 3;
  static constexpr std::uint8_t kAgentPartner = 0;
  static constexpr std::uint8_t kAgentNone = 255;

  PoiCategoryFileHandler(PoiCategoryTree& tree, IconRegistryImpl* registry, SkinManager* skins)
      : tree_(tree), registry_(registry), skins_(skins) {}

  void StartDocument() override {}
  void EndDocument() override {}
  void StartElement(const char* namespaceUri, const char* localName, const char* name,
                    const XmlAttributes* attributes) override;
  void EndElement(const char* namespaceUri, const char* localName, const char* name) override;
  void Characters(const char* text) override;

 private:
  enum class State { kOutside, kTypes, kCategories, kSearch, kIgnoreRest };

  // Runs one step of the reading; a step that needs more memory than the device has ends it.
  template <class Step>
  void Guarded(Step step);
  void Start(const char* name, const XmlAttributes* attributes);
  void End(const char* name, bool hasText);
  void StartOutside(const char* name, const XmlAttributes* attributes);
  void StartType(const char* name, const XmlAttributes* attributes);
  void EndType(const char* name, const char* text);
  void StartCategory(const XmlAttributes* attributes);
  void StartSearch(const char* name, const XmlAttributes* attributes);
  void EndSearch(const char* name);
  // Adds a code or range of the agent, and the copies of a map code.
  void AddCode(std::uint8_t agent, std::uint32_t number);
  void AddRange(std::uint8_t agent, std::uint32_t begin, std::uint32_t end);

  PoiCategoryTree& tree_;
  IconRegistryImpl* registry_;
  SkinManager* skins_;
  State state_ = State::kOutside;
  std::uint32_t version_ = 0;
  std::string text_;
  bool hasText_ = false;
  std::uint8_t agent_ = kAgentNone;
  // The type being read, and how deep "type" elements stand in it.
  std::unique_ptr<PoiType> type_;
  int typeDepth_ = 0;
  // The search section's node, its depth below the root, and how deep skipped categories stand.
  PoiCategoryNode* node_ = nullptr;
  int nodeDepth_ = 0;
  int skipDepth_ = 0;
};
