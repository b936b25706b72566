// Text templates of skin properties, filled by screens with numbered arguments:
//   "%N;"            argument N (N >= 1), nothing when it is null, empty or beyond the arguments
//   "(%COND;TEXT)"   TEXT, expanded in turn, when COND holds; nothing otherwise
//   "\c"             the character c as it is; a backslash at the very end ends the output
// A condition is built from argument numbers (true when the argument is non-empty), "!" (negation),
// parentheses and the right-associative operators "&" and "|" of equal precedence, so 1&2|3 means
// 1 and (2 or 3). All texts are 8-bit; lengths and capacities are in bytes.
#pragma once

#include <span>

using TemplateArguments = std::span<const char* const>;

// Expands the property value, or the default template when the value is null or empty, into the
// output; false when the template is malformed or the result does not fit.
bool FormatTemplateProperty(const char* propertyValue, const char* defaultTemplate, TemplateArguments arguments,
                            char* output, int capacity);

// Expands length bytes of the template into output (NUL-terminated); the output length, or -1 on
// a syntax error or when the result and its NUL do not fit the capacity.
int ExpandTextTemplate(const char* text, int length, TemplateArguments arguments, char* output, int capacity);

// Expands one conditional part "(%COND;TEXT)" of the given length; the length written (NUL not
// counted), 0 when the condition is false, -1 on an error.
int ExpandConditionalPart(const char* group, int length, TemplateArguments arguments, char* output, int capacity);

// Evaluates a condition of the given length into value; false on a syntax error. An empty
// condition is false.
bool EvaluateTemplateCondition(const char* condition, int length, TemplateArguments arguments, bool& value);

// The length of the group that starts with "(" at text, both parentheses included; parentheses
// after a backslash do not count. -1 when text does not start with "(" or the group is not closed.
int FindClosingParenthesis(const char* text, int length);

// The decimal number at the start of the text; -1 without digits, or when the first non-digit
// within length is not the terminator (any non-digit ends the number when the terminator is NUL).
int ParseArgumentNumber(const char* text, int length, char terminator);
