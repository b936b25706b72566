// The language record handed to the engine: three version bytes and a language code of at most
// seven characters.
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

  std::uint8_t version[3] = {1, 4, 0};

 private:
  char code_[8] = {};
};
