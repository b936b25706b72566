/*
 * Expands templates by recursive descent straight into the caller's buffer. Expand copies plain
 * characters, inserts arguments and passes each parenthesised group to ExpandGroup, which checks
 * the condition with Evaluate and, if it holds, calls Expand on the group's text. Nested levels
 * write into the space left by the outer one, and the outer level then writes over their NUL.
 * Errors travel up as -1 or false, and the buffer may by then hold partial text without a NUL. The
 * functions after the unnamed namespace start the recursion at depth 0 or serve as its scanning
 * helpers.
 */
#include "skin/TextTemplate.h"

#include <cstring>
#include <vector>

namespace {

// Nesting of conditional parts and of parenthesised conditions: deep enough for any real template,
// shallow enough that a hostile skin value cannot exhaust the stack.
constexpr int kMaxNesting = 64;
// Argument numbers are capped; anything this large names no argument anyway.
constexpr int kMaxArgumentNumber = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int CountDigits(const char* text, int length) {
  int count = 0;
  while (count < length && IsDigit(text[count])) ++count;
  return count;
}

// Numbers start at 1, so argument 1 is arguments[0]. Callers rely on this check before they index
// the span or read the string.
bool ArgumentIsSet(TemplateArguments arguments, int number) {
  if (number < 1 || static_cast<std::size_t>(number) > arguments.size()) return false;
  const char* argument = arguments[static_cast<std::size_t>(number - 1)];
  return argument != nullptr && *argument != 0;
}

// Appends to a bounded buffer while keeping room for the terminating NUL.
class Output {
 public:
  Output(char* buffer, int capacity) : buffer_(buffer), capacity_(capacity) {}
  bool Put(char c) {
    // The 2 stands for this character and the final NUL: a capacity of 4 takes three characters
    // and refuses the fourth.
    if (length_ + 2 > capacity_) return false;
    buffer_[length_++] = c;
    return true;
  }
  bool Append(const char* text) {
    for (; *text != 0; ++text) {
      if (!Put(*text)) return false;
    }
    return true;
  }
  // End and Room describe the unused tail for a nested expansion, and Advance then counts what it
  // wrote. Since Put keeps one byte free, Room is at least 1 when the capacity was.
  char* End() { return buffer_ + length_; }
  int Room() const { return capacity_ - length_; }
  void Advance(int count) { length_ += count; }
  int Finish() {
    // In bounds because Put and nested expansions leave a byte for the NUL; Expand rejects a
    // capacity below 1 beforehand.
    buffer_[length_] = 0;
    return length_;
  }

 private:
  char* buffer_;
  int capacity_;
  int length_ = 0;
};

// Declared ahead because Expand and ExpandGroup call each other, as do Evaluate and ReadOperand.
int Expand(const char* text, int length, TemplateArguments arguments, char* buffer, int capacity, int depth);

int ExpandGroup(const char* group, int length, TemplateArguments arguments, char* buffer, int capacity, int depth);

bool Evaluate(const char* condition, int length, TemplateArguments arguments, bool& value, int depth);

// Reads one operand (with its "!" prefixes) at pos; false on a syntax error.
bool ReadOperand(const char* condition, int length, int& pos, TemplateArguments arguments, bool& value, int depth) {
  bool negate = false;
  while (pos < length && condition[pos] == '!') {
    // Each "!" flips the result, so "!!1" equals "1".
    negate = !negate;
    ++pos;
  }
  if (pos == length) return false;  // "!" without an operand
  bool operand = false;
  if (IsDigit(condition[pos])) {
    const int digits = CountDigits(condition + pos, length - pos);
    operand = ArgumentIsSet(arguments, ParseArgumentNumber(condition + pos, digits, 0));
    pos += digits;
  } else if (condition[pos] == '(') {
    // Finds the matching parenthesis by depth. A backslash has no special meaning in a condition,
    // unlike in FindClosingParenthesis; it fails later as a stray character.
    int nesting = 0;
    int close = pos;
    for (; close < length; ++close) {
      if (condition[close] == '(') ++nesting;
      if (condition[close] == ')' && --nesting == 0) break;
    }
    if (close == length) return false;
    // The inner text may be empty: "()" is false and "!()" is true, neither being a syntax error.
    if (!Evaluate(condition + pos + 1, close - pos - 1, arguments, operand, depth + 1)) return false;
    pos = close + 1;
  } else {
    return false;  // an operator without a left operand, or a stray character
  }
  value = negate ? !operand : operand;
  return true;
}

bool Evaluate(const char* condition, int length, TemplateArguments arguments, bool& value, int depth) {
  if (depth > kMaxNesting) return false;
  if (length == 0) {
    value = false;
    return true;
  }
  // Operators are right-associative and of equal precedence: read the whole chain, then fold it
  // from the right.
  std::vector<bool> operands;
  // Holds one entry fewer than operands once the chain is read: operators[i] stands between
  // operands[i] and operands[i + 1].
  std::vector<char> operators;
  int pos = 0;
  for (;;) {
    bool operand = false;
    if (!ReadOperand(condition, length, pos, arguments, operand, depth)) return false;
    operands.push_back(operand);
    if (pos == length) break;
    const char op = condition[pos++];
    if (op != '&' && op != '|') return false;  // an operand directly after another, or a stray character
    operators.push_back(op);
    // So "1&" is false, while "1|" has the value of argument 1.
    if (pos == length) {  // the rest after an operator is empty, and an empty condition is false
      operands.push_back(false);
      break;
    }
  }
  bool result = operands.back();
  // With only argument 3 set, "1&2|3" folds 2|3 to true and then 1&true to false; folding from the
  // left would give true.
  for (std::size_t i = operators.size(); i-- > 0;) {
    result = operators[i] == '&' ? (operands[i] && result) : (operands[i] || result);
  }
  value = result;
  return true;
}

int ExpandGroup(const char* group, int length, TemplateArguments arguments, char* buffer, int capacity, int depth) {
  // The shortest groups accepted are five characters, such as "(%1;)" or "(%;a)". The length test
  // comes first so that the index reads stay in bounds.
  if (depth > kMaxNesting || length < 5 || group[0] != '(' || group[1] != '%' || group[length - 1] != ')') return -1;
  // The first semicolon ends the condition, so later ones belong to the text. The range leaves out
  // the closing parenthesis.
  const void* semicolon = std::memchr(group + 2, ';', static_cast<std::size_t>(length - 3));
  if (semicolon == nullptr) return -1;
  const int conditionEnd = static_cast<int>(static_cast<const char*>(semicolon) - group);
  bool holds = false;
  // Parentheses inside the condition are counted from 0 again, separately from the depth of nested
  // groups.
  if (!Evaluate(group + 2, conditionEnd - 2, arguments, holds, 0)) return -1;
  if (capacity < 1) return -1;
  // The text of a false group is skipped unread, so a syntax error inside it goes unreported.
  if (!holds) {
    buffer[0] = 0;
    return 0;
  }
  // For "(%1;ab)" conditionEnd is 3 and the length 7, so the text starts at 4 and is 7 - 3 - 2 = 2
  // long.
  return Expand(group + conditionEnd + 1, length - conditionEnd - 2, arguments, buffer, capacity, depth + 1);
}

int Expand(const char* text, int length, TemplateArguments arguments, char* buffer, int capacity, int depth) {
  if (text == nullptr || buffer == nullptr || capacity < 1 || length < 0) return -1;
  Output out(buffer, capacity);
  int pos = 0;
  while (pos < length) {
    const char c = text[pos];
    if (c == '\\') {
      if (pos + 1 == length) break;
      if (!out.Put(text[pos + 1])) return -1;
      pos += 2;
    } else if (c == '%') {
      const int digits = CountDigits(text + pos + 1, length - pos - 1);
      const int end = pos + 1 + digits;
      // The end test must precede the read of text[end]. It also rejects "%1" at the end of the
      // text, which ParseArgumentNumber would accept.
      if (digits == 0 || end == length || text[end] != ';') return -1;
      const int number = ParseArgumentNumber(text + pos + 1, length - pos - 1, ';');
      // "%0;" is an error, whereas a number beyond the arguments simply writes nothing.
      if (number < 1) return -1;
      if (ArgumentIsSet(arguments, number) && !out.Append(arguments[static_cast<std::size_t>(number - 1)])) {
        return -1;
      }
      pos = end + 1;
    } else if (c == '(') {
      const int groupLength = FindClosingParenthesis(text + pos, length - pos);
      if (groupLength < 0) return -1;
      const int written = ExpandGroup(text + pos, groupLength, arguments, out.End(), out.Room(), depth);
      if (written < 0) return -1;
      out.Advance(written);
      pos += groupLength;
    } else {
      // A ")" without an opening parenthesis and a ";" outside an argument also land here and are
      // copied.
      if (!out.Put(c)) return -1;
      ++pos;
    }
  }
  return out.Finish();
}

}  // namespace

bool FormatTemplateProperty(const char* propertyValue, const char* defaultTemplate, TemplateArguments arguments,
                            char* output, int capacity) {
  const char* text = propertyValue != nullptr && *propertyValue != 0 ? propertyValue : defaultTemplate;
  if (text == nullptr) return false;
  return ExpandTextTemplate(text, static_cast<int>(std::strlen(text)), arguments, output, capacity) >= 0;
}

int ExpandTextTemplate(const char* text, int length, TemplateArguments arguments, char* output, int capacity) {
  return Expand(text, length, arguments, output, capacity, 0);
}

int ExpandConditionalPart(const char* group, int length, TemplateArguments arguments, char* output, int capacity) {
  // ExpandGroup reads the group and writes the buffer without null checks of its own, so they are
  // made here.
  if (group == nullptr || output == nullptr) return -1;
  return ExpandGroup(group, length, arguments, output, capacity, 0);
}

bool EvaluateTemplateCondition(const char* condition, int length, TemplateArguments arguments, bool& value) {
  if (condition == nullptr || length < 0) return false;
  return Evaluate(condition, length, arguments, value, 0);
}

int FindClosingParenthesis(const char* text, int length) {
  if (text == nullptr || length < 1 || text[0] != '(') return -1;
  int nesting = 0;
  for (int pos = 0; pos < length; ++pos) {
    const char c = text[pos];
    if (c == '\\') {
      // Skips the escaped character: in "(a\))" the first ")" is passed over and the result is 5.
      ++pos;
    } else if (c == '(') {
      ++nesting;
    } else if (c == ')' && --nesting == 0) {
      return pos + 1;
    }
  }
  return -1;
}

int ParseArgumentNumber(const char* text, int length, char terminator) {
  if (text == nullptr) return -1;
  int number = 0;
  int pos = 0;
  for (; pos < length && IsDigit(text[pos]); ++pos) {
    // Once the number reaches the cap, further digits are consumed but not added. The largest
    // result is 9999999, so an int cannot overflow.
    if (number < kMaxArgumentNumber) number = number * 10 + (text[pos] - '0');
  }
  if (pos == 0) return -1;
  // Running out of length is accepted; only a different character in the terminator's place is
  // refused.
  if (pos < length && terminator != 0 && text[pos] != terminator) return -1;
  return number;
}
