#include "traffic/tmc/MessageXmlHandler.h"

#include <cstring>

#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageDetail.h"
#include "traffic/tmc/TmcMessageRecord.h"
#include "traffic/tmc/TmcRecordSink.h"

namespace {

// An optional sign and the leading digits; no digits read as 0. The value is kept modulo 2^32, so
// a caller that narrows it gets the number's low bits however long the text is.
std::uint32_t ReadNumber(const char* text) {
  std::uint32_t value = 0;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<std::uint32_t>(*text - '0');
  return negative ? 0u - value : value;
}

bool Is(const char* name, const char* expected) { return name != nullptr && std::strcmp(name, expected) == 0; }

// Reads a required attribute into field (narrowed to its width); false when it is missing.
template <typename Field>
bool ReadRequired(const XmlParseAttributes& attributes, const char* name, Field& field) {
  const char* text = attributes.GetValue(name);
  if (text == nullptr) return false;
  field = static_cast<Field>(ReadNumber(text));
  return true;
}

// A time in the 14-digit form; another form leaves it not valid. False when it is missing.
bool ReadTime(const XmlParseAttributes& attributes, const char* name, DateTime& time) {
  const char* text = attributes.GetValue(name);
  if (text == nullptr) return false;
  DateTime read;
  if (read.Parse(text, false)) time = read;
  return true;
}

}  // namespace

MessageXmlHandler::MessageXmlHandler(TmcRecordSink* book, bool online)
    : kind_(TrafficMessage::kKindOnline), book_(book), online_(online) {}

MessageXmlHandler::~MessageXmlHandler() = default;

void MessageXmlHandler::StartDocument() {
  state_ = kOutside;
  complete_ = true;
  current_.reset();  // left over from a document that broke off
}

void MessageXmlHandler::OnError() { complete_ = false; }

void MessageXmlHandler::StartElement(const char*, const char*, const char* name,
                                     const XmlParseAttributes* attributes) {
  static const struct NoAttributes : XmlParseAttributes {
    const char* GetValue(const char*) const override { return nullptr; }
  } kNone;
  const XmlParseAttributes& attrs = attributes != nullptr ? *attributes : kNone;
  switch (state_) {
    case kOutside:
      if (Is(name, "tmc")) state_ = kDocument;
      break;
    case kDocument:
      if (Is(name, "mb")) StartBlock(attrs);
      break;
    case kBlock:
      if (Is(name, "md")) {
        StartMessage(attrs);
      } else {
        complete_ = false;  // the message that ends next is discarded
      }
      break;
    case kMessage:
      if (Is(name, "evd")) {
        AddEvent(attrs);
      } else if (Is(name, "psf")) {
        SetTexts(attrs);
      }
      break;
    case kAfterTexts:
      break;
  }
}

void MessageXmlHandler::StartBlock(const XmlParseAttributes& attributes) {
  const char* type = attributes.GetValue("t");
  kind_ = type != nullptr && ReadNumber(type) == 3 ? TrafficMessage::kKindTmc : TrafficMessage::kKindOnline;
  const char* count = attributes.GetValue("c");
  if (count != nullptr && ReadNumber(count) != 0) state_ = kBlock;
}

void MessageXmlHandler::StartMessage(const XmlParseAttributes& attributes) {
  // A message nested in a discarded one replaces it: the discarded record goes now.
  std::unique_ptr<TmcMessageRecord> record;
  OnlineMessageRecord* online = nullptr;
  if (online_) {
    auto made = std::make_unique<OnlineMessageRecord>();
    online = made.get();
    record = std::move(made);
  } else {
    record = std::make_unique<TmcMessageRecord>();
  }
  bool ok = true;
  if (online != nullptr) {
    ok &= ReadRequired(attributes, "mId", online->mId);
    ok &= ReadRequired(attributes, "v", online->v);
  }
  // Any d makes a withdrawal, whatever its value: a record with neither a message nor the
  // withdrawal flag would have no meaning downstream.
  const bool withdrawal = attributes.GetValue("d") != nullptr;
  if (withdrawal) {
    record->withdrawn = 1;
  } else {
    record->message = std::make_unique<TrafficMessage>();
    record->message->kind = kind_;
    if (const char* p = attributes.GetValue("p")) {
      const std::uint32_t priority = ReadNumber(p);
      record->message->priority = priority >= 1 && priority <= 3 ? static_cast<std::int32_t>(priority) : 0;
    }
  }
  // Of a withdrawal only the message id and version are required.
  bool located = ReadRequired(attributes, "ltc", record->ltc);
  located &= ReadRequired(attributes, "ltn", record->ltn);
  if (online != nullptr) {
    const char* version = attributes.GetValue("ltv");
    if (version != nullptr) {
      std::memcpy(online->ltv, version, strnlen(version, OnlineMessageRecord::kTableVersionSize - 1));
    } else {
      located = false;
    }
  }
  located &= ReadRequired(attributes, "le", record->le);
  if (const char* direction = attributes.GetValue("ld")) {
    record->ld = ReadNumber(direction) == 1 ? 1 : 0;
  } else {
    located = false;
  }
  located &= ReadRequired(attributes, "loc", record->loc);
  if (!withdrawal) {
    located &= ReadTime(attributes, "crt", record->crt);
    located &= ReadTime(attributes, "ext", record->ext);
    ok &= located;
  }
  if (!ok) complete_ = false;
  current_ = std::move(record);
  if (complete_) state_ = kMessage;
}

void MessageXmlHandler::AddEvent(const XmlParseAttributes& attributes) {
  TmcEventEntry entry;
  const char* code = attributes.GetValue("ec");
  entry.ec = code != nullptr ? static_cast<std::int32_t>(ReadNumber(code)) : 0;
  if (entry.ec == 0) {
    complete_ = false;
    return;
  }
  if (const char* quantity = attributes.GetValue("eq")) entry.eq = static_cast<std::int32_t>(ReadNumber(quantity));
  current_->events.Add(entry);
}

void MessageXmlHandler::SetTexts(const XmlParseAttributes& attributes) {
  if (current_->message == nullptr) return;  // a withdrawal has no texts
  auto detail = std::make_unique<TrafficMessageDetail>();
  TrafficMessageDetail::CopyName(detail->startLocation, attributes.GetValue("s"));
  TrafficMessageDetail::CopyName(detail->endLocation, attributes.GetValue("e"));
  TrafficMessageDetail::CopyName(detail->startRoad, attributes.GetValue("f"));
  TrafficMessageDetail::CopyName(detail->endRoad, attributes.GetValue("t"));
  TrafficMessageDetail::CopyName(detail->roadNumber, attributes.GetValue("ld"));
  current_->message->detail = std::move(detail);
  state_ = kAfterTexts;
}

void MessageXmlHandler::EndElement(const char*, const char*, const char* name) {
  if (Is(name, "tmc")) {
    state_ = kOutside;
  } else if (Is(name, "mb")) {
    state_ = kDocument;
  } else if (Is(name, "md")) {
    EndMessage();
  }
}

void MessageXmlHandler::EndMessage() {
  if (complete_ && current_ != nullptr) {
    book_->AddRecord(std::move(current_));
  }
  current_.reset();
  complete_ = true;
  state_ = kBlock;
}
