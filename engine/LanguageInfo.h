// The language record handed to the engine: a version (major, minor, build) and a language code
// of at most seven characters. The online traffic requests send both.
#pragma once

#include <cstdint>

class LanguageInfo {
 public:
  LanguageInfo() = default;
  explicit LanguageInfo(const char* code) { SetCode(code); }
  virtual ~LanguageInfo() = default;

  // Copies at most 7 characters; the eighth byte stays 0.
  void SetCode(const char* code);
  const char* GetCode() const { return code_; }

  std::uint8_t major = 1;
  std::uint8_t minor = 4;
  std::uint16_t build = 0;

 private:
  char code_[8] = {};
};
