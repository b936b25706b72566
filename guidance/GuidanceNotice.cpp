/*
 * Fills, compares and prints a notice: the signpost text goes into a fixed buffer, the extra text
 * and road name into heap copies of any length.
 */
#include "guidance/GuidanceNotice.h"

#include <cstring>
#include <ostream>

namespace {

void ReplaceOwned(std::unique_ptr<char[]>& owned, const char* value) {
  if (value == owned.get()) return;
  if (value == nullptr) {
    owned.reset();
    return;
  }
  const std::size_t size = std::strlen(value) + 1;
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), value, size);
  // The old text is freed only here, after the copy is made, so value may point into it.
  owned = std::move(copy);
}

}  // namespace

bool GuidanceNotice::Equals(const GuidanceNotice& other) const {
  // Texts, side values and the linked notice don't count. Sub-codes are compared as signed low
  // bytes, so 257 equals 1.
  return other.GetKind() == GetKind() && other.GetSubCode() == GetSubCode() && other.GetType() == GetType();
}

std::uint8_t GuidanceNotice::GetSideInfo(std::uint8_t* outSide, std::uint8_t* outSide2) const {
  if (outSide != nullptr) *outSide = side;
  if (outSide2 != nullptr) *outSide2 = side2;
  return sidePresent;
}

void GuidanceNotice::SetSideInfo(std::uint8_t present, std::uint8_t sideValue, std::uint8_t sideValue2) {
  sidePresent = present;
  side = sideValue;
  side2 = sideValue2;
}

void GuidanceNotice::SetText(const char* value) {
  std::memset(text, 0, sizeof(text));
  if (value == nullptr) return;
  // strncpy writes no terminator when it reaches its limit; the zeroed 49th byte ends a text of 48
  // or more characters.
  std::strncpy(text, value, kTextSize - 1);
}

void GuidanceNotice::SetExtraText(const char* value) { ReplaceOwned(extraText, value); }

void GuidanceNotice::SetRoadName(const char* value) { ReplaceOwned(roadName, value); }

std::ostream& operator<<(std::ostream& os, const GuidanceNotice& notice) {
  return os << "GuidanceNotice{kind=" << static_cast<int>(notice.GetKind()) << " sub=" << notice.GetSubCode()
            << " type=" << notice.GetType() << " text=\"" << notice.GetText() << "\"}";
}
