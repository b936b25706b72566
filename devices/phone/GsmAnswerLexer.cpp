/*
 * Turns the modem's bytes into tokens for GsmParser and writes what the parser recognises into the
 * caller's ResultStatus. Bytes go from LexerInput into the look-ahead, where Peek and Match
 * examine them and Consume removes them. The condition decides how Next reads them: it starts in
 * kEcho, moves to kAnswer after the echo, and visits kFields or kPinText for one answer line. Once
 * inputFinished_ is set the source is not read again, though buffered bytes are still scanned.
 */
#include "devices/phone/GsmAnswerLexer.h"

#include <cstring>

#include "devices/phone/AtChannel.h"
#include "foundation/PhoneModem.h"
#include "foundation/Stream.h"

namespace {

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

GsmAnswerLexer::GsmAnswerLexer(StreamReader& source, const char* commandText, ResultStatus& result,
                               std::size_t maxAnswerBytes)
    : source_(source),
      command_(commandText ? commandText : ""),
      maxAnswerBytes_(maxAnswerBytes),
      result_(result) {}

// The limit is checked before the read, so with 16384 the 16385th request ends the input without
// touching the source. Each ending sets inputFinished_, which makes later calls return kEof at
// once instead of waiting on the channel again.
int GsmAnswerLexer::LexerInput() {
  if (inputFinished_) return kEof;
  if (bytesRead_ >= maxAnswerBytes_) {
    tooLong_ = true;
    ReportError("answer too long");
    inputFinished_ = true;
    return kEof;
  }
  ++bytesRead_;
  unsigned char byte = 0;
  std::uint32_t count = 0;
  lastReadResult_ = source_.Read(&byte, 1, count);
  if (lastReadResult_ != kStreamOk) {
    ReportError("Stream Error");
    inputFinished_ = true;
    return kEof;
  }
  if (count == 0) {
    inputFinished_ = true;
    return kEof;
  }
  return byte;
}

// Reads no further than offset i, since a read may wait for the modem. kEof is returned but not
// stored, so the look-ahead holds real bytes.
int GsmAnswerLexer::Peek(std::size_t i) {
  ++lookAheadSteps_;
  while (lookAhead_.size() <= i) {
    const int c = LexerInput();
    if (c == kEof) return kEof;
    lookAhead_.push_back(c);
  }
  return lookAhead_[i];
}

void GsmAnswerLexer::Consume(std::size_t n) {
  for (; n > 0 && !lookAhead_.empty(); --n) lookAhead_.pop_front();
}

// Stops at the first difference: "\r\nERROR" fails against "\r\nOK\r\n" at its third byte, and
// nothing beyond that byte is requested.
std::size_t GsmAnswerLexer::Match(const char* literal) {
  std::size_t i = 0;
  for (; literal[i] != '\0'; ++i) {
    if (Peek(i) != static_cast<unsigned char>(literal[i])) return 0;
  }
  return i;
}

GsmToken GsmAnswerLexer::Next(GsmTokenValue& value) {
  for (;;) {
    const int c = Peek(0);
    if (c == kEof) return GsmToken::kEnd;
    switch (condition_) {
      case Condition::kEcho: {
        // A line with its line end ("\r\n" preferred over "\r"); the echo of the command starts the answer.
        std::size_t i = 0;
        while (Peek(i) != kEof && !IsLineEnd(Peek(i))) ++i;
        if (Peek(i) == kEof) {
          // No line end follows before the input's end: none of these bytes can begin the echo.
          Consume(i);
          break;
        }
        // The line is compared with its line end, so the "\r" in the command text counts:
        // "AT+CPIN?\r" followed by "\r\n" matches, because the byte after its "\r" is not "\n".
        std::size_t length = i + 1;
        if (Peek(i) == '\r' && Peek(i + 1) == '\n') length = i + 2;
        const std::string line(lookAhead_.begin(), lookAhead_.begin() + static_cast<std::ptrdiff_t>(length));
        Consume(length);
        if (line == command_) condition_ = Condition::kAnswer;
        break;
      }
      case Condition::kAnswer: {
        // The final answers begin with their own "\r\n", so they are tried before a "\r" is
        // dropped as filler.
        if (c == '\r') {
          if (std::size_t n = Match("\r\nOK\r\n")) {
            Consume(n);
            return GsmToken::kOk;
          }
          if (std::size_t n = Match("\r\nERROR\r\n")) {
            Consume(n);
            return GsmToken::kError;
          }
          if (std::size_t n = Match("\r\n+CME ERROR:")) {
            while (Peek(n) != kEof && !IsLineEnd(Peek(n))) ++n;
            if (Peek(n) == '\r' && Peek(n + 1) == '\n') {
              Consume(n + 2);
              return GsmToken::kError;
            }
          }
          Consume(1);
          break;
        }
        if (std::size_t n = Match("+CREG:")) {
          Consume(n);
          fields_.reset();
          fieldIndex_ = 0;
          condition_ = Condition::kFields;
          return GsmToken::kReg;
        }
        if (std::size_t n = Match("+CPIN: ")) {
          Consume(n);
          condition_ = Condition::kPinText;
          return GsmToken::kPin;
        }
        if (std::size_t n = Match("+CPAS: ")) {
          Consume(n);
          return GsmToken::kAct;
        }
        if (IsDigit(c)) {
          std::int64_t number = 0;
          std::size_t n = 0;
          for (; IsDigit(Peek(n)); ++n) {
            // Saturates: an over-long number is still not one of the codes.
            if (number < 1000000000) number = number * 10 + (Peek(n) - '0');
          }
          Consume(n);
          value.number = number;
          return GsmToken::kNumber;
        }
        std::size_t n = 1;
        if (c == ' ' || c == '\t') {
          while (Peek(n) == ' ' || Peek(n) == '\t') ++n;
        }
        Consume(n);
        break;
      }
      // For " 0,1\r" the space lands in field 0 and is overwritten by "0"; the comma moves on to
      // field 1, which gets "1"; the "\r" hands the list over. Without a single field character
      // the list stays null.
      case Condition::kFields: {
        Consume(1);
        if (c == ',') {
          ++fieldIndex_;
        } else if (IsLineEnd(c)) {
          condition_ = Condition::kAnswer;
          value.list = std::move(fields_);
          return GsmToken::kList;
        } else if (fieldIndex_ < AnswerFieldList::kFields) {
          if (!fields_) fields_ = std::make_unique<AnswerFieldList>();
          fields_->fields[fieldIndex_][0] = static_cast<char>(c);
          fields_->fields[fieldIndex_][1] = '\0';
        }
        break;
      }
      case Condition::kPinText: {
        // The line end after the text leads back to kAnswer without a token. An empty PIN text
        // therefore yields no kText, and the parser fails.
        if (IsLineEnd(c)) {
          Consume(1);
          condition_ = Condition::kAnswer;
          break;
        }
        std::size_t n = 0;
        while (Peek(n) != kEof && !IsLineEnd(Peek(n))) ++n;
        value.text.assign(lookAhead_.begin(), lookAhead_.begin() + static_cast<std::ptrdiff_t>(n));
        Consume(n);
        return GsmToken::kText;
      }
    }
  }
}

// Ending the input here lets the parser ask for the end token without waiting for more bytes.
void GsmAnswerLexer::OnOk() {
  result_.status = kModemOk;
  inputFinished_ = true;
}

void GsmAnswerLexer::OnError() {
  result_.status = kModemError;
  inputFinished_ = true;
}

// The state is the second field: "0,1" gives 1 and "0,9" gives 255. An answer with a single field
// leaves the value as it was.
void GsmAnswerLexer::OnRegistration(std::unique_ptr<AnswerFieldList> list) {
  if (result_.kind != ResultStatus::kRegistration || !list || list->fields[1][0] == '\0') return;
  const int state = list->fields[1][0] - '0';
  result_.value = (state >= 0 && state <= 5) ? state : 255;
}

void GsmAnswerLexer::OnPinState(const std::string& text) {
  if (result_.kind == ResultStatus::kPin) result_.value = text == "READY" ? 1 : 0;
}

void GsmAnswerLexer::OnActivity(std::int64_t number) {
  if (result_.kind != ResultStatus::kActivity) return;
  const bool known = number == 0 || number == 1 || number == 3 || number == 4 || number == 5;
  result_.value = known ? static_cast<int>(number) : 2;
}

// lastReadResult_ keeps the abort, so the parser's later "parse error" report sets the same status
// again.
void GsmAnswerLexer::ReportError(const char*) {
  if (lastReadResult_ == AtChannel::kReadAborted) result_.status = kModemAborted;
}
