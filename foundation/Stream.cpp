#include "foundation/Stream.h"

namespace {

// Answers of "nothing yet" waited through for a character's second byte.
constexpr int kSecondByteWaits = 8;

}  // namespace

int StreamReadLine(StreamReader& reader, char16_t* buffer, std::uint32_t capacity, std::uint32_t& count) {
  count = 0;
  if (capacity < 2) {
    if (capacity == 1 && buffer) buffer[0] = 0;
    return kStreamOk;
  }
  int result = kStreamOk;
  for (;;) {
    unsigned char bytes[2];
    std::uint32_t got = 0;
    result = reader.Read(bytes, 2, got);
    // A pipe, a socket or a serial line may hand out a character's first byte alone: its second
    // byte is read before the character counts, so that no byte is lost and the next read stays
    // in step. A serial line or a socket may first answer a time-out (a buffered reader: nothing)
    // while the second byte is still on its way: the sender of the first byte sends the second
    // with it, so a few such answers are waited through instead of dropping the first byte.
    for (int waits = 0; result == kStreamOk && got == 1; ++waits) {
      std::uint32_t second = 0;
      const int more = reader.Read(bytes + 1, 1, second);
      got += second;
      // Nothing more at the end of the input: the lone byte ends the line, as a short read does.
      if (more == kStreamEnd) break;
      const bool nothingYet = (more == kStreamOk || more == kStreamTimeout) && second == 0;
      if (!nothingYet) {
        result = more;
      } else if (waits + 1 >= kSecondByteWaits) {
        result = kStreamTimeout;
      }
    }
    if (result != kStreamOk || got < 2) break;
    char16_t c = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
    buffer[count++] = c;
    if (c == u'\n' || count + 1 >= capacity) break;
  }
  buffer[count] = 0;
  return result;
}
