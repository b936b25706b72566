// The scanner of the modem's answers. It reads one byte at a time from the channel, skips
// everything up to the echo of the command (the reset command switched the echo on, so the echo
// marks where the answer starts) and then hands the answer's tokens to the parser.
//
// Every byte is looked at a bounded number of times, and an answer (with the echo and the lines
// before it) ends after kMaxAnswerBytes: a modem's answers are a few short lines, so more is a
// peer on the wrong line speed or another device on the port, which sends without end. Such an
// answer ends unanswered (the command fails as one without a final answer would) instead of
// keeping the modem thread reading.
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

  static constexpr std::size_t kMaxAnswerBytes = 16384;

  GsmAnswerLexer(StreamReader& source, const char* commandText, ResultStatus& result,
                 std::size_t maxAnswerBytes = kMaxAnswerBytes);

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
  // The answer reached its bound before it ended.
  bool IsAnswerTooLong() const { return tooLong_; }
  // How often the scanner looked at a byte of its look-ahead: a measure of its work.
  std::uint64_t GetLookAheadSteps() const { return lookAheadSteps_; }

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
  std::size_t maxAnswerBytes_;
  std::size_t bytesRead_ = 0;
  bool tooLong_ = false;
  std::uint64_t lookAheadSteps_ = 0;
  ResultStatus& result_;
  Condition condition_ = Condition::kEcho;
  std::deque<int> lookAhead_;
};
