// The parser of the modem's answers:
//   answer: final | registration final | pin final | activity final
//   final: OK | ERROR
//   registration: REG LIST      pin: PIN TEXT      activity: ACT NUMBER
// The grammar has no recursion, so the parser needs no stack; it gives up at the first error.
#pragma once

class GsmAnswerLexer;

class GsmParser {
 public:
  enum Result { kAccepted = 0, kSyntaxError = 1, kStackOverflow = 2 };

  explicit GsmParser(GsmAnswerLexer& lexer) : lexer_(lexer) {}
  int Parse();

 private:
  GsmAnswerLexer& lexer_;
};
