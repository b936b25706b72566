// A skin parser whose hooks write what they receive into a list, one line per call, and the
// reader of the skin fixtures in tests/data.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/MemoryPool.h"
#include "skin/SkinParserBase.h"

// The overridden hooks do nothing but record, so a test can compare the whole sequence of calls,
// errors included, with an expected list.
class RecordingSkinParser : public SkinParserBase {
 public:
  // The base class receives a pointer into the string, and nothing here keeps that string alive,
  // so it should last until parsing is over.
  RecordingSkinParser(MemoryPool& pool, const std::string& content)
      : SkinParserBase(pool, content.data(), content.size()) {}
  // The explicit length lets a test pass text that has no terminating zero or that is cut off in
  // the middle.
  RecordingSkinParser(MemoryPool& pool, const char* content, std::size_t length)
      : SkinParserBase(pool, content, length) {}

  std::vector<std::string> calls;
  int errors = 0;

 protected:
  // Errors are counted and also put into the list, so their position among the other calls can be
  // checked, for example "error 3: " followed by the message.
  void OnError(int line, const char* message) override {
    ++errors;
    calls.push_back("error " + std::to_string(line) + ": " + message);
  }
  void OnSystemEntry(const char* key, const char* value) override { Entry("system", key, value); }
  void OnSystemEnd() override { calls.push_back("system end"); }
  void OnResourceLib(const char* name) override { calls.push_back(std::string("resourcelib ") + name); }
  void OnInclude(const char* key, const char* value) override { Entry("include", key, value); }
  void OnString(const char* key, const char* value) override { Entry("string", key, value); }
  void OnErrorString(const char* key, const char* value) override { Entry("errorstring", key, value); }
  void OnBitmap(const char* key, const char* value) override { Entry("bitmap", key, value); }
  void OnFont(const char* key, const char* value) override { Entry("font", key, value); }
  void OnDefine(const char* key, const char* value) override { Entry("define", key, value); }
  void OnFormBegin(const char* name) override { calls.push_back(std::string("form ") + name); }
  void OnFormProperty(const char* key, const char* value) override { Entry("form property", key, value); }
  void OnElementBegin(const char* name) override { calls.push_back(std::string("element ") + name); }
  void OnElementProperty(const char* key, const char* value) override { Entry("element property", key, value); }

 private:
  // Joins the parts without quoting or escaping: kind "form property", key "x" and value "12" give
  // "form property x=12". Key and value must not be null.
  void Entry(const char* kind, const char* key, const char* value) {
    calls.push_back(std::string(kind) + " " + key + "=" + value);
  }
};

// Reads in binary mode so that line endings reach the parser unchanged. A file that cannot be
// opened gives an empty string, not an error.
inline std::string ReadSkinFixture(const char* name) {
  std::ifstream in(std::string(VELOMAR_SOURCE_DIR) + "/skin/tests/data/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
