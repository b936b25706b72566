// The scanner of the modem's answers. It reads one byte at a time from the channel, skips
// everything up to the echo of the command (the reset command switched the echo on, so the echo
// marks where the answer starts) and then hands the answer's tokens to the parser.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class ResultStatus;
class StreamReader;

// The fields of a "+CREG:" answer; each holds the last character received for it.
struct AnswerFieldList {
  static constexpr int kFields = 10;
  static constexpr int kFieldBytes = 255;
  char fields[kFields][kFieldBytes] = {};
};

enum class GsmToken { kEnd, kOk, kError, kReg, kList, kPin, kText, kAct, kNumber };

struct GsmTokenValue {
  std::int64_t number = 0;
  std::unique_ptr<AnswerFieldList> list;
  std::string text;
};

class GsmAnswerLexer {
 public:
  enum class Condition { kEcho, kAnswer, kFields, kPinText };

  GsmAnswerLexer(StreamReader& source, const char* commandText, ResultStatus& result);

  GsmToken Next(GsmTokenValue& value);

  // The answer actions of the parser.
  void OnOk();
  void OnError();
  void OnRegistration(std::unique_ptr<AnswerFieldList> list);
  void OnPinState(const std::string& text);
  void OnActivity(std::int64_t number);
  // Only an abort leaves a mark (status 2); other errors leave the attempt unanswered.
  void ReportError(const char* message);

  Condition GetCondition() const { return condition_; }

 private:
  static constexpr int kEof = -1;

  // The byte at offset i of the look-ahead, reading more from the source as needed.
  int Peek(std::size_t i);
  void Consume(std::size_t n);
  int LexerInput();
  // Length of `literal` when the look-ahead starts with it, else 0.
  std::size_t Match(const char* literal);

  StreamReader& source_;
  int lastReadResult_ = 0;
  std::string command_;
  std::unique_ptr<AnswerFieldList> fields_;
  int fieldIndex_ = 0;
  bool inputFinished_ = false;
  ResultStatus& result_;
  Condition condition_ = Condition::kEcho;
  std::deque<int> lookAhead_;
};
