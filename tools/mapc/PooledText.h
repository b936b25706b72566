// A text that repeats over millions of records of a country's extract (street names, postcodes,
// cities, house numbers, road and POI names, lane lists), kept once for the whole process: a
// record holds the address of the one copy (8 bytes where a string takes 32 and its own copy of a
// long text). The copies stay until the process ends, so records may be copied anywhere and
// outlive the compilation that made them.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

class PooledText {
 public:
  PooledText() = default;
  // The process's copy of text, made on first use (safe from any thread); the empty text needs none.
  explicit PooledText(std::string_view text);

  const std::string& str() const { return text_ != nullptr ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  bool empty() const { return text_ == nullptr; }
  std::size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }

  friend bool operator==(const PooledText& a, const PooledText& b) { return a.text_ == b.text_; }
  friend bool operator==(const PooledText& a, std::string_view b) { return a.str() == b; }

 private:
  static const std::string& Empty();

  const std::string* text_ = nullptr;
};

std::ostream& operator<<(std::ostream& os, const PooledText& text);
