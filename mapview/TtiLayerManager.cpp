/*
 * Reads the event type file into a map from code to heap-allocated type and answers look-ups from
 * it. Load empties the map, opens the file and hands it to Parse, which runs an XML reader over a
 * content handler; the handler fills one type between its start and end tag and then moves it into
 * the map. The map holds owning raw pointers, so replacing an entry and clearing delete the types
 * by hand. Look-ups by position use a list of the same pointers, rebuilt when a change has made it
 * stale.
 */
#include "mapview/TtiLayerManager.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/BufferedStreamReader.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/File.h"
#include "foundation/TextFunctions.h"
#include "foundation/XmlReader.h"
#include "mapview/NamedSkinBitmap.h"
#include "platform/Files.h"
#include "skin/SkinResourcePath.h"

namespace {

// A decimal number: optional sign and leading digits, 0 without digits; the callers keep the low
// bits their field holds.
long long Decimal(const char* text) { return std::strtoll(text, nullptr, 10); }

const char* Attribute(const XmlAttributes* attributes, const char* name) {
  return attributes != nullptr ? attributes->GetValue(name) : nullptr;
}

bool Given(const char* value) { return value != nullptr && *value != 0; }

bool Is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// A malformed file shows only in the result of XmlReader::Parse; the callback itself does nothing.
class IgnoreErrors : public XmlErrorHandler {
 public:
  void OnError() override {}
};

}  // namespace

// Builds one event type at a time. The text an element's end acts on is the last non-empty chunk
// since the latest element start. What is still being built when the handler goes is deleted
// with it.
class TtiLayerManager::ContentHandler : public XmlContentHandler {
 public:
  ContentHandler(TypeMap& map, IconRegistryImpl* registry, SkinManager* skins)
      : map_(map), registry_(registry), skins_(skins) {}

  void StartDocument() override {}
  void EndDocument() override {}
  void Characters(const char* text) override {
    if (Given(text)) {
      text_ = text;
      hasText_ = true;
    }
  }

  void StartElement(const char*, const char*, const char* name, const XmlAttributes* attributes) override {
    hasText_ = false;
    if (name == nullptr || *name == 0) return;
    if (Is(name, "ttievents")) {
      if (const char* version = Attribute(attributes, "version")) version_ = ParseHexDigits(version);
      return;
    }
    if (Is(name, "ttievent")) {
      // An event inside another is dropped with everything in it; the outer one goes on.
      if (depth_++ > 0) return;
      const char* id = Attribute(attributes, "id");
      hasCode_ = Given(id);
      // Only a missing or empty id marks the event to be dropped at its end tag; an id without
      // digits reads as code 0.
      code_ = hasCode_ ? static_cast<std::int32_t>(Decimal(id)) : -1;
      current_ = std::make_unique<TtiEventType>();
      return;
    }
    // Passes over elements outside an event as well as those inside a nested one, where depth_ is
    // 2 or more.
    if (current_ == nullptr || depth_ != 1) return;
    if (Is(name, "bitmap")) {
      const char* type = Attribute(attributes, "type");
      // Kept until the end tag, where the element's text names the picture for the same slot, on
      // the route or off it.
      onRoute_ = type != nullptr && Is(type, "onroute");
      const char* position = Attribute(attributes, "position");
      if (Given(position)) current_->SetPosition(static_cast<std::int32_t>(Decimal(position)), onRoute_);
    } else if (Is(name, "keyword") || Is(name, "description")) {
      const char* id = Attribute(attributes, "id");
      if (Given(id)) SetText(name, static_cast<std::int32_t>(Decimal(id)));
    } else if (Is(name, "zoomlevel")) {
      if (const char* min = Attribute(attributes, "min")) current_->SetZoomMin(static_cast<std::uint16_t>(Decimal(min)));
      if (const char* max = Attribute(attributes, "max")) current_->SetZoomMax(static_cast<std::uint16_t>(Decimal(max)));
    } else if (Is(name, "penalties")) {
      if (const char* global = Attribute(attributes, "globalTSSpeed")) {
        // The two casts keep the low eight bits and read them as signed, so 255 becomes -1, the
        // mark for no global value.
        current_->SetGlobalValue(static_cast<std::int8_t>(static_cast<std::uint8_t>(Decimal(global))));
      }
    } else if (Is(name, "penalty")) {
      const char* layer = Attribute(attributes, "layer");
      // Layers of 128 and above turn negative here, 200 into -56 for example, and the end tag then
      // ignores their value, as it does for a missing layer.
      layer_ = layer != nullptr ? static_cast<std::int8_t>(static_cast<std::uint8_t>(Decimal(layer))) : -1;
    }
  }

  void EndElement(const char*, const char*, const char* name) override {
    // The flag is taken and cleared at once, so that the end of an enclosing element such as
    // "penalties" does not act on the text of the element inside it.
    const bool hasText = hasText_;
    hasText_ = false;
    if (name == nullptr || *name == 0) return;
    if (Is(name, "ttievent")) {
      // An end tag without its start must not take the depth below 0, or the next event would not
      // count as the outermost.
      if (depth_ == 0) return;
      if (--depth_ > 0) return;
      if (hasCode_ && current_ != nullptr) {
        // For a known code the older type is deleted before the new one takes its slot; for a new
        // code the delete relies on the slot starting as null.
        TtiEventType*& slot = map_[code_];
        delete slot;
        slot = current_.release();
      }
      current_.reset();
      return;
    }
    if (current_ == nullptr || depth_ != 1 || !hasText) return;
    const char* text = text_.c_str();
    if (Is(name, "audio")) {
      current_->SetAudio(text);
    } else if (Is(name, "bitmap")) {
      const std::int32_t id = RegisterNamedBitmap(text, registry_, skins_);
      // A bitmap that could not be registered leaves the slot as it was: -1, or the icon of an
      // earlier bitmap element.
      if (id != -1) current_->SetBitmap(id, onRoute_);
    } else if (Is(name, "keyword") || Is(name, "description")) {
      SetText(name, static_cast<std::int32_t>(Decimal(text)));
    } else if (Is(name, "priority")) {
      current_->SetPriority(static_cast<std::uint8_t>(Decimal(text)));
    } else if (Is(name, "penalty")) {
      if (layer_ >= 0) current_->SetLevelValue(static_cast<std::uint8_t>(layer_), static_cast<std::uint8_t>(Decimal(text)));
    }
  }

 private:
  void SetText(const char* name, std::int32_t id) {
    if (Is(name, "keyword")) {
      current_->SetKeyword(id);
    } else {
      current_->SetDescription(id);
    }
  }

  TypeMap& map_;
  IconRegistryImpl* registry_;
  SkinManager* skins_;
  std::int32_t version_ = 0;
  std::string text_;
  bool hasText_ = false;
  // The event being read: its code (when it has one) and how deep "ttievent" elements stand.
  std::unique_ptr<TtiEventType> current_;
  std::int32_t code_ = -1;
  bool hasCode_ = false;
  // 0 outside events, 1 directly inside the one being built, higher inside a nested one.
  int depth_ = 0;
  std::int32_t layer_ = -1;
  bool onRoute_ = false;
};

bool TtiLayerManager::Load() {
  Clear();
  const std::string path = ResolveSkinFilePath(kFileName, nullptr);
  if (path.empty()) return false;
  File file(String(path.c_str()), ce::GENERIC_READ, 0, ce::OPEN_EXISTING, ce::FILE_ATTRIBUTE_NORMAL);
  if (file.Open() != kStreamOk) return false;
  // The reader draws on the file while Parse runs, so the file is closed only afterwards.
  BufferedStreamReader reader(&file, kBufferBytes);
  // A file that breaks off keeps what was stored before.
  Parse(&reader);
  file.Close();
  return true;
}

bool TtiLayerManager::Parse(StreamReader* source) {
  // Set before an entry changes: a replaced type is deleted, and the old position list would still
  // point to it.
  byPositionStale_ = true;
  std::unique_ptr<XmlReader> xml(CreateXmlReader());
  if (xml == nullptr) return true;
  ContentHandler content(map_, registry_, skins_);
  IgnoreErrors errors;
  xml->SetContentHandler(&content);
  xml->SetErrorHandler(&errors);
  return xml->Parse(source);
}

void TtiLayerManager::Clear() {
  LockGuard hold(&lock_);
  // The types are deleted in a walk of their own before the entries go, and the position list,
  // which points to the same types, is emptied under the same lock.
  MapPosition at = map_.GetStartPosition();
  while (at != nullptr) {
    std::int32_t code = 0;
    TtiEventType* type = nullptr;
    map_.GetNextAssoc(at, code, type);
    delete type;
  }
  map_.RemoveAll();
  byPosition_.clear();
  byPositionStale_ = true;
}

const TtiEventType* TtiLayerManager::FindEventType(std::int32_t code) {
  LockGuard hold(&lock_);
  TtiEventType* type = nullptr;
  // The pointer outlives the lock; it holds until Clear runs or a later parse replaces this code.
  return map_.Lookup(code, type) ? type : nullptr;
}

const TtiEventType* TtiLayerManager::GetEventTypeAt(std::int32_t index) {
  LockGuard hold(&lock_);
  // The check uses the map's count, which is also the length of a freshly built list, so index 0
  // to count - 1 is valid below.
  if (index < 0 || index >= map_.GetCount()) return nullptr;
  if (byPositionStale_) {
    byPosition_.clear();
    byPosition_.reserve(static_cast<std::size_t>(map_.GetCount()));
    for (MapPosition at = map_.GetStartPosition(); at != nullptr;) {
      std::int32_t code = 0;
      TtiEventType* type = nullptr;
      map_.GetNextAssoc(at, code, type);
      byPosition_.push_back(type);
    }
    byPositionStale_ = false;
  }
  return byPosition_[static_cast<std::size_t>(index)];
}

bool TtiLayerManager::Next(std::int32_t& code, const TtiEventTypeInfo*& type) {
  TtiEventType* found = nullptr;
  const bool more = map_.GetNext(code, found);
  // When the map hands out nothing, the caller's type stays untouched instead of becoming null.
  if (found != nullptr) type = found;
  return more;
}
