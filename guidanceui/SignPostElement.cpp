/*
 * Turns guidance readings into up to three short texts, lays them out and paints them inside a
 * rounded frame. Compose builds the texts, ShowTexts turns them into layouts, and GetSignTextRect
 * and PaintContent both work from the shown texts and those layouts. Loading runs this chain once
 * directly; later changes enter through Update, which posts an event that OnUserEvent unpacks. The
 * label width must be settled before rows are laid out, and the layout version and prefixes before
 * anything is composed. Height and painting must count the same rows, so a change to one needs the
 * same change in the other.
 */
#include "guidanceui/SignPostElement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/ScopedLock.h"
#include "foundation/MapNameText.h"
#include "foundation/TextFunctions.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/ScreenReadings.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinEvents.h"
#include "skin/SkinPen.h"
#include "skin/TextLayout.h"

namespace {

// The repaint that carries a composition to the user-interface thread.
class SignTextsEvent : public SEV_USER {
 public:
  // The event owns its strings, so handling it needs neither the snapshot nor its lock.
  explicit SignTextsEvent(SignPostElement::Texts composed) : texts(std::move(composed)) {}
  SignPostElement::Texts texts;
};

// Copies at most kMaxTextLength bytes and gives an empty string for null, so callers can pass a
// missing property straight in.
std::string Cut(const char* text) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, SignPostElement::kMaxTextLength));
}

// The limit applies to the joined line too: 120 bytes plus 10 would be 130 and is cut back to 127.
void Append(std::string& line, const std::string& text) {
  line += text;
  if (line.size() > SignPostElement::kMaxTextLength) line.resize(SignPostElement::kMaxTextLength);
}

constexpr int kLeftTop = SkinElement::kAlignLeft | SkinElement::kAlignTop;
constexpr int kRightTop = SkinElement::kAlignRight | SkinElement::kAlignTop;
constexpr int kFrameCorner = 5;

// Orders the corners, so a rectangle whose right or bottom edge falls before its left or top still
// comes out with x1 <= x2 and y1 <= y2. The fields are filled in the order x1, x2, y1, y2.
SkinRect FromCorners(int xa, int ya, int xb, int yb) {
  return SkinRect{std::min(xa, xb), std::max(xa, xb), std::min(ya, yb), std::max(ya, yb)};
}

int HeightOf(const std::unique_ptr<TextLayout>& layout) { return layout ? layout->GetTotalHeight() : 0; }

}  // namespace

SignPostElement::SignPostElement(SkinNode* node) : SkinElement(node) {}

SignPostElement::~SignPostElement() { LeaveGuidance(); }

// The exchange empties the pointer as it reads it, so the destructor running after Destroy finds
// null and does not remove the listener a second time.
void SignPostElement::LeaveGuidance() {
  GuidanceInfo* info = guidance_.exchange(nullptr);
  // Once removed (under the snapshot's lock) no update of it runs any more.
  if (info != nullptr) info->RemoveListener(this);
}

void SignPostElement::Destroy() {
  LeaveGuidance();
  SkinElement::Destroy();
}

// Returns null when there is no drawing factory or it yields no layout; HeightOf counts that as 0
// and painting skips it. A negative font id is replaced by 0.
std::unique_ptr<TextLayout> SignPostElement::MakeLayout(const std::string& text, int width, int maxLines,
                                                        const char* breakChars) {
  SkinDrawingFactory* factory = SkinDrawingFactory::Get();
  if (factory == nullptr) return nullptr;
  std::unique_ptr<TextLayout> layout(factory->CreateTextLayout(EnsureCanvas(), frame_));
  if (layout) layout->Build(text.c_str(), std::max(fontId_, 0), textColour_, width, breakChars, maxLines);
  return layout;
}

void SignPostElement::BuildLabels() {
  const SkinRect local = GetLocalRect();
  const int width = (local.x2 - 4 * margin_) - local.x1;
  const struct {
    const char* property;
    std::unique_ptr<TextLayout>& layout;
  } labels[] = {{"label1", label1Layout_}, {"label2", label2Layout_}};
  // The label properties hold text numbers, not texts. A label with no number or no text keeps a
  // null layout and leaves the column width alone.
  for (const auto& label : labels) {
    const char* number = GetProperty(label.property);
    if (number == nullptr || *number == '\0') continue;
    const char* text = GetTextById(std::atoi(number));
    if (text == nullptr || *text == '\0') continue;
    label.layout = MakeLayout(text, width, 1, nullptr);
    if (!label.layout) continue;
    int measured = 0;
    for (const TextLayout::Line& line : label.layout->GetLines()) measured = std::max(measured, line.width);
    // Both rows share one label column, which only grows. With a margin of 2, a first label 30
    // wide raises the column from 10 to 34; a second one 32 wide then fits and changes nothing.
    if (measured > labelWidth_) labelWidth_ = measured + 2 * margin_;
  }
}

bool SignPostElement::OnLoaded() {
  if (!SkinElement::OnLoaded()) return false;
  BuildLabels();
  const char* lines = GetProperty("numberoflines");
  if (lines != nullptr && *lines != '\0') numberOfLines_ = std::atoi(lines);
  const char* version = GetProperty("layoutversion");
  if (version != nullptr && *version != '\0') layoutVersion_ = std::atoi(version);
  prefixDirection_ = Cut(GetProperty("prefixdirectionremark"));
  prefixStreet_ = Cut(GetProperty("prefixstreetname"));

  GuidanceInfo* info = guidance_.load();
  // A form loaded again must not join the listeners twice: each would post its own repaint.
  if (info != nullptr && !listening_) {
    Texts first;
    {
      ScopedLock hold(info->lock);
      composed_ = Compose(*info);
      // composed_ may be read only under the lock, so a copy is taken for laying out after the
      // lock is released.
      first = composed_;
    }
    ShowTexts(first);
    info->AddListener(this);
    listening_ = true;
  }
  return true;
}

// Without an active route only the current road's name is filled; at the destination all three
// texts stay empty; otherwise the next road's number, street, name and direction are read.
SignPostElement::Texts SignPostElement::Compose(const GuidanceInfo& info) const {
  using namespace screen_readings;
  std::string name, number, street, direction;
  // The names are the map's text; the sign shows them in the screen's code page.
  if (!IsRouteActive(info)) {
    name = Cut(ScreenTextOfMapName(info.GetCurrentRoadName()).c_str());
  } else if (!IsAtDestination(info)) {
    std::uint8_t numberClass = 0;
    number = Cut(GetNextRoadNumber(info, &numberClass));
    const char* nextStreet = GetNextStreetText(info);
    street = Cut(ScreenTextOfMapName(nextStreet).c_str());
    const char* next = info.GetNextRoadName();
    // The name is kept only when it differs from the next street's text, so the name row of layout
    // 1 does not repeat the main line.
    if (CompareTexts(next, nextStreet) != 0) name = Cut(ScreenTextOfMapName(next).c_str());
    direction = Cut(ScreenTextOfMapName(GetDirectionText(info)).c_str());
  }

  Texts texts;
  if (layoutVersion_ == 2) {
    std::string& line = texts.main;
    const bool withNumber = !number.empty();
    line = number;
    if (!direction.empty()) {
      if (withNumber) Append(line, prefixDirection_);
      Append(line, direction);
    } else if (!name.empty()) {
      // A name that already begins with the number replaces it: "A7" with "A7 Ringway" gives "A7
      // Ringway", not the number twice.
      if (withNumber && name.compare(0, number.size(), number) == 0) {
        line = name;
      } else {
        if (withNumber) Append(line, prefixStreet_);
        Append(line, name);
      }
    }
  } else {
    texts.main = street;
  }
  texts.value = std::move(name);
  texts.direction = std::move(direction);
  return texts;
}

void SignPostElement::Update(GuidanceInfo* info, GuidanceChangeSet* changes) {
  if (info == nullptr) {
    // The snapshot is being destroyed: leaving it later would reach freed memory.
    if (changes == nullptr) guidance_.store(nullptr);
    return;
  }
  Texts texts = Compose(*info);
  // Notifications that leave the texts unchanged post nothing, which spares a layout and a
  // repaint.
  if (texts == composed_) return;
  // Copied before the move on the next line, which gives the strings away to the event.
  composed_ = texts;
  PostEvent(new SignTextsEvent(std::move(texts)));
}

void SignPostElement::ShowTexts(const Texts& texts) {
  const SkinRect local = GetLocalRect();
  const int mainWidth = local.x2 - 4 * margin_ - local.x1;
  // The row width leaves out the label column and the gap: for x from 0 to 199 and a label column
  // of 34 it is 199 - 4 - 4 - 34 = 157.
  const int rowWidth = local.x2 - 2 * margin_ - gap_ - labelWidth_ - local.x1;
  // Only a changed text is laid out again. shown_ must therefore be replaced last, after all three
  // comparisons.
  if (texts.main != shown_.main) {
    mainLayout_ = MakeLayout(texts.main, mainWidth, layoutVersion_ == 1 ? 1 : numberOfLines_, GetWordBreakChars());
  }
  if (texts.value != shown_.value) valueLayout_ = MakeLayout(texts.value, rowWidth, 1, nullptr);
  if (texts.direction != shown_.direction) directionLayout_ = MakeLayout(texts.direction, rowWidth, 1, nullptr);
  shown_ = texts;
}

void SignPostElement::OnUserEvent(SEV_USER* event) {
  if (auto* composed = dynamic_cast<SignTextsEvent*>(event)) ShowTexts(composed->texts);
  // Measured after ShowTexts, since the height comes from the new layouts. An event of another
  // type still resizes and repaints with the texts already shown.
  const SkinRect rect = GetSignTextRect();
  Resize(rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1);
  Invalidate();
}

SkinRect SignPostElement::GetSignTextRect() {
  SkinRect rect = GetResolvedTextRect();
  int height = 4 * margin_;
  if (!shown_.main.empty()) height += HeightOf(mainLayout_);
  if (layoutVersion_ == 1) {
    if (!shown_.value.empty()) height += HeightOf(valueLayout_);
    if (!shown_.direction.empty()) height += HeightOf(directionLayout_);
  }
  // Edges are inclusive, hence the -1: a main text 20 high plus 8 of margins gives 28, so y2 is y1
  // + 27.
  rect.y2 = rect.y1 + std::max(height, 1) - 1;
  return rect;
}

void SignPostElement::PaintContent(SkinCanvas* canvas) {
  if (canvas == nullptr) return;
  const SkinRect local = GetLocalRect();
  const SkinRect frame{local.x1 + margin_, local.x2 - margin_, local.y1 + margin_, local.y2 - margin_};
  const SkinPen pen(1, textColour_, SkinPen::kSolid);
  canvas->SetPen(&pen);
  canvas->SetBrush(nullptr);
  canvas->DrawRoundRect(frame, SkinPoint{kFrameCorner, kFrameCorner});
  // Takes the pen off the canvas before the local object goes out of scope.
  canvas->SetPen(nullptr);
  if (layoutVersion_ != 1 && layoutVersion_ != 2) return;

  SkinRect text = GetResolvedTextRect();
  // A text rectangle that fills the whole element is narrowed to the frame, which keeps the text
  // inside the drawn border.
  if (text == local) text = frame;
  const int top = text.y1 + margin_ + spacing_;
  const int bottom = text.y2 - margin_;
  SkinRect main = FromCorners(text.x1 + margin_, top, text.x2 - margin_, bottom);
  SkinRect labels = FromCorners(text.x1 + margin_, top, labelWidth_, bottom);
  SkinRect values = FromCorners(labelWidth_ + gap_, top, text.x2 - margin_, bottom);
  // Moves all three rectangles together, so each row starts below the one just drawn and a missing
  // row takes no space.
  auto moveDown = [&](int dy) {
    for (SkinRect* rect : {&main, &labels, &values}) {
      rect->y1 += dy;
      rect->y2 += dy;
    }
  };
  auto draw = [canvas](const std::unique_ptr<TextLayout>& layout, const SkinRect& rect, int flags) {
    if (layout) canvas->DrawTextLayout(layout.get(), rect, flags, 0, 0);
  };

  if (layoutVersion_ == 2) {
    if (!shown_.main.empty()) draw(mainLayout_, main, kLeftTop);
    return;
  }
  const bool mainShown = !shown_.main.empty();
  if (mainShown) {
    draw(mainLayout_, main, kLeftTop);
    moveDown(HeightOf(mainLayout_));
  }
  if (!shown_.value.empty()) {
    if (mainShown || !label1Layout_) {
      draw(label1Layout_, labels, kRightTop);
      draw(valueLayout_, values, kLeftTop);
    } else {
      // Without the street line the label sits at the left, as wide as its own text.
      int labelTextWidth = labelWidth_;
      if (label1Layout_->HasLines()) labelTextWidth = label1Layout_->GetLines().front().width;
      // With labels.x1 at 2 and a label 30 wide, the label ends at 32 and the value starts at 36,
      // after the gap of 4.
      const SkinRect label{labels.x1, labels.x1 + labelTextWidth, labels.y1, labels.y2};
      draw(label1Layout_, label, kRightTop);
      draw(valueLayout_, SkinRect{label.x2 + gap_, values.x2, values.y1, values.y2}, kLeftTop);
    }
    moveDown(HeightOf(valueLayout_));
  }
  if (!shown_.direction.empty()) {
    // The direction keeps the shared label column, even when the row above used the narrower
    // label.
    draw(label2Layout_, labels, kRightTop);
    draw(directionLayout_, values, kLeftTop);
  }
}
