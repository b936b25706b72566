// The parser of the skin file language. A file is an optional resource-library line, then
// optional blocks in exactly this order, each at most once: System, Includes, Strings,
// ErrorStrings, Bitmaps, Fonts, Defines (each of entries "key : value ;") and Forms (forms
// "name { ... }" holding entries and elements "name { entries }"; elements do not nest).
//
// The hooks run in file order: an entry's as soon as its ";" has been read, a form's or element's
// begin as soon as its "{" has been read; the end of the System block has a hook of its own, which
// also runs where the block would stand when the file has none. Word values live in the memory
// pool (5,000-byte blocks) as long as the pool does.
//
// Parse returns 0 when the file was accepted, 1 on a syntax error (also a word or quoted string of
// 5,000 characters or more, or a value that cannot be stored), 2 when the parser's stack would
// overflow. There is no recovery: what the hooks did before the error stays done. OnError tells the
// line and what was found and expected.
#pragma once

#include <cstddef>
#include <string>

#include "skin/SkinScanner.h"

class MemoryPool;

class SkinParserBase {
 public:
  static constexpr int kAccepted = 0;
  static constexpr int kSyntaxError = 1;
  static constexpr int kStackOverflow = 2;
  // Longest word or quoted string (quotes included) that a pool block holds with its terminator.
  static constexpr std::size_t kMaxTokenLength = 4999;

  SkinParserBase(MemoryPool& pool, const char* content, std::size_t length);
  SkinParserBase(const SkinParserBase&) = delete;
  SkinParserBase& operator=(const SkinParserBase&) = delete;
  virtual ~SkinParserBase() = default;

  int Parse();

  // After a failed Parse: the line of the error and the message without it, and both as one text
  // ("line 12: \"}\" expected, found \"Ok\"").
  int GetErrorLine() const { return errorLine_; }
  const std::string& GetErrorMessage() const { return errorMessage_; }
  std::string GetErrorText() const;

 protected:
  virtual void OnError(int line, const char* message) = 0;
  virtual void OnSystemEntry(const char* key, const char* value) = 0;
  virtual void OnSystemEnd() = 0;
  virtual void OnResourceLib(const char* name) = 0;
  virtual void OnInclude(const char* key, const char* value) = 0;
  virtual void OnString(const char* key, const char* value) = 0;
  virtual void OnErrorString(const char* key, const char* value) = 0;
  virtual void OnBitmap(const char* key, const char* value) = 0;
  virtual void OnFont(const char* key, const char* value) = 0;
  virtual void OnDefine(const char* key, const char* value) = 0;
  virtual void OnFormBegin(const char* name) = 0;
  virtual void OnFormProperty(const char* key, const char* value) = 0;
  virtual void OnElementBegin(const char* name) = 0;
  virtual void OnElementProperty(const char* key, const char* value) = 0;

 private:
  enum class EntryKind { kSystem, kInclude, kString, kErrorString, kBitmap, kFont, kDefine, kForm, kElement };

  bool Advance();
  bool Expect(SkinToken token, const char* expected);
  bool TakeWord(const char* expected, const char*& value);
  bool Push(int count);
  void Pop(int count) { depth_ -= count; }
  bool Fail(int result, int line, const std::string& message);
  bool Unexpected(const char* expected);

  bool ParseResourceLib();
  bool ParseBlock(EntryKind kind);
  bool ParseEntryAfterKey(EntryKind kind, const char* key);
  bool ParseForms();
  bool ParseForm();
  bool ParseElement(const char* name);
  void RunEntryHook(EntryKind kind, const char* key, const char* value);

  MemoryPool& pool_;
  SkinScanner scanner_;
  SkinToken token_ = SkinToken::kEnd;
  int depth_ = 0;
  int result_ = kAccepted;
  int errorLine_ = 0;
  std::string errorMessage_;
};
