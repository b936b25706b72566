// Skin texts used as printf-style formats. A skin text comes from the skin's files, so its
// conversions need not be the ones the screen supplies: a "%s" more than the screen gives would read
// an argument that is not there, a "%n" would write through one. Here the screen hands its values as
// typed arguments, in order, and the text's conversions take them while each conversion's kind is
// the next argument's. From the first conversion that does not fit on (another kind, no argument
// left, a "*" width or precision, a length such as "ll", a letter of no kind), every "%" sequence is
// printed as it stands; "%%" always prints "%". Arguments left over are not shown.
//   integer (int)                          d i u o x X    optionally with "l" (32 bits, as "%d")
//   floating (double)                      f F e E g G    optionally with "l"
//   text (narrow, UTF-16 or String)        s S            optionally with h, l or w; the text prints
//                                                         from its own encoding whatever the letter
// Flags (- + space # 0), width and precision act as in printf; width and precision beyond the
// output's size count as that size. A null text prints as "(null)".
#pragma once

#include <initializer_list>

#include "foundation/String.h"

class SkinFormatArgument {
 public:
  enum class Kind { Integer, Floating, Text };

  SkinFormatArgument(int value) : kind_(Kind::Integer), integer_(value) {}
  SkinFormatArgument(double value) : kind_(Kind::Floating), floating_(value) {}
  SkinFormatArgument(const char* text) : kind_(Kind::Text), text_(text) {}  // ANSI code page
  SkinFormatArgument(const char16_t* text) : kind_(Kind::Text), text_(text) {}
  // The string must outlive the call (a temporary of the call's expression does).
  SkinFormatArgument(const String& text);

  Kind GetKind() const { return kind_; }
  int GetInteger() const { return integer_; }
  double GetFloating() const { return floating_; }
  const StringRef& GetText() const { return text_; }

 private:
  Kind kind_;
  int integer_ = 0;
  double floating_ = 0;
  StringRef text_{static_cast<const char*>(nullptr)};
};

using SkinFormatArguments = std::initializer_list<SkinFormatArgument>;

// The room of the String form, terminator included (as String::FormatWide).
constexpr int kSkinTextFormatChars = 1024;

// Formats into out (outChars characters including the terminator); output that does not fit is
// cut, and the text is terminated when outChars > 0. The number of characters written, without the
// terminator. A null format gives the empty text.
int FormatSkinText(char* out, int outChars, const char* format, SkinFormatArguments arguments);
int FormatSkinText(char16_t* out, int outChars, const char16_t* format, SkinFormatArguments arguments);
// The result in the format's encoding, at most kSkinTextFormatChars - 1 characters.
String FormatSkinText(const String& format, SkinFormatArguments arguments);
