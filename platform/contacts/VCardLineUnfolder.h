// The logical lines of a vCard file, one after the other: a physical line that begins with a blank
// continues the one before (folding), and a quoted-printable value that ends a line with '=' goes
// on in the next one (a soft line break). A soft break never takes in a card's BEGIN or END line:
// the value is cut off there, and the line says so.
//
// Each byte is looked at a bounded number of times, however long a line's parameters are and
// however many soft breaks its value has. A logical line longer than the bound is cut there and
// marked; the physical lines it still spans are passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ce {

inline constexpr std::size_t kMaxVCardLineBytes = 1u << 20;

class VCardLineUnfolder {
 public:
  struct Line {
    std::string text;
    std::size_t number = 0;           // of its first physical line, from 1
    bool tooLong = false;             // cut at the bound
    bool softBreakAtCardEnd = false;  // a quoted-printable value ended in '=' before BEGIN or END
  };

  explicit VCardLineUnfolder(std::string_view text, std::size_t maxLineBytes = kMaxVCardLineBytes);

  // The next logical line; false after the last.
  bool Next(Line& line);
  // Bytes looked at to find out whether lines are quoted-printable: a measure of the work.
  std::uint64_t HeadBytesExamined() const { return headBytesExamined_; }

 private:
  // Whether the line's parameters (the text before its first colon) name the quoted-printable
  // encoding. The colon is searched for only in text not searched before, and the answer is kept
  // once the colon is found: the head never changes after that.
  class HeadScan {
   public:
    bool QuotedPrintable(std::string_view line, std::uint64_t& examined);

   private:
    std::size_t searched_ = 0;
    bool known_ = false;
    bool quotedPrintable_ = false;
  };

  void Append(Line& line, std::string_view piece) const;

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  std::size_t maxLineBytes_;
  std::uint64_t headBytesExamined_ = 0;
};

}  // namespace ce
