/*
 * Gives the name items their own copies of the texts they are handed. Both Set methods pass each
 * text through ReplaceText, which decides between keeping, dropping and copying, and CopyFrom
 * reads its source through the getters and ends in Set.
 */
#include "engine/GuidanceTextItem.h"

#include <cstring>
#include <ostream>

namespace {

// Replaces owned with a copy of text unless text is owned's own buffer.
void ReplaceText(std::unique_ptr<char[]>& owned, const char* text) {
  if (text == owned.get()) return;
  if (text == nullptr) {
    owned.reset();
    return;
  }
  // The copy is complete before the old buffer is freed, so text may point into the middle of that
  // buffer, and a failed allocation leaves the old text in place.
  const std::size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), text, size);
  owned = std::move(copy);
}

const char* Printable(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

void GuidanceTextItem::Set(const char* text, std::int32_t value) {
  ReplaceText(text_, text);
  value_ = value;
}

void GuidanceTextItem2::Set(const char* text, std::int32_t value, const char* secondText, std::uint8_t flag) {
  ReplaceText(text_, text);
  value_ = value;
  ReplaceText(secondText_, secondText);
  flag_ = flag;
}

void GuidanceTextItem2::CopyFrom(const GuidanceTextItem2& source) {
  // Without this return, an item with no second text would gain a copy of its own first text.
  if (&source == this) return;
  const char* second = source.GetSecondText() != nullptr ? source.GetSecondText() : source.GetText();
  Set(source.GetText(), source.GetValue(), second, source.GetFlag());
}

std::ostream& operator<<(std::ostream& os, const GuidanceTextItem& item) {
  return os << "GuidanceTextItem{\"" << Printable(item.GetText()) << "\", " << item.GetValue() << "}";
}

std::ostream& operator<<(std::ostream& os, const GuidanceTextItem2& item) {
  return os << "GuidanceTextItem2{\"" << Printable(item.GetText()) << "\", " << item.GetValue() << ", \""
            << Printable(item.GetSecondText()) << "\", " << static_cast<int>(item.GetFlag()) << "}";
}
