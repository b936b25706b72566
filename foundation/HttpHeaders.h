// The head of one HTTP/1.1 request or response: the first line and the header table (names in
// lower case, each name once).
#pragma once

#include "foundation/HeaderMap.h"

class HttpHeaders {
 public:
  HttpHeaders() = default;
  ~HttpHeaders();
  HttpHeaders(const HttpHeaders&) = delete;
  HttpHeaders& operator=(const HttpHeaders&) = delete;

  // Replaces the whole content by the head in text ("first line\r\nname: value\r\n...\r\n").
  void Parse(const char* text);
  // The value of the (lower-case) name, or null.
  const char* GetValue(const char* name) const;
  // Both texts are heap texts (malloc'd) whose ownership passes to the table; the name is
  // lower-cased in place and replaces an entry of the same name.
  void SetValue(char* name, char* value);
  // Stores a copy (null clears it).
  void SetFirstLine(const char* text);
  const char* GetFirstLine() const { return firstLine_; }

  // Iteration through the buckets in ascending order, within a bucket from the newest entry:
  // BeginIteration gives kMapStart (entries present) or null; GetNext gives the next name and
  // value and moves the position (null after the last).
  MapPosition BeginIteration() const { return map_.GetStartPosition(); }
  void GetNext(MapPosition& position, const char*& name, const char*& value) const;
  int GetCount() const { return map_.GetCount(); }

  void Clear();

 private:
  char* firstLine_ = nullptr;
  HeaderMap map_;
};
