/*
 * Formats printf-style texts for both character widths with one template, Format, which walks the
 * format, parses each conversion into a Spec and reads the matching argument. Numbers and pointers
 * go to snprintf through a rebuilt narrow conversion string, while texts and characters are padded
 * and re-encoded here. Output goes through a Sink that cuts it to the buffer, so parsing and
 * argument reading continue after the buffer is full. The return value is therefore the length
 * kept, not the length needed as with snprintf.
 */
#include "foundation/TextFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/Text.h"

namespace {

// Collects output characters up to the limit and counts what was kept.
template <typename Char>
class Sink {
 public:
  // One position is held back for the terminator: with outChars 4, room_ is 3 and "hello" is kept
  // as "hel". With outChars 0 or less nothing is written, not even the terminator.
  Sink(Char* out, int outChars)
      : out_(outChars > 0 ? out : nullptr), room_(outChars > 0 && out != nullptr ? outChars - 1 : 0) {}
  void Put(char16_t c) {
    if (written_ < room_) out_[written_++] = static_cast<Char>(c);
  }
  int Finish() {
    if (out_ != nullptr) out_[written_] = 0;
    return written_;
  }

 private:
  Char* out_;
  int room_;
  int written_ = 0;
};

struct Spec {
  bool leftAlign = false;
  int width = 0;
  int precision = -1;
  std::string flags;
  enum class Size { Default, Short, Char, Long, LongLong, LongDouble, SizeT, PtrDiff, IntMax } size = Size::Default;
  bool narrowText = false;  // %hs / %hc
  bool wideText = false;    // %ls / %ws / %lc
};

// Bytes from 0x80 up are converted singly through the ANSI code page; the question mark stays if
// the conversion stores nothing.
char16_t NarrowToWide(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80) return byte;
  char16_t wide = u'?';
  ce::MultiByteToWideChar(ce::CP_ACP, 0, &c, 1, &wide, 1);
  return wide;
}

char WideToNarrow(char16_t c) {
  if (c < 0x80) return static_cast<char>(c);
  char narrow = '?';
  ce::WideCharToMultiByte(ce::CP_ACP, 0, &c, 1, &narrow, 1, nullptr, nullptr);
  return narrow;
}

template <typename Char>
void PutChar(Sink<Char>& sink, char16_t wide, char narrow, bool isWide) {
  if constexpr (sizeof(Char) == 1) {
    sink.Put(static_cast<unsigned char>(isWide ? WideToNarrow(wide) : narrow));
  } else {
    sink.Put(isWide ? wide : NarrowToWide(narrow));
  }
}

template <typename Char>
void Pad(Sink<Char>& sink, int count) {
  // A negative count, from a text longer than its width, runs no iteration, so callers need not
  // test for it.
  for (int i = 0; i < count; ++i) sink.Put(u' ');
}

// A text argument with width and precision; wide tells the encoding of the argument.
template <typename Char>
void PutText(Sink<Char>& sink, const Spec& spec, const void* text, bool wide) {
  static const char kNull[] = "(null)";
  if (text == nullptr) {
    text = kNull;
    // The replacement is a narrow text, so the flag must change with it; otherwise its bytes would
    // be read as UTF-16 units. Width and precision still apply: %.3s prints "(nu".
    wide = false;
  }
  int length = 0;
  if (wide) {
    const auto* w = static_cast<const char16_t*>(text);
    while (w[length] != 0 && (spec.precision < 0 || length < spec.precision)) ++length;
  } else {
    const auto* n = static_cast<const char*>(text);
    while (n[length] != 0 && (spec.precision < 0 || length < spec.precision)) ++length;
  }
  if (!spec.leftAlign) Pad(sink, spec.width - length);
  for (int i = 0; i < length; ++i) {
    if (wide) {
      PutChar(sink, static_cast<const char16_t*>(text)[i], 0, true);
    } else {
      PutChar(sink, 0, static_cast<const char*>(text)[i], false);
    }
  }
  if (spec.leftAlign) Pad(sink, spec.width - length);
}

// Runs the C library formatter on one numeric conversion and copies its ASCII output.
template <typename Char, typename Value>
void PutNumber(Sink<Char>& sink, const std::string& cSpec, Value value) {
  char small[128];
  // snprintf returns the full length even when it cuts, so n tells whether small was enough: 127
  // characters fit beside the terminator, 128 do not.
  int n = std::snprintf(small, sizeof small, cSpec.c_str(), value);
  if (n < 0) return;
  if (n < static_cast<int>(sizeof small)) {
    for (int i = 0; i < n; ++i) sink.Put(static_cast<unsigned char>(small[i]));
    return;
  }
  // A conversion such as %200d gives n = 200, so it is run again into 201 bytes.
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), cSpec.c_str(), value);
  for (int i = 0; i < n; ++i) sink.Put(static_cast<unsigned char>(big[static_cast<std::size_t>(i)]));
}

template <typename Char>
int Format(Char* out, int outChars, const Char* format, va_list args) {
  constexpr bool kWideFormat = sizeof(Char) == 2;
  Sink<Char> sink(out, outChars);
  if (format == nullptr) return sink.Finish();
  for (const Char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      sink.Put(static_cast<std::make_unsigned_t<Char>>(*p));
      continue;
    }
    // start keeps the position of the percent sign, so an unfinished or unknown conversion can be
    // printed back from there.
    const Char* start = p++;
    if (*p == '%') {
      sink.Put(u'%');
      continue;
    }
    Spec spec;
    for (; *p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0'; ++p) {
      if (*p == '-') spec.leftAlign = true;
      // All flags are kept for snprintf, but PutText looks at leftAlign alone, so %05s with "ab"
      // pads with three blanks, not zeros.
      spec.flags += static_cast<char>(*p);
    }
    if (*p == '*') {
      spec.width = va_arg(args, int);
      // A negative starred width means left alignment: -6 becomes width 6, with leftAlign set for
      // texts and '-' added to the flags for snprintf.
      if (spec.width < 0) {
        spec.leftAlign = true;
        spec.flags += '-';
        spec.width = -spec.width;
      }
      ++p;
    } else {
      for (; *p >= '0' && *p <= '9'; ++p) spec.width = spec.width * 10 + (*p - '0');
    }
    if (*p == '.') {
      ++p;
      spec.precision = 0;
      if (*p == '*') {
        spec.precision = va_arg(args, int);
        ++p;
      } else {
        for (; *p >= '0' && *p <= '9'; ++p) spec.precision = spec.precision * 10 + (*p - '0');
      }
    }
    using Size = Spec::Size;
    // Two-letter modifiers are tested before their one-letter forms, or hh would be taken as h.
    // Looking at p[1] stays within the text because p[0] has already matched a non-zero character.
    if (p[0] == 'h' && p[1] == 'h') {
      spec.size = Size::Char;
      p += 2;
    } else if (*p == 'h') {
      spec.size = Size::Short;
      spec.narrowText = true;
      ++p;
    } else if (p[0] == 'l' && p[1] == 'l') {
      spec.size = Size::LongLong;
      p += 2;
    } else if (*p == 'l' || *p == 'w') {
      // For integers this size falls to the default branch below, which reads an int and adds no l
      // to cSpec, so the value stays 32 bits even where long has 64.
      spec.size = Size::Long;
      spec.wideText = true;
      ++p;
    } else if (*p == 'L') {
      spec.size = Size::LongDouble;
      ++p;
    } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      spec.size = Size::LongLong;
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      spec.size = Size::Long;
      p += 3;
    } else if (*p == 'z') {
      spec.size = Size::SizeT;
      ++p;
    } else if (*p == 't') {
      spec.size = Size::PtrDiff;
      ++p;
    } else if (*p == 'j') {
      spec.size = Size::IntMax;
      ++p;
    }
    const Char conv = *p;
    if (conv == 0) {  // a format that ends inside a conversion prints what it has
      for (const Char* q = start; q < p; ++q) sink.Put(static_cast<std::make_unsigned_t<Char>>(*q));
      break;
    }
    // cSpec restates the conversion with stars replaced by their numbers and modifiers translated:
    // "%-8.3I64x" becomes "%-8.3llx".
    std::string cSpec = "%" + spec.flags;
    if (spec.width > 0) cSpec += std::to_string(spec.width);
    if (spec.precision >= 0) cSpec += "." + std::to_string(spec.precision);
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        const bool isSigned = conv == 'd' || conv == 'i';
        switch (spec.size) {
          case Size::LongLong:
          case Size::IntMax:
            cSpec += "ll";
            cSpec += static_cast<char>(conv);
            if (isSigned) PutNumber(sink, cSpec, va_arg(args, long long));
            else PutNumber(sink, cSpec, va_arg(args, unsigned long long));
            break;
          case Size::SizeT:
          case Size::PtrDiff:
            cSpec += "ll";
            cSpec += static_cast<char>(conv);
            if (isSigned) PutNumber(sink, cSpec, static_cast<long long>(va_arg(args, std::ptrdiff_t)));
            else PutNumber(sink, cSpec, static_cast<unsigned long long>(va_arg(args, std::size_t)));
            break;
          default: {
            // Types shorter than int arrive promoted to int and are cut back to their size here:
            // 70000 prints as 4464 with %hd, and 300 as 44 with %hhu.
            const int raw = va_arg(args, int);
            cSpec += static_cast<char>(conv);
            if (spec.size == Size::Short) {
              if (isSigned) PutNumber(sink, cSpec, static_cast<int>(static_cast<short>(raw)));
              else PutNumber(sink, cSpec, static_cast<unsigned>(static_cast<unsigned short>(raw)));
            } else if (spec.size == Size::Char) {
              if (isSigned) PutNumber(sink, cSpec, static_cast<int>(static_cast<signed char>(raw)));
              else PutNumber(sink, cSpec, static_cast<unsigned>(static_cast<unsigned char>(raw)));
            } else if (isSigned) {
              PutNumber(sink, cSpec, raw);
            } else {
              PutNumber(sink, cSpec, static_cast<unsigned>(raw));
            }
          }
        }
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (spec.size == Size::LongDouble) {
          cSpec += 'L';
          cSpec += static_cast<char>(conv);
          PutNumber(sink, cSpec, va_arg(args, long double));
        } else {
          cSpec += static_cast<char>(conv);
          PutNumber(sink, cSpec, va_arg(args, double));
        }
        break;
      case 'p':
        cSpec += 'p';
        PutNumber(sink, cSpec, va_arg(args, void*));
        break;
      case 'c':
      case 'C': {
        // Characters arrive promoted to int.
        bool wide = conv == 'c' ? kWideFormat : !kWideFormat;
        if (spec.narrowText) wide = false;
        if (spec.wideText) wide = true;
        const int raw = va_arg(args, int);
        char16_t text[2] = {static_cast<char16_t>(raw), 0};
        char narrowText[2] = {static_cast<char>(raw), 0};
        Spec charSpec = spec;
        // Precision must not apply to a character, or %.0c would print nothing.
        charSpec.precision = -1;
        if (raw == 0) {  // a zero character still prints as one character
          if (!spec.leftAlign) Pad(sink, spec.width - 1);
          sink.Put(0);
          if (spec.leftAlign) Pad(sink, spec.width - 1);
        } else if (wide) {
          PutText(sink, charSpec, text, true);
        } else {
          PutText(sink, charSpec, narrowText, false);
        }
        break;
      }
      case 's':
      case 'S': {
        // The order matters: the letter sets the default, s following the format and S the
        // opposite, and a modifier then overrides it, so %hS is narrow in either format.
        bool wide = conv == 's' ? kWideFormat : !kWideFormat;
        if (spec.narrowText) wide = false;
        if (spec.wideText) wide = true;
        PutText(sink, spec, va_arg(args, const void*), wide);
        break;
      }
      // The pointer is still taken off the list, so that the conversions after it read their own
      // arguments.
      case 'n':
        (void)va_arg(args, int*);  // writing through format arguments is not supported
        break;
      // No argument is read for the unknown letter itself; "%5%" ends up here and comes out
      // unchanged.
      default:  // unknown conversion: print it as written
        for (const Char* q = start; q <= p; ++q) sink.Put(static_cast<std::make_unsigned_t<Char>>(*q));
        break;
    }
  }
  return sink.Finish();
}

}  // namespace

// Format uses up args through va_arg, so a caller needs a fresh va_start or an earlier va_copy for
// a second pass.
int FormatNarrowV(char* out, int outChars, const char* format, va_list args) {
  return Format(out, outChars, format, args);
}

int FormatWideV(char16_t* out, int outChars, const char16_t* format, va_list args) {
  return Format(out, outChars, format, args);
}

int FormatNarrowText(char* out, int outChars, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatNarrowV(out, outChars, format, args);
  va_end(args);
  return n;
}

int FormatWideText(char16_t* out, int outChars, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = FormatWideV(out, outChars, format, args);
  va_end(args);
  return n;
}
