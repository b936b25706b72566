/*
 * Formats UTF-16 text into a caller's buffer of fixed size. UtFormat only packs its arguments for
 * UtFormatV, which walks the format once: plain characters go straight through, text conversions
 * go to PutText, and numbers are handed to snprintf with a rebuilt narrow format, then widened.
 * All of it passes through Output, which alone touches the buffer and enforces the capacity, so a
 * conversion branch needs no bounds check of its own.
 */
#include "foundation/audiomanager_src/util/UtFormat.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

class Output {
 public:
  Output(char16_t* out, std::size_t capacity) : out_(out), capacity_(capacity) {}
  void Put(char16_t c) {
    // One slot stays free for the terminator: with capacity 4 the fourth Put is dropped. Adding to
    // length_ instead of subtracting from capacity_ keeps capacity 0 from wrapping around.
    if (length_ + 1 < capacity_) out_[length_++] = c;
  }
  void Pad(std::size_t n, char16_t c) {
    for (std::size_t i = 0; i < n; ++i) Put(c);
  }
  std::size_t Finish() {
    if (capacity_ > 0) out_[length_] = 0;
    // The stored length, which for cut output is less than the full text would need, unlike
    // snprintf.
    return length_;
  }

 private:
  char16_t* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

template <class Char>
void PutText(Output& out, const Char* text, bool left, int width, int precision) {
  static const Char kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
  if (!text) text = kNull;
  std::size_t length = 0;
  while (text[length] && (precision < 0 || length < static_cast<std::size_t>(precision))) ++length;
  // A width of -1 means none was given. For "%-10.10s", "main" has length 4 and pad 6, while a
  // 14-character name is cut to 10 and gets no pad.
  const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length ? width - length : 0;
  if (!left) out.Pad(pad, u' ');
  for (std::size_t i = 0; i < length; ++i) {
    // Going through the unsigned type keeps a narrow byte such as 0xE9 at 0x00E9; a signed char
    // would widen to 0xFFE9.
    out.Put(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[i])));
  }
  if (left) out.Pad(pad, u' ');
}

}  // namespace

std::size_t UtFormatV(char16_t* buffer, std::size_t capacity, const char16_t* format, va_list args) {
  Output out(buffer, capacity);
  if (!format) return out.Finish();
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') {
      out.Put(*p);
      continue;
    }
    const char16_t* start = p;
    std::string narrowFormat = "%";
    bool left = false;
    for (++p; *p == u'-' || *p == u'0' || *p == u'+' || *p == u' ' || *p == u'#'; ++p) {
      if (*p == u'-') left = true;
      narrowFormat.push_back(static_cast<char>(*p));
    }
    int width = -1;
    if (*p == u'*') {
      width = va_arg(args, int);
      // A negative * width means left-aligned: -5 becomes the flag '-' and width 5.
      if (width < 0) {
        left = true;
        narrowFormat.push_back('-');
        width = -width;
      }
      ++p;
    } else if (*p >= u'0' && *p <= u'9') {
      width = 0;
      for (; *p >= u'0' && *p <= u'9'; ++p) width = width * 10 + (*p - u'0');
    }
    if (width >= 0) narrowFormat += std::to_string(width);
    int precision = -1;
    if (*p == u'.') {
      ++p;
      precision = 0;
      if (*p == u'*') {
        precision = va_arg(args, int);
        ++p;
      } else {
        for (; *p >= u'0' && *p <= u'9'; ++p) precision = precision * 10 + (*p - u'0');
      }
      // A negative precision from * counts as none, so it stays out of the narrow format; PutText
      // treats it likewise.
      if (precision >= 0) narrowFormat += "." + std::to_string(precision);
    }
    int longs = 0;
    int shorts = 0;
    bool size = false;
    for (;; ++p) {
      if (*p == u'l') ++longs;
      else if (*p == u'h') ++shorts;
      else if (*p == u'z') size = true;
      else break;
    }
    const char16_t conv = *p;
    switch (conv) {
      case u'%':
        out.Put(u'%');
        break;
      case u'c':
        out.Put(static_cast<char16_t>(va_arg(args, int)));
        break;
      case u's':
        if (shorts > 0) PutText(out, va_arg(args, const char*), left, width, precision);
        else PutText(out, va_arg(args, const char16_t*), left, width, precision);
        break;
      case u'S':
        PutText(out, va_arg(args, const char*), left, width, precision);
        break;
      case u'd':
      case u'i':
      case u'u':
      case u'x':
      case u'X':
      case u'o':
      case u'p': {
        char number[96];
        const bool isSigned = conv == u'd' || conv == u'i';
        if (conv == u'p') {
          narrowFormat.push_back('p');
          std::snprintf(number, sizeof number, narrowFormat.c_str(), va_arg(args, void*));
        } else if (longs >= 2 || size) {
          // Values of z are widened to long long below, so one length spelling serves both cases.
          narrowFormat += "ll";
          narrowFormat.push_back(static_cast<char>(conv));
          if (isSigned) {
            const long long v = size ? static_cast<long long>(va_arg(args, std::ptrdiff_t)) : va_arg(args, long long);
            std::snprintf(number, sizeof number, narrowFormat.c_str(), v);
          } else {
            const unsigned long long v =
                size ? static_cast<unsigned long long>(va_arg(args, std::size_t)) : va_arg(args, unsigned long long);
            std::snprintf(number, sizeof number, narrowFormat.c_str(), v);
          }
        } else if (longs == 1) {
          narrowFormat += "l";
          narrowFormat.push_back(static_cast<char>(conv));
          if (isSigned) std::snprintf(number, sizeof number, narrowFormat.c_str(), va_arg(args, long));
          else std::snprintf(number, sizeof number, narrowFormat.c_str(), va_arg(args, unsigned long));
        } else {
          narrowFormat.push_back(static_cast<char>(conv));
          int v = va_arg(args, int);
          // The h lengths were not copied to the narrow format; the cast does their work. 70000
          // under %hd prints 4464, and 0x1FF under %hhx prints ff.
          if (shorts == 1) v = isSigned ? static_cast<short>(v) : static_cast<unsigned short>(v);
          if (shorts >= 2) v = isSigned ? static_cast<signed char>(v) : static_cast<unsigned char>(v);
          std::snprintf(number, sizeof number, narrowFormat.c_str(), v);
        }
        for (const char* n = number; *n; ++n) out.Put(static_cast<char16_t>(*n));
        break;
      }
      default:
        // Unknown conversion (or the format ended): shown as written.
        for (const char16_t* q = start; q <= p && *q; ++q) out.Put(*q);
        // Stepping on from here would move p past the terminator, so the end of the format must
        // return at once.
        if (!*p) return out.Finish();
        break;
    }
  }
  return out.Finish();
}

std::size_t UtFormat(char16_t* out, std::size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::size_t n = UtFormatV(out, capacity, format, args);
  va_end(args);
  return n;
}
