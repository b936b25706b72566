#include "skin/SkinParserBase.h"

#include "foundation/MemoryPool.h"

namespace {

// Lists of the grammar are bounded by a stack of 10,000 entries, counted as follows: the stack
// holds 6 entries below a block's keyword and 17 below the Forms keyword; a keyword, a word and
// each of { } : ; take one entry as read, and so do the begin of a form or element and the end of
// every list. Until its block's "}", a finished entry keeps 2 entries, a finished form 5; inside
// a form, a finished property keeps 2 and a finished element 1. The limits that result are part of
// the file format: 4,994 entries in one block, 1,995 forms, 4,987 properties in one form (or
// 9,973 elements without properties), 4,986 properties in one element.
constexpr int kStackSize = 10000;
constexpr int kBelowBlockKeyword = 6;
constexpr int kBelowFormsKeyword = 17;
constexpr int kKeptPerEntry = 2;
constexpr int kKeptPerForm = 5;
constexpr int kKeptPerElement = 1;
constexpr std::size_t kShownFoundLength = 40;

constexpr SkinToken kBlockOrder[] = {
    SkinToken::kSystem,  SkinToken::kIncludes, SkinToken::kStrings, SkinToken::kErrorStrings,
    SkinToken::kBitmaps, SkinToken::kFonts,    SkinToken::kDefines, SkinToken::kForms,
};

// "A, B or C" of the blocks that may still follow position next of the block order.
std::string BlocksFrom(std::size_t next, bool withResourceLib) {
  std::string text = withResourceLib ? "ResourceLib, " : "";
  for (std::size_t i = next; i < std::size(kBlockOrder); ++i) {
    text += SkinTokenName(kBlockOrder[i]);
    text += ", ";
  }
  if (!text.empty()) text.resize(text.size() - 2);
  return text.empty() ? "end of file" : text + " or end of file";
}

}  // namespace

SkinParserBase::SkinParserBase(MemoryPool& pool, const char* content, std::size_t length)
    : pool_(pool), scanner_(content, length) {}

std::string SkinParserBase::GetErrorText() const {
  return "line " + std::to_string(errorLine_) + ": " + errorMessage_;
}

bool SkinParserBase::Fail(int result, int line, const std::string& message) {
  if (result_ != kAccepted) return false;
  result_ = result;
  errorLine_ = line;
  errorMessage_ = message;
  OnError(line, errorMessage_.c_str());
  return false;
}

bool SkinParserBase::Unexpected(const char* expected) {
  std::string found;
  if (token_ == SkinToken::kEnd) {
    found = "end of file";
  } else {
    const std::size_t length = scanner_.GetLength();
    std::string text(scanner_.GetText(), length < kShownFoundLength ? length : kShownFoundLength);
    for (char& c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte >= 0x7F) c = '?';
    }
    if (length > kShownFoundLength) text += "...";
    found = scanner_.IsQuoted() ? text : "\"" + text + "\"";
  }
  return Fail(kSyntaxError, scanner_.GetLine(), std::string(expected) + " expected, found " + found);
}

bool SkinParserBase::Advance() {
  token_ = scanner_.Next();
  if (token_ == SkinToken::kWord && scanner_.GetLength() > kMaxTokenLength) {
    return Fail(kSyntaxError, scanner_.GetLine(), "token of 5,000 characters or more");
  }
  return true;
}

bool SkinParserBase::Push(int count) {
  for (int i = 0; i < count; ++i) {
    if (++depth_ >= kStackSize) return Fail(kStackOverflow, scanner_.GetLine(), "parser stack overflow");
  }
  return true;
}

// Takes the current token when it is the given one; the caller reads the next token once the
// hook of what this token completes has run.
bool SkinParserBase::Expect(SkinToken token, const char* expected) {
  if (token_ != token) return Unexpected(expected);
  return Push(1);
}

bool SkinParserBase::TakeWord(const char* expected, const char*& value) {
  if (token_ != SkinToken::kWord) return Unexpected(expected);
  const std::size_t capacity = scanner_.GetLength() + 1;
  auto* copy = static_cast<char*>(pool_.Alloc(capacity));
  if (copy == nullptr || scanner_.CopyValue(copy, capacity) < 0) {
    return Fail(kSyntaxError, scanner_.GetLine(), "out of memory for a value");
  }
  value = copy;
  return Push(1) && Advance();
}

void SkinParserBase::RunEntryHook(EntryKind kind, const char* key, const char* value) {
  switch (kind) {
    case EntryKind::kSystem: OnSystemEntry(key, value); break;
    case EntryKind::kInclude: OnInclude(key, value); break;
    case EntryKind::kString: OnString(key, value); break;
    case EntryKind::kErrorString: OnErrorString(key, value); break;
    case EntryKind::kBitmap: OnBitmap(key, value); break;
    case EntryKind::kFont: OnFont(key, value); break;
    case EntryKind::kDefine: OnDefine(key, value); break;
    case EntryKind::kForm: OnFormProperty(key, value); break;
    case EntryKind::kElement: OnElementProperty(key, value); break;
  }
}

// ":" value ";" after a key that has been read; the hook runs before the next token is scanned.
bool SkinParserBase::ParseEntryAfterKey(EntryKind kind, const char* key) {
  const char* value = nullptr;
  if (!Expect(SkinToken::kColon, "\":\"") || !Advance() || !TakeWord("value", value) ||
      !Expect(SkinToken::kSemicolon, "\";\"")) {
    return false;
  }
  RunEntryHook(kind, key, value);
  Pop(4 - kKeptPerEntry);
  return Advance();
}

bool SkinParserBase::ParseResourceLib() {
  const int start = depth_;
  const char* name = nullptr;
  if (!Push(1) || !Advance() || !Expect(SkinToken::kColon, "\":\"") || !Advance() ||
      !TakeWord("library name", name) || !Expect(SkinToken::kSemicolon, "\";\"")) {
    return false;
  }
  OnResourceLib(name);
  depth_ = start + 1;
  return Advance();
}

bool SkinParserBase::ParseBlock(EntryKind kind) {
  depth_ = kBelowBlockKeyword;
  if (!Push(1) || !Advance() || !Expect(SkinToken::kLeftBrace, "\"{\"") || !Advance()) return false;
  while (token_ == SkinToken::kWord) {
    const char* key = nullptr;
    if (!TakeWord("entry", key) || !ParseEntryAfterKey(kind, key)) return false;
  }
  if (!Expect(SkinToken::kRightBrace, "entry or \"}\"")) return false;
  if (!Push(1)) return false;  // the end of the entry list
  depth_ = kBelowBlockKeyword + 1;
  return Advance();
}

bool SkinParserBase::ParseElement(const char* name) {
  const int start = depth_ - 1;  // the name is read
  if (!Expect(SkinToken::kLeftBrace, "\"{\"")) return false;
  OnElementBegin(name);
  if (!Push(1) || !Advance()) return false;
  while (token_ == SkinToken::kWord) {
    const char* key = nullptr;
    if (!TakeWord("property", key) || !ParseEntryAfterKey(EntryKind::kElement, key)) return false;
  }
  if (!Expect(SkinToken::kRightBrace, "property or \"}\"") || !Push(1)) return false;
  depth_ = start + kKeptPerElement;
  return Advance();
}

bool SkinParserBase::ParseForm() {
  const int start = depth_;
  const char* name = nullptr;
  if (!TakeWord("form name", name) || !Expect(SkinToken::kLeftBrace, "\"{\"")) return false;
  OnFormBegin(name);
  if (!Push(1) || !Advance()) return false;
  while (token_ == SkinToken::kWord) {
    const char* word = nullptr;
    if (!TakeWord("property or element", word)) return false;
    if (token_ == SkinToken::kColon) {
      if (!ParseEntryAfterKey(EntryKind::kForm, word)) return false;
    } else if (token_ == SkinToken::kLeftBrace) {
      if (!ParseElement(word)) return false;
    } else {
      return Unexpected("\":\" or \"{\"");
    }
  }
  if (!Expect(SkinToken::kRightBrace, "property, element or \"}\"") || !Push(1)) return false;
  depth_ = start + kKeptPerForm;
  return Advance();
}

bool SkinParserBase::ParseForms() {
  depth_ = kBelowFormsKeyword;
  if (!Push(1) || !Advance() || !Expect(SkinToken::kLeftBrace, "\"{\"") || !Advance()) return false;
  while (token_ == SkinToken::kWord) {
    if (!ParseForm()) return false;
  }
  if (!Expect(SkinToken::kRightBrace, "form name or \"}\"") || !Push(1)) return false;
  depth_ = kBelowFormsKeyword + 1;
  return Advance();
}

int SkinParserBase::Parse() {
  result_ = kAccepted;
  errorLine_ = 0;
  errorMessage_.clear();
  depth_ = 1;
  if (!Advance()) return result_;
  bool readAnything = false;
  std::size_t next = 0;  // the first block of the order that may still follow
  if (token_ == SkinToken::kResourceLib) {
    if (!ParseResourceLib()) return result_;
    readAnything = true;
  }
  if (token_ == SkinToken::kSystem) {
    if (!ParseBlock(EntryKind::kSystem)) return result_;
    readAnything = true;
    next = 1;
  }
  OnSystemEnd();
  const EntryKind kinds[] = {EntryKind::kInclude, EntryKind::kString, EntryKind::kErrorString,
                             EntryKind::kBitmap,  EntryKind::kFont,   EntryKind::kDefine};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    if (token_ != kBlockOrder[i + 1]) continue;
    if (!ParseBlock(kinds[i])) return result_;
    readAnything = true;
    next = i + 2;
  }
  if (token_ == SkinToken::kForms) {
    if (!ParseForms()) return result_;
    next = std::size(kBlockOrder);
  }
  if (token_ != SkinToken::kEnd) Unexpected(BlocksFrom(next, !readAnything).c_str());
  return result_;
}
