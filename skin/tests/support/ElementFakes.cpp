/*
 * Carries out the calls of an element under test by changing a little state and adding a line to a
 * log. Frame, form, canvas, layout, bitmaps and container hold that log by reference, so it has to
 * outlive them; when they share one, its lines show the order of calls across them. The frame also
 * keeps numbers, groups and focus, so that elements get consistent answers. TestNode stands apart
 * from the log and turns a property list into a node's fields.
 */
#include "support/ElementFakes.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "foundation/TextFunctions.h"
#include "foundation/DeviceEnvironment.h"
#include "platform/Device.h"
#include "skin/PropertyValues.h"
#include "skin/SkinMessage.h"

// Both horizontal edges come before the vertical ones: 10 to 30 across and 5 to 20 down gives
// "{10, 30, 5, 20}".
std::string Describe(const SkinRect& rect) {
  std::ostringstream out;
  out << "{" << rect.x1 << ", " << rect.x2 << ", " << rect.y1 << ", " << rect.y2 << "}";
  return out.str();
}

std::string Describe(const Colour& colour) {
  std::ostringstream out;
  // The conversion to int prints numbers; a byte-sized channel would go into the stream as a
  // character.
  out << int{colour.red} << "," << int{colour.green} << "," << int{colour.blue};
  return out.str();
}

std::string NameOf(const SkinElement* element) {
  if (!element) return "<none>";
  return element->GetName() ? element->GetName() : "<unnamed>";
}

// ---- RecordingFrame.

void RecordingFrame::RegisterElement(SkinElement* element, bool) {
  element->SetFrame(this);
  // Skips -1, which marks an unregistered element, and numbers still in use. The counter starts at
  // 0, so the first element gets 1, and it runs on after a removal instead of reusing the freed
  // number.
  do {
    ++lastNumber_;
  } while (lastNumber_ == -1 || registry_.count(lastNumber_));
  element->SetNumber(lastNumber_);
  registry_[lastNumber_] = element;
  log_.push_back("register " + NameOf(element) + " as " + std::to_string(lastNumber_));
}

void RecordingFrame::UnregisterElement(SkinElement* element, bool) {
  // The number is the registry key, so the entry has to go before the number is reset.
  registry_.erase(element->GetNumber());
  element->SetNumber(-1);
  log_.push_back("unregister " + NameOf(element));
}

void RecordingFrame::JoinGroup(SkinElement* element) {
  log_.push_back("join group " + NameOf(element));
  auto& group = groups_[element->GetGroupId()];
  // The first element to join decides the kind of handler; later ones with the same group id share
  // it whatever their own kind. The frame owns the handler, and elements only get a plain pointer.
  if (!group) group.reset(EventHandlerFactory::Create(element->GetGroupKind()));
  element->AddHandler(group.get());
  element->SetGroup(group.get());
}

void RecordingFrame::LeaveGroup(SkinElement* element) {
  log_.push_back("leave group " + NameOf(element));
  // The handler has to be removed while GetGroup still returns it. It stays in groups_ for the
  // next element that joins.
  element->RemoveHandler(element->GetGroup());
  element->SetGroup(nullptr);
}

SkinElement* RecordingFrame::Registered(int number) const {
  auto it = registry_.find(number);
  return it == registry_.end() ? nullptr : it->second;
}

void RecordingFrame::SetFocus(SkinElement* element) {
  log_.push_back("focus " + NameOf(element));
  // Saved before focused is overwritten; focusing the same element twice therefore makes both
  // equal.
  previous = focused;
  focused = element;
}

void RecordingFrame::FocusNext(SkinElement* from) {
  // The starting element only reaches the log; the move itself depends on focused and nextFocus.
  log_.push_back("focus next from " + NameOf(from));
  if (nextFocus) {
    previous = focused;
    focused = nextFocus;
  }
}

void RecordingFrame::MoveFocusAway() {
  log_.push_back("focus away from " + NameOf(focused));
  if (nextFocus) {
    previous = focused;
    focused = nextFocus;
  }
}

SkinFont* RecordingFrame::GetFont(int id) {
  // The id indexes the 64 bytes of fonts_, so it has to be 0 to 63, and it must also be listed in
  // fontIds.
  if (id < 0 || id >= static_cast<int>(sizeof fonts_)) return nullptr;
  if (std::find(fontIds.begin(), fontIds.end(), id) == fontIds.end()) return nullptr;
  // The address only serves to tell fonts apart; there is no font object behind it, so it must not
  // be dereferenced.
  return reinterpret_cast<SkinFont*>(&fonts_[id]);
}

SkinNode* RecordingFrame::FindFormNode(const char* name) {
  // A null name is looked up as the empty name.
  auto it = formNodes.find(name ? name : "");
  return it == formNodes.end() ? nullptr : it->second;
}

// ---- RecordingForm.

int RecordingForm::Create() {
  log_.push_back("form create");
  // A test sets createResult to another value to play a failed creation, which leaves
  // windowCreated as it was.
  if (createResult == 0) windowCreated = true;
  return createResult;
}

// ---- RecordingCanvas.

bool RecordingCanvas::SetPen(const SkinPen* pen) {
  log_.push_back(pen ? "pen " + std::to_string(pen->width) + " " + Describe(pen->colour) : "no pen");
  return true;
}

bool RecordingCanvas::SetBrush(const SkinBrush* brush) {
  log_.push_back(brush ? "brush " + Describe(brush->colour) : "no brush");
  return true;
}

bool RecordingCanvas::DrawTextLayout(TextLayout*, const SkinRect& rect, int flags, int firstLine, int) {
  log_.push_back("text " + Describe(rect) + " flags " + std::to_string(flags) + " line " + std::to_string(firstLine));
  return true;
}

// ---- RecordingTextLayout.

void RecordingTextLayout::Build(const char* text, int fontId, const Colour& colour, int width, const char* breakChars,
                                int maxLines) {
  // Null and empty texts look the same in the log, as do null and empty break characters.
  log_.push_back(std::string("layout \"") + (text ? text : "") + "\" font " + std::to_string(fontId) + " colour " +
                 Describe(colour) + " width " + std::to_string(width) + " breaks \"" + (breakChars ? breakChars : "") +
                 "\" lines " + std::to_string(maxLines));
  // Until this is set, the layout reports no lines, no first colour and font 0.
  built_ = true;
  width_ = width;
  fontId_ = fontId;
  colour_ = colour;
}

// ---- RecordingDrawing.

BitmapReference* RecordingDrawing::CreateBitmapReference(const char* description, BitmapList*,
                                                         bool& hasTransparentColour) {
  const std::string text = description ? description : "";
  // A match at position 0 means the description starts with "missing"; hasTransparentColour is
  // then left untouched.
  if (text.rfind("missing", 0) == 0) return nullptr;
  // The size check comes first because a text shorter than two characters would make the start
  // position wrap around. "box,t" gives true.
  hasTransparentColour = text.size() >= 2 && text.compare(text.size() - 2, 2, ",t") == 0;
  return new RecordingBitmap(log_, text);
}

// ---- FakeContainer.

FakeContainer::FakeContainer(CallLog& log, const char* name, SkinRect rect) : log_(log) {
  SetName(name);
  SetRect(rect.x1, rect.x2, rect.y1, rect.y2);
}

void FakeContainer::Adopt(SkinElement& child) {
  // Only the links are set: the child is not registered and no child list is kept. It gets the
  // frame that the container has now, so the container's own frame has to be set first.
  child.SetParent(this);
  child.SetFrame(GetFrame());
}

// ---- TypeRecorder.

bool TypeRecorder::HandleMessage(SkinElement*, SkinMessage* message) {
  types.push_back(message->type);
  return false;
}

// ---- Helpers.

CallLog LinesStartingWith(const CallLog& log, const std::string& prefix) {
  CallLog lines;
  for (const std::string& line : log) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

void UseSmallScreen() {
  ce::DeviceConfig device;
  device.screenWidth = 320;
  device.screenHeight = 240;
  device.workArea = {0, 0, 320, 240};
  // The configuration is set before the reset, so that values cached from the earlier screen are
  // not used again.
  ce::SetDeviceConfig(device);
  ResetPlatformCaches();
}

void RestoreScreen() {
  ce::ResetDeviceConfig();
  ResetPlatformCaches();
}

// ---- TestNode.

namespace {
bool Is(const char* a, const char* b) { return CompareTextsNoCase(a, b) == 0; }
}  // namespace

// Properties are handled in list order, so a repeated one normally overwrites the field set
// before. Names and keywords match in any letter case, and an unknown property is still added to
// the node.
TestNode::TestNode(const Properties& properties) : SkinNode(nullptr) {
  for (const auto& [key, given] : properties) {
    // Adding to the end of a deque leaves the existing strings in place, so the pointers given to
    // AddProperty stay valid as the list grows.
    const char* name = texts_.emplace_back(key).c_str();
    const char* value = texts_.emplace_back(given).c_str();
    AddProperty(name, value);
    if (Is(name, "coordinates")) {
      hasRect = ParseRect(value, rect);
    } else if (Is(name, "textcoordinates")) {
      hasTextRect = ParseRect(value, textRect);
    } else if (Is(name, "visibility")) {
      // "hidden" also disables the node, while "hiddenenabled" only hides it. Nothing here sets
      // enabled back to true, so the order of visibility and enabledstate does not matter.
      visible = !(Is(value, "hidden") || Is(value, "hiddenenabled"));
      if (Is(value, "hidden")) enabled = false;
    } else if (Is(name, "enabledstate")) {
      if (Is(value, "disabled")) enabled = false;
    } else if (Is(name, "textcolor")) {
      ParseColor(value, textColour);
    } else if (Is(name, "bgcolor")) {
      ParseColor(value, backgroundColour);
    } else if (Is(name, "bgmode")) {
      // An unknown value matches none of these and leaves the mode as it was.
      if (Is(value, "opaque")) bgMode = 1;
      if (Is(value, "transparent")) bgMode = 2;
      if (Is(value, "selected")) bgMode = 3;
    } else if (Is(name, "text")) {
      text = value;
    } else if (Is(name, "name")) {
      // The local variable name hides the field, hence this->.
      this->name = value;
    } else if (Is(name, "id")) {
      id = std::atoi(value);
    } else if (Is(name, "font")) {
      font = std::atoi(value);
    } else if (Is(name, "groupid")) {
      groupId = std::atoi(value);
    } else if (Is(name, "align") || Is(name, "halign")) {
      // Horizontal values use the bits 1, 2 and 4, vertical ones 8, 16 and 32, so "center" gives 2
      // here and 16 for valign.
      if (Is(value, "left")) hAlign = 1;
      if (Is(value, "center")) hAlign = 2;
      if (Is(value, "right")) hAlign = 4;
    } else if (Is(name, "valign")) {
      if (Is(value, "top")) vAlign = 8;
      if (Is(value, "center")) vAlign = 16;
      if (Is(value, "bottom")) vAlign = 32;
    }
  }
}
