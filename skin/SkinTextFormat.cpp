#include "skin/SkinTextFormat.h"

#include <algorithm>

#include "foundation/TextFormat.h"

namespace {

// A conversion's flags, width and precision written again for the foundation's formatter, with
// the letter that gives the argument's C type: at most "%-+ #0" "1024" ".1024" "ls" and the end.
constexpr int kSpecChars = 24;

// Output characters up to the room, and what was kept.
template <typename Char>
class Output {
 public:
  Output(Char* out, int outChars) : out_(outChars > 0 ? out : nullptr), room_(out_ ? outChars - 1 : 0) {}
  void Put(Char c) {
    if (written_ < room_) out_[written_++] = c;
  }
  void PutRange(const Char* begin, const Char* end) {
    for (const Char* p = begin; p < end; ++p) Put(*p);
  }
  // Lets the foundation's formatter write one conversion at the end, cut to the room left.
  template <typename Value>
  void PutFormatted(const Char* spec, Value value) {
    if (!out_) return;
    if constexpr (sizeof(Char) == 1) {
      written_ += FormatNarrowText(out_ + written_, room_ - written_ + 1, spec, value);
    } else {
      written_ += FormatWideText(out_ + written_, room_ - written_ + 1, spec, value);
    }
  }
  int Finish() {
    if (out_) out_[written_] = 0;
    return written_;
  }

 private:
  Char* out_;
  int room_;
  int written_ = 0;
};

constexpr char kFlags[] = "-+ #0";
constexpr int kFlagCount = sizeof kFlags - 1;

int FlagIndex(char16_t c) {
  for (int i = 0; i < kFlagCount; ++i) {
    if (c == static_cast<char16_t>(kFlags[i])) return i;
  }
  return -1;
}

bool IsOneOf(char16_t c, const char* letters) {
  for (; *letters; ++letters) {
    if (c == static_cast<unsigned char>(*letters)) return true;
  }
  return false;
}

// Reads a width or precision; larger ones count as the room of the whole output (they could not
// show more), so no count overflows.
template <typename Char>
int ReadCount(const Char*& p) {
  int value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), kSkinTextFormatChars);
  return value;
}

template <typename Char>
void AppendNumber(Char*& spec, int value) {
  Char digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<Char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) *spec++ = digits[--n];
}

template <typename Char>
int Format(Char* out, int outChars, const Char* format, SkinFormatArguments arguments) {
  using Kind = SkinFormatArgument::Kind;
  Output<Char> output(out, outChars);
  if (!format) return output.Finish();
  const SkinFormatArgument* next = arguments.begin();
  bool substituting = true;
  for (const Char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      output.Put(*p);
      continue;
    }
    if (p[1] == '%') {
      output.Put('%');
      ++p;
      continue;
    }
    const Char* start = p++;
    bool flags[kFlagCount] = {};  // each written once, however often the text repeats it
    for (int flag; (flag = FlagIndex(*p)) >= 0; ++p) flags[flag] = true;
    bool fits = true;
    int width = -1, precision = -1;
    if (*p == '*') {
      fits = false;
      ++p;
    } else if (*p >= '0' && *p <= '9') {
      width = ReadCount(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        fits = false;
        ++p;
      } else {
        precision = ReadCount(p);
      }
    }
    // "l" fits every kind, h and w only text. Other lengths (hh, ll, L, I64, z ...) take the place
    // of the letter, which is of no kind, and the rest of the text prints as it stands.
    Char length = 0;
    if (*p == 'h' || *p == 'l' || *p == 'w') length = *p++;
    const Char letter = *p;
    if (letter == 0) {  // the text ends inside the conversion
      output.PutRange(start, p);
      break;
    }
    Kind kind = Kind::Integer;
    if (IsOneOf(letter, "diuoxX") && length != 'h' && length != 'w') {
      kind = Kind::Integer;
    } else if (IsOneOf(letter, "fFeEgG") && length != 'h' && length != 'w') {
      kind = Kind::Floating;
    } else if (letter == 's' || letter == 'S') {
      kind = Kind::Text;
    } else {
      fits = false;
    }
    substituting = substituting && fits && next != arguments.end() && next->GetKind() == kind;
    if (!substituting) {
      output.PutRange(start, p + 1);
      continue;
    }
    Char spec[kSpecChars];
    Char* s = spec;
    *s++ = '%';
    for (int i = 0; i < kFlagCount; ++i) {
      if (flags[i]) *s++ = static_cast<Char>(kFlags[i]);
    }
    if (width >= 0) AppendNumber(s, width);
    if (precision >= 0) {
      *s++ = '.';
      AppendNumber(s, precision);
    }
    switch (kind) {
      case Kind::Integer:
        *s++ = letter;
        *s = 0;
        output.PutFormatted(spec, next->GetInteger());
        break;
      case Kind::Floating:
        *s++ = letter;
        *s = 0;
        output.PutFormatted(spec, next->GetFloating());
        break;
      case Kind::Text: {
        // "%hs" is narrow and "%ls" wide in either format: the argument's encoding decides.
        const StringRef& text = next->GetText();
        *s++ = text.encoding == kEncodingWide ? 'l' : 'h';
        *s++ = 's';
        *s = 0;
        output.PutFormatted(spec, text.text);
        break;
      }
    }
    ++next;
  }
  return output.Finish();
}

}  // namespace

SkinFormatArgument::SkinFormatArgument(const String& text) : kind_(Kind::Text) {
  // The empty string of no encoding has no text to point at.
  if (const void* raw = text.GetRawData(text.GetEncoding())) text_ = StringRef(raw, text.GetEncoding());
  else text_ = StringRef("");
}

int FormatSkinText(char* out, int outChars, const char* format, SkinFormatArguments arguments) {
  return Format(out, outChars, format, arguments);
}

int FormatSkinText(char16_t* out, int outChars, const char16_t* format, SkinFormatArguments arguments) {
  return Format(out, outChars, format, arguments);
}

String FormatSkinText(const String& format, SkinFormatArguments arguments) {
  if (format.GetEncoding() == kEncodingNarrow) {
    char buffer[kSkinTextFormatChars];
    const int n = FormatSkinText(buffer, kSkinTextFormatChars, format.GetNarrow(), arguments);
    return String(buffer, n);
  }
  char16_t buffer[kSkinTextFormatChars];
  const int n = FormatSkinText(buffer, kSkinTextFormatChars, format.GetWide(), arguments);
  return String(buffer, n);
}
