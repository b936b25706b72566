// The name items of route segments and of the guidance snapshot: display names (text and value)
// and typed names (text, kind, second text, preferred flag). The route keeps them in its segments'
// name data and the snapshot copies them, so they live with the engine core below both.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "engine/OwnedItemArray.h"

class GuidanceTextItem {
 public:
  GuidanceTextItem() = default;
  GuidanceTextItem(const char* text, std::int32_t value) { Set(text, value); }
  virtual ~GuidanceTextItem() = default;
  GuidanceTextItem(const GuidanceTextItem&) = delete;
  GuidanceTextItem& operator=(const GuidanceTextItem&) = delete;

  // Replaces the owned copy only when text is not the item's own buffer (so Set(GetText(), v)
  // keeps it); null removes it. The value is always written.
  void Set(const char* text, std::int32_t value);
  // Null when the item has no text.
  const char* GetText() const { return text_.get(); }
  std::int32_t GetValue() const { return value_; }

 private:
  std::unique_ptr<char[]> text_;
  std::int32_t value_ = 0;
};

class GuidanceTextItem2 {
 public:
  GuidanceTextItem2() = default;
  virtual ~GuidanceTextItem2() = default;
  GuidanceTextItem2(const GuidanceTextItem2&) = delete;
  GuidanceTextItem2& operator=(const GuidanceTextItem2&) = delete;

  // Each text is copied unless it is the item's own buffer; null removes it.
  void Set(const char* text, std::int32_t value, const char* secondText, std::uint8_t flag);
  // Copies text, value and flag of source; the second text is the source's second text, or its
  // first text when the source has no second one.
  void CopyFrom(const GuidanceTextItem2& source);

  const char* GetText() const { return text_.get(); }
  std::int32_t GetValue() const { return value_; }  // the name's kind
  const char* GetSecondText() const { return secondText_.get(); }
  std::uint8_t GetFlag() const { return flag_; }  // set for the preferred name

 private:
  std::unique_ptr<char[]> text_;
  std::int32_t value_ = 0;
  std::unique_ptr<char[]> secondText_;
  std::uint8_t flag_ = 0;
};

using GuidanceTextItemArray = OwnedItemArray<GuidanceTextItem>;
using GuidanceTextItem2Array = OwnedItemArray<GuidanceTextItem2>;

std::ostream& operator<<(std::ostream& os, const GuidanceTextItem& item);
std::ostream& operator<<(std::ostream& os, const GuidanceTextItem2& item);
