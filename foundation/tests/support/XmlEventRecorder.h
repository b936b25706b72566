// Test helper: an XML content and error handler that writes every event as one line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XmlReader.h"

// Writes every event as one line; attributes sorted by name, since the table hands them out in
// bucket order.
class XmlEventRecorder : public XmlContentHandler, public XmlErrorHandler {
 public:
  void StartDocument() override { events.push_back("StartDocument"); }
  void EndDocument() override { events.push_back("EndDocument"); }
  void StartElement(const char* ns, const char* local, const char* name, const XmlAttributes* attributes) override {
    EXPECT_EQ(ns, nullptr);
    EXPECT_EQ(local, nullptr);
    std::vector<std::string> pairs;
    std::unique_ptr<MapIterator> it(attributes->CreateIterator());
    for (const char* key = it->First(); key != nullptr; key = it->Next()) {
      pairs.push_back(std::string(key) + "=" + attributes->GetValue(key));
    }
    EXPECT_TRUE(it->IsAtEnd());
    std::sort(pairs.begin(), pairs.end());
    std::string line = std::string("start ") + name;
    for (const std::string& pair : pairs) line += " " + pair;
    events.push_back(line);
  }
  void EndElement(const char*, const char*, const char* name) override { events.push_back(std::string("end ") + name); }
  void Characters(const char* text) override { events.push_back(std::string("chars [") + text + "]"); }
  void OnError() override { ++errors; }

  std::string Joined() const {
    std::string out;
    for (const std::string& event : events) out += (out.empty() ? "" : "|") + event;
    return out;
  }

  std::vector<std::string> events;
  int errors = 0;
};

