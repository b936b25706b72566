/*
 * Turns a skin file into the contents of a frame. Include finds and reads one file and runs a
 * parser over it, whose callbacks put texts, bitmaps, fonts and nodes straight into the frame or
 * call back into the loader for constants and nested includes. Property values pass through
 * Substitute just before they are interpreted, so the order of entries in the files matters. Nodes
 * keep pointers to texts in the loader's pool, so the loader has to outlive their use.
 */
#include "skin/SkinFileLoader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/File.h"
#include "foundation/SkinApplication.h"
#include "foundation/String.h"
#include "foundation/TextFunctions.h"
#include "foundation/ZlibGrowing.h"
#include "platform/DebugOutput.h"
#include "skin/FocusRenderer.h"
#include "skin/KeyNames.h"
#include "skin/PropertyValues.h"
#include "skin/SkinContainer.h"
#include "skin/SkinFormNode.h"
#include "skin/SkinFrameImpl.h"
#include "skin/SkinParserBase.h"
#include "skin/SkinResourcePath.h"

namespace {

// The limit counts the terminating zero: a text of 4,095 characters still passes, one of 4,096
// does not.
constexpr size_t kSubstitutionLimit = 4096;
constexpr std::uint32_t kReadAccess = 0x80000000u;
constexpr std::uint32_t kShareRead = 1;
constexpr std::uint32_t kOpenExisting = 3;

bool Is(const char* a, const char* b) { return CompareTextsNoCase(a, b) == 0; }

// Parsing stops at the first character that is no digit: "12px" gives 12, "abc" gives 0, and so
// does null.
int Number(const char* text) { return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0; }

// A rectangle too large for any screen is refused (ParseRect); the line names the element, so that
// the skin's author finds it.
void ReportOversizedRect(const SkinNode& node, const char* key, const char* value) {
  // The first three keys are those InterpretProperty parses as rectangles; "framearea" is only
  // stored in the node's list there.
  if (!Is(key, "coordinates") && !Is(key, "touchcoordinates") && !Is(key, "textcoordinates") &&
      !Is(key, "framearea")) {
    return;
  }
  if (value == nullptr || !IsOversizedRect(value)) return;
  const std::string text = std::string("skin element ") + (node.name != nullptr ? node.name : "(unnamed)") + ": " +
                           key + " " + value + " is wider or taller than " + std::to_string(kMaxSkinRectExtent) +
                           " pixels; the rectangle is ignored\n";
  const std::u16string wide(text.begin(), text.end());
  ce::OutputDebugStringW(wide.c_str());
}

// The frame's text of that number as it is now, copied into the loader's pool: a later Strings
// entry of the same number (an including file's, read after its includes) frees the frame's copy
// while the node still names it. Null when there is no such text or no room for it.
const char* CopyOfFrameText(const SkinFrameImpl& frame, int id, MemoryPool& pool) {
  const char* text = frame.GetText(id);
  if (text == nullptr) return nullptr;
  // The terminating zero is counted, so the copy is a complete C string.
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(pool.Alloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// The common properties of an element or form description, read into the node's fields; every
// property is also kept in the node's list.
void InterpretProperty(SkinNode& node, const char* key, const char* value, SkinFrameImpl& frame, MemoryPool& pool,
                       bool formNode) {
  ReportOversizedRect(node, key, value);
  if (Is(key, "id")) {
    node.id = Number(value);
  } else if (Is(key, "coordinates")) {
    // The flag takes the result of the parse, so a refused later value also clears what an earlier
    // one had set.
    node.hasRect = ParseRect(value, node.rect);
  } else if (Is(key, "touchcoordinates")) {
    node.hasTouchRect = ParseRect(value, node.touchRect);
  } else if (Is(key, "identification")) {
    // A word that matches none of the choices leaves the field as it was, here and in the other
    // word properties below.
    if (Is(value, "rect")) node.identification = 1;
    if (Is(value, "touchcolor")) node.identification = 2;
  } else if (Is(key, "colref")) {
    ParseColor(value, node.colRef);
  } else if (Is(key, "enabledstate")) {
    if (Is(value, "disabled")) node.enabled = false;
  } else if (Is(key, "visibility")) {
    // "hidden" also disables; "hiddenenabled" leaves the enabled field alone, so an earlier
    // "disabled" still holds.
    if (Is(value, "hidden")) node.visible = node.enabled = false;
    if (Is(value, "hiddenenabled")) node.visible = false;
  } else if (Is(key, "text")) {
    // The node keeps the pointer and makes no copy.
    node.text = value;
  } else if (Is(key, "textid")) {
    // The number is looked up at once, so the text must have been read before this property, else
    // the node's text becomes null.
    node.text = CopyOfFrameText(frame, Number(value), pool);
  } else if (Is(key, "textcoordinates")) {
    node.hasTextRect = ParseRect(value, node.textRect);
  } else if (Is(key, "textcolor")) {
    ParseColor(value, node.textColour);
  } else if (Is(key, "bgcolor")) {
    ParseColor(value, node.backgroundColour);
  } else if (Is(key, "bgmode")) {
    if (Is(value, "opaque")) node.bgMode = 1;
    if (Is(value, "transparent")) node.bgMode = 2;
    if (Is(value, "selected")) node.bgMode = 3;
  } else if (Is(key, "font") || (formNode && Is(key, "defaultfont"))) {
    // On an element "defaultfont" sets no font; it only goes into the property list.
    node.font = Number(value);
  } else if (Is(key, "groupid")) {
    node.groupId = Number(value);
  } else if (Is(key, "align") || Is(key, "halign")) {
    if (Is(value, "left")) node.hAlign = 1;
    if (Is(value, "center")) node.hAlign = 2;
    if (Is(value, "right")) node.hAlign = 4;
  } else if (Is(key, "valign")) {
    if (Is(value, "top")) node.vAlign = 8;
    if (Is(value, "center")) node.vAlign = 16;
    if (Is(value, "bottom")) node.vAlign = 32;
  }
  // Runs for keys without a branch above as well, such as the "class" that the element factory
  // asks for later.
  node.AddProperty(key, value);
}

// Carries out the entries of one file as the parser reports them. form_ and element_ point to the
// description being filled, so a property goes to whatever the last begin callback opened and is
// dropped when nothing is open.
class SkinFileParser : public SkinParserBase {
 public:
  SkinFileParser(SkinFileLoader& loader, SkinFrameImpl& frame, const char* content, std::size_t length)
      : SkinParserBase(loader.GetPool(), content, length), loader_(loader), frame_(frame) {}

 protected:
  void OnError(int, const char*) override {}
  void OnResourceLib(const char*) override {}

  void OnSystemEntry(const char* key, const char* value) override {
    SkinContainer* root = frame_.GetRootContainer();
    if (!root) return;
    SkinNode* node = root->GetNode();
    if (!node) {
      // The first System entry makes the root node; later ones, from included files too, go on
      // filling it.
      node = new SkinFormNode(&frame_.GetBitmaps());
      frame_.SetRootNode(node);
    }
    if (node->IsFormNode()) {
      if (Is(key, "framename")) {
        // Sets the text as well, so a "text" entry has to come after "framename" to differ from
        // it.
        node->name = value;
        node->text = value;
      }
      InterpretProperty(*node, key, loader_.Substitute(value), frame_, loader_.GetPool(), true);
    }
    // These settings belong to the frame or the program, not to the node, and they see the value
    // as written, without constants replaced.
    if (Is(key, "globalhk")) {
      ParseHotKeyList(value, frame_.GetGlobalHotKeys());
    } else if (Is(key, "defaultkpush") || Is(key, "defaultkup") || Is(key, "defaultkdown") ||
               Is(key, "defaultkselect")) {
      DefaultKeys* keys = GetDefaultKeys();
      const int code = KeyNameToCode(value);
      // A key name with code 0 keeps the default that was set before.
      if (keys && code) {
        if (Is(key, "defaultkpush")) keys->push = static_cast<std::uint32_t>(code);
        if (Is(key, "defaultkup")) keys->up = static_cast<std::uint32_t>(code);
        if (Is(key, "defaultkdown")) keys->down = static_cast<std::uint32_t>(code);
        if (Is(key, "defaultkselect")) keys->select = static_cast<std::uint32_t>(code);
      }
    } else if (Is(key, "doublebuffer")) {
      // "enabled" gives 0, "dib" gives 1 and any other word gives 2.
      frame_.SetDoubleBufferMode(Is(value, "enabled") ? 0 : Is(value, "dib") ? 1 : 2);
    } else if (DefaultFocusRenderer* focus = GetDefaultFocusSettings()) {
      if (Is(key, "defaultfocuscolor")) {
        // Parsed into a local first, so a bad colour leaves the current setting untouched.
        Colour colour;
        if (ParseColor(value, colour)) focus->focusColour = colour;
      } else if (Is(key, "defaultfocusbordercolor")) {
        Colour colour;
        if (ParseColor(value, colour)) focus->borderColour = colour;
      } else if (Is(key, "defaultfocuscornersize")) {
        int w = 0, h = 0, unused1 = 0, unused2 = 0;
        // Both numbers are required: "6,4" gives a corner of 6 by 4, while "6" alone has no comma
        // and is ignored.
        if (ParseIntList(value, w, h, unused1, unused2) && std::strchr(value, ',')) focus->cornerSize = SkinPoint{w, h};
      } else if (Is(key, "defaultfocusborderwith")) {
        focus->borderWidth = static_cast<std::int16_t>(Number(value));
      }
    }
  }

  void OnSystemEnd() override {
    SkinContainer* root = frame_.GetRootContainer();
    SkinNode* node = root ? root->GetNode() : nullptr;
    if (!node || !node->IsFormNode()) return;
    // The entries have so far only filled the node; the root container takes them over here, when
    // the section is complete.
    root->ReapplyNodeProperties();
    root->ApplyContainerProperties(node);
  }

  void OnInclude(const char* key, const char* value) override {
    // The nested file is parsed completely before the next entry of this one, so entries after the
    // include can replace what it set.
    if (Is(key, "include")) loader_.Include(value, frame_);  // a failed include is skipped
  }
  void OnString(const char* key, const char* value) override { frame_.SetText(Number(key), value); }
  void OnErrorString(const char*, const char*) override {}
  void OnBitmap(const char* key, const char* value) override { frame_.GetBitmaps().AddBitmap(Number(key), value); }
  void OnFont(const char* key, const char* value) override { frame_.AddFont(Number(key), value); }
  // A constant reaches only properties read after it, because values are substituted as they
  // arrive.
  void OnDefine(const char* key, const char* value) override { loader_.Define(key, value); }

  void OnFormBegin(const char* name) override {
    auto* node = new SkinFormNode(&frame_.GetBitmaps());
    node->SetName(name);
    frame_.AddFormNode(node);
    form_ = node;
    // Without this reset, element properties arriving before the new form's first element would
    // change the previous form's last one.
    element_ = nullptr;
  }
  void OnFormProperty(const char* key, const char* value) override {
    if (form_) InterpretProperty(*form_, key, loader_.Substitute(value), frame_, loader_.GetPool(), true);
  }
  void OnElementBegin(const char* name) override {
    if (!form_) return;
    // The following properties fill the node that the form hands back, which is why its result is
    // kept.
    element_ = form_->AddElementNode(new SkinNode(&frame_.GetBitmaps()));
    element_->SetName(name);
  }
  void OnElementProperty(const char* key, const char* value) override {
    if (element_) InterpretProperty(*element_, key, loader_.Substitute(value), frame_, loader_.GetPool(), false);
  }

 private:
  SkinFileLoader& loader_;
  SkinFrameImpl& frame_;
  SkinFormNode* form_ = nullptr;
  SkinNode* element_ = nullptr;
};

void LogLoadError(const std::string& file, const std::string& message) {
  const std::string text = file + ": " + message + "\n";
  std::u16string wide(text.begin(), text.end());
  ce::OutputDebugStringW(wide.c_str());
}

}  // namespace

std::uint32_t SkinFileLoader::Bucket(const std::string& key) {
  std::uint32_t hash = 0;
  // The cast through signed char gives the same hash whether char is signed or not. "$a$" runs 36,
  // 1285, 42441 and lands in bucket 9.
  for (char c : key) hash = hash * 33 + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  return hash % 17;
}

void SkinFileLoader::Define(const char* name, const char* value) {
  if (!name) return;
  const std::string key = std::string("$") + name + "$";
  auto& bucket = buckets_[Bucket(key)];
  for (auto& entry : bucket) {
    if (entry.first == key) {
      // A known key is changed in place, so it keeps its position in the bucket and with it its
      // turn in Substitute.
      entry.second = value ? value : "";
      return;
    }
  }
  bucket.insert(bucket.begin(), {key, value ? value : ""});
}

// Goes through the constants bucket by bucket and rebuilds the text for each one found. With "$A$"
// defined as "10", "$A$,5" becomes "10,5".
const char* SkinFileLoader::Substitute(const char* value) {
  if (!value || std::strlen(value) >= kSubstitutionLimit) return value;
  const std::string written(value);
  std::string text = written;
  bool replaced = false;
  for (const auto& bucket : buckets_) {
    for (const auto& [reference, replacement] : bucket) {
      // The test looks at the value as written, so a reference that appears only through another
      // constant's replacement is not expanded.
      if (written.find(reference) == std::string::npos) continue;
      // Every occurrence in the current text, left to right, without searching what came in.
      std::string next;
      size_t from = 0;
      for (size_t at = text.find(reference); at != std::string::npos; at = text.find(reference, from)) {
        next.append(text, from, at - from);
        next += replacement;
        from = at + reference.size();
        replaced = true;
      }
      next.append(text, from, std::string::npos);
      // Gives up as a whole: the caller gets the untouched value, never a half-replaced one.
      if (next.size() >= kSubstitutionLimit) return value;
      text = std::move(next);
    }
  }
  if (!replaced) return value;
  // The result must outlive this call because nodes keep the pointer, hence the pool.
  auto* copy = static_cast<char*>(pool_.Alloc(text.size() + 1));
  if (!copy) return value;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

bool SkinFileLoader::Load(const char* path, SkinFrameImpl& frame) {
  // Constants stay defined; only the list is emptied, so a file read in an earlier load is read
  // again.
  included_.clear();
  return Include(path, frame);
}

bool SkinFileLoader::Include(const char* name, SkinFrameImpl& frame) {
  if (!name) return false;
  const std::string resolved = ResolveSkinFilePath(name, frame.GetFolder().c_str());
  std::string base = CopyFileBaseName(resolved);
  // The base name is the key of the include list; a path without a backslash uses the name as
  // given.
  if (resolved.find('\\') == std::string::npos) base = name;
  for (const std::string& done : included_) {
    if (CompareTextsNoCase(done.c_str(), base.c_str()) == 0) return true;
  }
  std::vector<char> content;
  if (resolved.empty() || !ReadFile(resolved.c_str(), content)) {
    LogLoadError(name, "cannot be read");
    return false;
  }
  // Listed before parsing, so a file that includes itself, directly or in a circle, is found in
  // the list and not parsed again without end.
  included_.push_back(base);
  SkinFileParser parser(*this, frame, content.data(), content.size());
  const int result = parser.Parse();
  // Nothing is rolled back after a syntax error: what the callbacks have already put into the
  // frame stays there.
  if (result != SkinParserBase::kAccepted) LogLoadError(base, parser.GetErrorText());
  return result == SkinParserBase::kAccepted;
}

bool SkinFileLoader::ReadFile(const char* path, std::vector<char>& content) {
  File file(String(path), kReadAccess, kShareRead, kOpenExisting);
  if (file.Open() != 0) return false;
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  // Sizes of 4 GB and more, which need the high half, are refused.
  if (file.GetSize(low, high) != 0 || high != 0) {
    file.Close();
    return false;
  }
  // One byte more than the file holds, so the buffer is not empty even for an empty file.
  std::vector<char> raw(static_cast<size_t>(low) + 1, 0);
  std::uint32_t total = 0;
  while (total < low) {
    std::uint32_t count = 0;
    const int result = file.Read(raw.data() + total, low - total, count);
    total += count;
    // An error or a read without progress ends the loop; the length check below then rejects the
    // incomplete file.
    if (result != 0 || count == 0) break;
  }
  file.Close();
  if (total != low) return false;
  if (mode_ != kCompressed) {
    raw.resize(low);
    content = std::move(raw);
    return true;
  }
  std::uint8_t* buffer = nullptr;
  std::uint32_t size = 0;
  // The compressed length is passed without the extra byte; content is changed only after success.
  if (zlib_growing::Uncompress(buffer, size, reinterpret_cast<const std::uint8_t*>(raw.data()), low) != 0) {
    return false;  // the failed inflate freed its buffer
  }
  content.assign(reinterpret_cast<char*>(buffer), reinterpret_cast<char*>(buffer) + size);
  std::free(buffer);
  return true;
}
