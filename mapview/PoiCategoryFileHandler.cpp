/*
 * Turns the XML reader's callbacks into types, category items and search nodes of the tree. Each
 * start or end goes through Guarded to Start or End, which dispatch on the section being read.
 * Attributes are used at an element's start and text at its end, so a code's agent waits in agent_
 * for its number. A type is built privately and joins the table when its outermost element closes,
 * whereas search nodes are put into the tree at once and node_ follows the nesting.
 */
#include "mapview/PoiCategoryFileHandler.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/TextFunctions.h"
#include "foundation/XmlAttributes.h"
#include "mapview/NamedSkinBitmap.h"
#include "mapview/PoiCategoryTree.h"
#include "mapview/PoiLayerManager.h"
#include "platform/DebugOutput.h"
#include "skin/PropertyValues.h"

namespace {

// Above this the file is of a later format: nothing after the version is read.
constexpr std::uint32_t kHighestVersion = 0x01FFFFFF;
// The agents that carry the map's POIs besides the map code's own.
constexpr std::uint8_t kMapCopyAgents[] = {6, 7, 4, 5};

// Optional blanks and sign, then digits; 0 without digits. Callers keep the low bits they need.
long long Decimal(const char* text) { return std::strtoll(text, nullptr, 10); }

const char* Attribute(const XmlAttributes* attributes, const char* name) {
  return attributes != nullptr ? attributes->GetValue(name) : nullptr;
}

bool Given(const char* value) { return value != nullptr && *value != 0; }

bool Is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// A missing or unknown agent gives kAgentNone, so the code is still stored but gets no map copies.
std::uint8_t AgentOf(const XmlAttributes* attributes) {
  const char* agent = Attribute(attributes, "agent");
  if (agent != nullptr && Is(agent, "PSF")) return PoiCategoryFileHandler::kAgentMap;
  if (agent != nullptr && Is(agent, "ZAM")) return PoiCategoryFileHandler::kAgentPartner;
  return PoiCategoryFileHandler::kAgentNone;
}

// Keeps 24 bits, since the top byte of a POI code holds the agent. For example 16777217
// (0x1000001) becomes 1, and -1 becomes 0xFFFFFF.
std::uint32_t Number(const char* text) { return static_cast<std::uint32_t>(Decimal(text)) & 0xFFFFFFu; }

}  // namespace

// The callbacks share this one handler for failed allocations. It leaves the reader in
// kIgnoreRest, a state no later element leaves, so the half-read type can't be resumed.
template <class Step>
void PoiCategoryFileHandler::Guarded(Step step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    // What the file asks for beyond the device's memory is refused: the type being read goes,
    // what was read before stays, and nothing after is read.
    type_.reset();
    typeDepth_ = 0;
    // The node belongs to the tree, so dropping the pointer frees nothing and what was already
    // added stays.
    node_ = nullptr;
    state_ = State::kIgnoreRest;
    const std::string text = std::string(PoiLayerManager::kFileName) +
                             ": the POI category file needs more memory than the device has; the rest of it is "
                             "not read, the types and categories before it stay\n";
    const std::u16string wide(text.begin(), text.end());
    ce::OutputDebugStringW(wide.c_str());
  }
}

void PoiCategoryFileHandler::Characters(const char* text) {
  hasText_ = Given(text);
  if (hasText_ && state_ != State::kIgnoreRest) Guarded([&] { text_ = text; });
}

void PoiCategoryFileHandler::StartElement(const char*, const char*, const char* name, const XmlAttributes* attributes) {
  hasText_ = false;
  if (name == nullptr || *name == 0) return;
  Guarded([&] { Start(name, attributes); });
}

void PoiCategoryFileHandler::EndElement(const char*, const char*, const char* name) {
  // The flag is read before it is cleared, because an end uses up the text: after a name closes,
  // the end of the type around it must not see that name as its own text.
  const bool hasText = hasText_;
  hasText_ = false;
  if (name == nullptr || *name == 0) return;
  Guarded([&] { End(name, hasText); });
}

void PoiCategoryFileHandler::Start(const char* name, const XmlAttributes* attributes) {
  switch (state_) {
    case State::kOutside:
      StartOutside(name, attributes);
      break;
    case State::kTypes:
      StartType(name, attributes);
      break;
    case State::kCategories:
      if (Is(name, "category")) StartCategory(attributes);
      break;
    case State::kSearch:
      StartSearch(name, attributes);
      break;
    case State::kIgnoreRest:
      break;
  }
}

void PoiCategoryFileHandler::End(const char* name, bool hasText) {
  switch (state_) {
    case State::kTypes:
      // The section closes only while no type is open. Otherwise the end goes to EndType, which
      // ignores this name, and the open type continues.
      if (type_ == nullptr && Is(name, "types")) {
        state_ = State::kOutside;
      } else {
        EndType(name, hasText ? text_.c_str() : nullptr);
      }
      break;
    case State::kCategories:
      if (Is(name, "categories")) state_ = State::kOutside;
      break;
    case State::kSearch:
      EndSearch(name);
      break;
    case State::kOutside:
    case State::kIgnoreRest:
      break;
  }
}

void PoiCategoryFileHandler::StartOutside(const char* name, const XmlAttributes* attributes) {
  if (Is(name, "poicategories")) {
    // Without a version attribute version_ keeps its value, at first 0, and the file is read.
    // 1FFFFFF is the last version accepted, and 2000000 stops the reading.
    if (const char* version = Attribute(attributes, "version")) version_ = static_cast<std::uint32_t>(ParseHexDigits(version));
    if (version_ > kHighestVersion) state_ = State::kIgnoreRest;
  } else if (Is(name, "types")) {
    state_ = State::kTypes;
  } else if (Is(name, "categories")) {
    state_ = State::kCategories;
  } else if (Is(name, "search")) {
    const char* type = Attribute(attributes, "type");
    std::int32_t searchType = 0;
    if (type != nullptr && Is(type, "name")) searchType = PoiCategoryTree::kSearchByName;
    if (type != nullptr && Is(type, "proximity")) searchType = PoiCategoryTree::kProximitySearch;
    if (searchType == 0) {
      // An unknown search type ends the reading of the whole document, not just of this section.
      state_ = State::kIgnoreRest;
      return;
    }
    state_ = State::kSearch;
    // Sections of the same search type share one root, so a second one adds its categories after
    // those of the first.
    node_ = tree_.RootOf(searchType);
    nodeDepth_ = 0;
    skipDepth_ = 0;
  }
}

void PoiCategoryFileHandler::StartType(const char* name, const XmlAttributes* attributes) {
  if (Is(name, "type")) {
    // A type inside a type is skipped with what it holds; the outer one goes on.
    if (typeDepth_++ > 0) return;
    // The depth was 0 before the increment, so this is an outermost type. A nested one finds 1,
    // raises it to 2 and returns above, leaving type_ untouched.
    type_ = std::make_unique<PoiType>();
    const char* id = Attribute(attributes, "id");
    if (Given(id)) type_->SetId(static_cast<std::int32_t>(Decimal(id)));
    return;
  }
  // At depth 2 or more the element belongs to a skipped inner type and must not change the outer
  // one.
  if (type_ == nullptr || typeDepth_ != 1) return;
  if (Is(name, "code")) {
    // The number arrives as text, so the agent is kept until EndType adds the code.
    agent_ = AgentOf(attributes);
  } else if (Is(name, "codes")) {
    const char* begin = Attribute(attributes, "begin");
    const char* end = Attribute(attributes, "end");
    if (begin != nullptr && end != nullptr) AddRange(AgentOf(attributes), Number(begin), Number(end));
  } else if (Is(name, "zoomlevel")) {
    if (const char* min = Attribute(attributes, "min")) type_->SetZoomMin(static_cast<std::uint16_t>(Decimal(min)));
    if (const char* max = Attribute(attributes, "max")) type_->SetZoomMax(static_cast<std::uint16_t>(Decimal(max)));
  } else if (Is(name, "text")) {
    if (const char* rect = Attribute(attributes, "rect")) {
      int x = 0, y = 0, width = 0, height = 0;
      if (ParseIntList(rect, x, y, width, height)) {
        // In 64 bits: a hostile size must not overflow; the edge keeps the low 32 bits.
        auto edge = [](int from, int size) { return static_cast<std::int32_t>(std::int64_t{from} + size - 1); };
        // The edges are inclusive: "10,5,20,8" becomes left 10, top 5, right 29, bottom 12.
        type_->SetTextRect(PoiType::TextRect{x, y, edge(x, width), edge(y, height)});
      }
    }
    if (const char* color = Attribute(attributes, "color")) {
      Colour colour;
      if (ParseColor(color, colour)) type_->SetTextColour(colour);
    }
  }
}

void PoiCategoryFileHandler::EndType(const char* name, const char* text) {
  if (type_ == nullptr) return;
  if (Is(name, "type")) {
    // Mirrors the count in StartType: an inner end takes 2 to 1 and returns, while the outer end
    // reaches 0 and hands the type over. The move leaves type_ null, which lets the end of the
    // section be recognised.
    if (--typeDepth_ > 0) return;
    // A type whose id is taken is deleted by the table.
    tree_.GetTypeTable().AddType(std::move(type_));
    return;
  }
  if (typeDepth_ != 1 || text == nullptr) return;
  if (Is(name, "name")) {
    type_->SetName(text);
  } else if (Is(name, "bitmap")) {
    const std::int32_t id = RegisterNamedBitmap(text, registry_, skins_);
    // When the skin lacks the bitmap, the type keeps the icon it had.
    if (id != -1) type_->SetIcon(id);
  } else if (Is(name, "audio")) {
    type_->SetAudio(text);
  } else if (Is(name, "priority")) {
    type_->SetPriority(static_cast<std::uint8_t>(Decimal(text)));
  } else if (Is(name, "code")) {
    AddCode(agent_, Number(text));
  }
}

void PoiCategoryFileHandler::StartCategory(const XmlAttributes* attributes) {
  const char* name = Attribute(attributes, "name");
  const char* id = Attribute(attributes, "id");
  if (name == nullptr || !Given(id)) return;
  // The name attribute must be present but may be empty. It then becomes -1, for which the item's
  // GetText gives null.
  const std::int32_t textId = *name == 0 ? -1 : static_cast<std::int32_t>(Decimal(name));
  const char* bitmap = Attribute(attributes, "bitmap");
  const std::int32_t icon = bitmap != nullptr ? RegisterNamedBitmap(bitmap, registry_, skins_) : -1;
  tree_.SetCategoryItem(static_cast<std::int32_t>(Decimal(id)), std::make_unique<PoiCategoryItem>(icon, textId));
}

void PoiCategoryFileHandler::StartSearch(const char* name, const XmlAttributes* attributes) {
  if (node_ == nullptr) return;
  const bool category = Is(name, "category");
  if (skipDepth_ > 0) {
    // Adds 1 for a category and 0 for other elements, so that EndSearch can match each skipped
    // category with its own end.
    skipDepth_ += category;
    return;
  }
  const char* id = Attribute(attributes, "id");
  if (category) {
    // Without a usable id, or too deep, the category is skipped whole: its end must not move up.
    if (!Given(id) || nodeDepth_ >= kMaxCategoryDepth) {
      skipDepth_ = 1;
      return;
    }
    node_ = node_->AddChild(static_cast<std::int32_t>(Decimal(id)));
    ++nodeDepth_;
  } else if (Is(name, "type") && Given(id)) {
    // The type id goes to the innermost open category, or to the root when none is open.
    node_->AddTypeId(static_cast<std::int32_t>(Decimal(id)));
  }
}

// Undoes StartSearch step by step. Skipped categories are counted down first, since they never
// moved node_. For example, a category without an id that holds another raises skipDepth_ to 2,
// and their two ends bring it back to 0 with node_ unchanged.
void PoiCategoryFileHandler::EndSearch(const char* name) {
  if (Is(name, "category")) {
    if (skipDepth_ > 0) {
      --skipDepth_;
    } else if (nodeDepth_ > 0 && node_ != nullptr) {
      node_ = node_->GetParent();
      --nodeDepth_;
    }
  } else if (Is(name, "search") && skipDepth_ == 0 && nodeDepth_ == 0) {
    state_ = State::kOutside;
    node_ = nullptr;
  }
}

// A map code is stored five times: number 100 goes to agent 3 and then to 6, 7, 4 and 5. Codes of
// other agents are stored once.
void PoiCategoryFileHandler::AddCode(std::uint8_t agent, std::uint32_t number) {
  type_->AddCode(PoiKey::Of(agent, number));
  if (agent != kAgentMap) return;
  for (const std::uint8_t copy : kMapCopyAgents) type_->AddCode(PoiKey::Of(copy, number));
}

void PoiCategoryFileHandler::AddRange(std::uint8_t agent, std::uint32_t begin, std::uint32_t end) {
  type_->AddRange(RangeOf(PoiKey::Of(agent, begin), PoiKey::Of(agent, end)));
  if (agent != kAgentMap) return;
  // Both ends get the same agent, so a range stays within one agent, as the filter by agent in
  // PoiCategoryNode::Collect requires.
  for (const std::uint8_t copy : kMapCopyAgents) type_->AddRange(RangeOf(PoiKey::Of(copy, begin), PoiKey::Of(copy, end)));
}
