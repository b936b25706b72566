/*
 * Checks the token order of one answer, one token at a time, and calls the lexer's actions as soon
 * as each part is recognised. A value can therefore be stored even though the final line turns out
 * to be ERROR or does not come.
 */
#include "devices/phone/GsmParser.h"

#include "devices/phone/GsmAnswerLexer.h"

int GsmParser::Parse() {
  GsmTokenValue value;
  GsmToken token = lexer_.Next(value);
  auto expect = [&](GsmToken wanted) { return token == wanted; };
  auto fail = [&] {
    lexer_.ReportError("parse error");
    return kSyntaxError;
  };
  // The optional question answer before the final line.
  if (token == GsmToken::kReg || token == GsmToken::kPin || token == GsmToken::kAct) {
    const GsmToken head = token;
    GsmTokenValue argument;
    token = lexer_.Next(argument);
    if (head == GsmToken::kReg) {
      if (!expect(GsmToken::kList)) return fail();
      lexer_.OnRegistration(std::move(argument.list));
    } else if (head == GsmToken::kPin) {
      if (!expect(GsmToken::kText)) return fail();
      lexer_.OnPinState(argument.text);
    } else {
      if (!expect(GsmToken::kNumber)) return fail();
      lexer_.OnActivity(argument.number);
    }
    token = lexer_.Next(value);
  }
  if (token == GsmToken::kOk) {
    lexer_.OnOk();
  } else if (token == GsmToken::kError) {
    lexer_.OnError();
  } else {
    return fail();
  }
  // OnOk and OnError have ended the input, so this looks at buffered bytes and does not wait for
  // the modem.
  if (lexer_.Next(value) != GsmToken::kEnd) return fail();
  return kAccepted;
}
