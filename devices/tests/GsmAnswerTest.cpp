// The modem answer language: scanner and parser over scripted answers, table by table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "devices/phone/AtChannel.h"
#include "devices/phone/GsmAnswerLexer.h"
#include "devices/phone/GsmParser.h"
#include "foundation/PhoneModem.h"
#include "foundation/Stream.h"
#include "foundation/tests/support/ScriptedReader.h"

namespace {

int Parse(const char* command, const std::string& answer, ResultStatus& record,
          int endResult = kStreamTimeout) {
  ScriptedReader reader(answer, endResult);
  GsmAnswerLexer lexer(reader, command, record);
  return GsmParser(lexer).Parse();
}

TEST(GsmAnswerTest, FinalAnswersSetTheStatus) {
  struct Case {
    const char* answer;
    int parse;
    int status;
  };
  const Case cases[] = {
      {"AT\r\r\nOK\r\n", GsmParser::kAccepted, kModemOk},
      {"AT\r\r\nERROR\r\n", GsmParser::kAccepted, kModemError},
      {"AT\r\r\n+CME ERROR: 10\r\n", GsmParser::kAccepted, kModemError},
      {"AT\r\r\n+CME ERROR:\r\n", GsmParser::kAccepted, kModemError},
      // Lines before the echo are ignored.
      {"RING\r\n\r\nAT\r\r\nOK\r\n", GsmParser::kAccepted, kModemOk},
      // An echo ending in "\r\n" where the command ended in "\r" alone is not the echo: unanswered.
      {"AT\r\n\r\nOK\r\n", GsmParser::kSyntaxError, kModemNoAnswer},
      // No echo at all, a half-written final line, nothing.
      {"\r\nOK\r\n", GsmParser::kSyntaxError, kModemNoAnswer},
      {"AT\r\r\nO", GsmParser::kSyntaxError, kModemNoAnswer},
      {"", GsmParser::kSyntaxError, kModemNoAnswer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ResultStatus record;
    EXPECT_EQ(Parse("AT\r", c.answer, record), c.parse);
    EXPECT_EQ(record.status, c.status);
  }
}

TEST(GsmAnswerTest, ScannerStaysInEchoUntilTheExactEcho) {
  ResultStatus record;
  ScriptedReader reader("AT+CPAS\r\n");
  GsmAnswerLexer lexer(reader, "AT+CPAS\r", record);
  GsmTokenValue value;
  EXPECT_EQ(lexer.Next(value), GsmToken::kEnd);
  EXPECT_EQ(lexer.GetCondition(), GsmAnswerLexer::Condition::kEcho);
}

TEST(GsmAnswerTest, RegistrationAnswersGiveTheStateOfFieldOne) {
  struct Case {
    const char* fields;
    int value;
  };
  const Case cases[] = {
      {" 0,1", 1},
      {" 2,1,\"00C3\",\"0010\"", 1},
      {" 0,5", 5},
      {" 0,7", 255},
      {" 0,x", 255},
      {" 2", 0},  // no field 1: the value stays
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    RegistrationResult record;
    const std::string answer = std::string("AT+CREG?\r\r\n+CREG:") + c.fields + "\r\n\r\nOK\r\n";
    EXPECT_EQ(Parse("AT+CREG?\r", answer, record), GsmParser::kAccepted);
    EXPECT_EQ(record.status, kModemOk);
    EXPECT_EQ(record.value, c.value);
  }
}

TEST(GsmAnswerTest, PinAndActivityAnswersFillTheirRecords) {
  struct Case {
    bool pin;
    const char* line;
    int initial;
    int value;
  };
  const Case cases[] = {
      {true, "+CPIN: READY", 0, 1},
      {true, "+CPIN: SIM PIN", 1, 0},
      {false, "+CPAS: 0", 2, 0},
      {false, "+CPAS: 2", 0, 2},
      {false, "+CPAS: 4", 2, 4},
      {false, "+CPAS: 9", 0, 2},
      {false, "+CPAS: 99999999999999", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const char* command = c.pin ? "AT+CPIN?\r" : "AT+CPAS\r";
    const std::string answer = std::string(command) + "\r\n" + c.line + "\r\n\r\nOK\r\n";
    PinResult pin;
    ActivityResult activity;
    ResultStatus& record = c.pin ? static_cast<ResultStatus&>(pin) : static_cast<ResultStatus&>(activity);
    record.value = c.initial;
    EXPECT_EQ(Parse(command, answer, record), GsmParser::kAccepted);
    EXPECT_EQ(record.status, kModemOk);
    EXPECT_EQ(record.value, c.value);
  }
}

TEST(GsmAnswerTest, AnAnswerOfAnotherKindChangesOnlyTheStatus) {
  RegistrationResult record;
  record.value = 3;
  EXPECT_EQ(Parse("AT+CPIN?\r", "AT+CPIN?\r\r\n+CPIN: READY\r\n\r\nOK\r\n", record), GsmParser::kAccepted);
  EXPECT_EQ(record.status, kModemOk);
  EXPECT_EQ(record.kind, ResultStatus::kRegistration);
  EXPECT_EQ(record.value, 3);

  PinResult pin;
  EXPECT_EQ(Parse("AT+CREG?\r", "AT+CREG?\r\r\n+CREG: 0,1\r\n\r\nOK\r\n", pin), GsmParser::kAccepted);
  EXPECT_EQ(pin.value, 0);
}

TEST(GsmAnswerTest, AnswerWithoutFinalLineOrOutOfGrammarIsUnanswered) {
  for (const char* answer : {"AT+CPAS\r\r\n+CPAS: 0\r\n", "AT+CPAS\r\r\n+CPAS: \r\n\r\nOK\r\n",
                             "AT+CPAS\r\r\n+CPIN: READY\r\n+CPAS: 0\r\n\r\nOK\r\n"}) {
    SCOPED_TRACE(answer);
    ActivityResult record;
    EXPECT_EQ(Parse("AT+CPAS\r", answer, record), GsmParser::kSyntaxError);
    EXPECT_EQ(record.status, kModemNoAnswer);
  }
}

TEST(GsmAnswerTest, OnlyAnAbortedReadMarksTheAnswerAborted) {
  struct Case {
    int endResult;
    int status;
  };
  for (const Case& c : {Case{AtChannel::kReadAborted, kModemAborted}, Case{kStreamTimeout, kModemNoAnswer},
                        Case{kStreamError, kModemNoAnswer}}) {
    SCOPED_TRACE(c.endResult);
    ResultStatus record;
    EXPECT_EQ(Parse("AT\r", "AT\r\r\n", record, c.endResult), GsmParser::kSyntaxError);
    EXPECT_EQ(record.status, c.status);
  }
}

TEST(GsmAnswerTest, ScannerStopsReadingAfterTheFinalAnswer) {
  ResultStatus record;
  ScriptedReader reader("AT\r\r\nOK\r\nRING\r\n");
  GsmAnswerLexer lexer(reader, "AT\r", record);
  EXPECT_EQ(GsmParser(lexer).Parse(), GsmParser::kAccepted);
  EXPECT_EQ(reader.Reads(), static_cast<int>(std::string("AT\r\r\nOK\r\n").size()));  // one byte a read
}

// A port that sends the same byte for ever: a peer on the wrong line speed, another device.
class BabblingPort : public ScriptedReader {
 public:
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    std::memset(buffer, 'U', length);
    count = length;
    bytes += length;
    return kStreamOk;
  }
  std::uint64_t bytes = 0;
};

class AcceptingWriter : public StreamWriter {
 public:
  int Write(const void*, std::uint32_t length, std::uint32_t& count) override {
    count = length;
    return kStreamOk;
  }
};

// Long answers without a line end, before and after the echo: the scanner looks at each byte a
// bounded number of times (it used to look at the whole rest again for every byte it dropped),
// and an answer that goes on past its bound ends unanswered.
TEST(GsmAnswerTest, LongAnswersCostTimeInTheirLengthAndEndAtTheBound) {
  const std::size_t kLong = 300 * 1024;
  struct Case {
    const char* label;
    const char* command;
    std::string answer;
    std::size_t bound;
    bool tooLong;
  };
  const Case cases[] = {
      {"no line end at all", "AT\r", std::string(kLong, 'U'), 2 * kLong, false},
      {"no line end after the echo", "AT\r", "AT\r" + std::string(kLong, 'U'), 2 * kLong, false},
      {"a PIN text without a line end", "AT+CPIN?\r", "AT+CPIN?\r\r\n+CPIN: " + std::string(kLong, 'U'), 2 * kLong,
       false},
      {"digits without end", "AT+CPAS\r", "AT+CPAS\r\r\n+CPAS: " + std::string(kLong, '7'), 2 * kLong, false},
      {"past the bound", "AT\r", std::string(kLong, 'U'), GsmAnswerLexer::kMaxAnswerBytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptedReader reader(c.answer, kStreamTimeout);
    ResultStatus record;
    GsmAnswerLexer lexer(reader, c.command, record, c.bound);
    EXPECT_EQ(GsmParser(lexer).Parse(), GsmParser::kSyntaxError);
    EXPECT_EQ(record.status, kModemNoAnswer);
    EXPECT_EQ(lexer.IsAnswerTooLong(), c.tooLong);
    const std::size_t looked = std::min(c.answer.size(), c.bound);
    EXPECT_LE(lexer.GetLookAheadSteps(), 8 * looked) << "a quadratic scan looks some 10^10 times";
    EXPECT_LE(static_cast<std::size_t>(reader.Reads()), looked + 2);
  }
}

// A port that never stops sending ends the command at the answer's bound, on each attempt: the
// modem thread does not hang on it, and the connection fails as with a silent modem.
TEST(GsmAnswerTest, APortThatNeverStopsSendingFailsTheCommand) {
  BabblingPort port;
  AtChannel channel(2048, &port);
  AcceptingWriter writer;
  ResultStatus record;
  EXPECT_EQ(channel.Execute(AtCommand{1, "ATZE1\r", 400}, writer, channel, record), 2);
  EXPECT_EQ(record.status, kModemNoAnswer);
  EXPECT_LE(port.bytes, 2u * (GsmAnswerLexer::kMaxAnswerBytes + 2 * 2048));
}

}  // namespace
