/*
 * Joins the physical lines of a vCard text into logical ones. The constructor splits the whole
 * text once; a call of Next then starts at next_, takes in the lines that continue it and leaves
 * next_ on the first one not used. The split lines are views, so the caller's text must outlive
 * the object.
 */
#include "platform/contacts/VCardLineUnfolder.h"

#include "platform/contacts/VCardText.h"

namespace ce {

namespace {

using vcard::SameNoCase;
using vcard::Trimmed;

// The physical lines of the text, without their line ends.
std::vector<std::string_view> PhysicalLines(std::string_view text) {
  // CR LF, a lone CR and a lone LF each end a line: "A\r\nB\n\nC" gives A, B, an empty line and C.
  // A line end at the very end adds no empty line.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// "BEGIN:VCARD" or "END:VCARD", in any case, blanks around the value allowed.
bool IsCardBoundary(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !SameNoCase(Trimmed(line.substr(colon + 1)), "VCARD")) return false;
  const std::string_view name = Trimmed(line.substr(0, colon));
  return SameNoCase(name, "BEGIN") || SameNoCase(name, "END");
}

}  // namespace

VCardLineUnfolder::VCardLineUnfolder(std::string_view text, std::size_t maxLineBytes)
    : lines_(PhysicalLines(text)), maxLineBytes_(maxLineBytes) {}

// Suppose 40 bytes without a colon were searched and the text grows to 60 with the colon at index
// 49: this call adds 10 for the search and 49 for the head, and later calls add nothing.
bool VCardLineUnfolder::HeadScan::QuotedPrintable(std::string_view line, std::uint64_t& examined) {
  if (known_) return quotedPrintable_;
  const std::size_t colon = line.find(':', searched_);
  examined += (colon == std::string_view::npos ? line.size() : colon + 1) - searched_;
  if (colon == std::string_view::npos) {
    searched_ = line.size();
    return false;
  }
  known_ = true;
  constexpr std::string_view kEncoding = "QUOTED-PRINTABLE";
  const std::string_view head = line.substr(0, colon);
  for (std::size_t i = 0; i + kEncoding.size() <= head.size() && !quotedPrintable_; ++i) {
    quotedPrintable_ = SameNoCase(head.substr(i, kEncoding.size()), kEncoding);
  }
  examined += head.size();
  return quotedPrintable_;
}

// With a bound of 10 and 8 bytes held, a piece of 5 gives 2. tooLong then keeps out later pieces,
// which would otherwise join up across the gap.
void VCardLineUnfolder::Append(Line& line, std::string_view piece) const {
  if (line.tooLong) return;
  if (line.text.size() + piece.size() > maxLineBytes_) {
    line.text.append(piece.substr(0, maxLineBytes_ - line.text.size()));
    line.tooLong = true;
    return;
  }
  line.text.append(piece);
}

bool VCardLineUnfolder::Next(Line& line) {
  if (next_ >= lines_.size()) return false;
  line = Line();
  line.number = next_ + 1;
  Append(line, lines_[next_]);
  // The last byte of the line as it would be without the bound: a soft break is seen past it too.
  char last = lines_[next_].empty() ? '\0' : lines_[next_].back();
  HeadScan head;
  for (; next_ + 1 < lines_.size(); ++next_) {
    const std::string_view following = lines_[next_ + 1];
    if (!following.empty() && (following[0] == ' ' || following[0] == '\t')) {
      // A line of just one blank adds nothing, so an '=' before it still counts as the end.
      if (following.size() > 1) last = following.back();
      Append(line, following.substr(1));
    } else if (last == '=' && head.QuotedPrintable(line.text, headBytesExamined_)) {
      // Leaving the loop here skips its increment, so the boundary becomes the next logical line.
      if (IsCardBoundary(following)) {
        if (!line.tooLong) line.text.pop_back();  // the break that leads nowhere
        line.softBreakAtCardEnd = true;
        break;
      }
      // The '=' goes before the next piece is added. In a cut line it may not be the last byte
      // kept, so nothing is removed.
      if (!line.tooLong) line.text.pop_back();
      last = following.empty() ? (line.text.empty() ? '\0' : line.text.back()) : following.back();
      Append(line, following);
    } else {
      break;
    }
  }
  ++next_;
  return true;
}

}  // namespace ce
