/*
 * Reads the reply's XML as a small state machine driven by the parser's events: the root gives the
 * type, the elements below it the error code and the announced parts. A tmc element inside d is
 * passed on, with the elements below it, to the message handler as if it were a document of its
 * own. StartDocument sets the reply valid, and whatever cannot be read clears that mark again.
 */
#include "traffic/online/TtiHttpReply.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool Is(const char* name, const char* expected) { return name != nullptr && std::strcmp(name, expected) == 0; }

// A decimal number of at most 32 bits; false for anything else.
bool ParseNumber(const char* text, std::int64_t& value) {
  if (text == nullptr || *text == 0) return false;
  // strtoll reports overflow only through errno and never resets it, so it is cleared first. The
  // end check refuses trailing text such as "12x".
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != 0) return false;
  // The range joins signed and unsigned 32-bit values, since callers store the result in fields of
  // either kind.
  if (parsed < -2147483648LL || parsed > 4294967295LL) return false;
  value = parsed;
  return true;
}

// Answers null to each lookup, so an element reported without an attribute list is handled like
// one whose attributes are missing.
class NoAttributes : public XmlParseAttributes {
 public:
  const char* GetValue(const char*) const override { return nullptr; }
};

}  // namespace

void TtiResponseParser::StartDocument() {
  reply_->valid = 1;
  state_ = kRoot;
  trafficDepth_ = 0;
}

void TtiResponseParser::StartElement(const char* namespaceUri, const char* localName, const char* name,
                                     const XmlParseAttributes* attributes) {
  static const NoAttributes kNone;
  const XmlParseAttributes& a = attributes != nullptr ? *attributes : kNone;
  std::int64_t number = 0;
  switch (state_) {
    case kRoot:
      if (!Is(name, "res")) {
        reply_->valid = 0;
        return;
      }
      if (ParseNumber(a.GetValue("r"), number)) {
        reply_->type = static_cast<std::int32_t>(number);
      } else {
        reply_->valid = 0;
      }
      state_ = kReply;
      return;
    case kReply:
      if (Is(name, "u")) {
        state_ = kUser;
      } else if (Is(name, "d")) {
        if (ParseNumber(a.GetValue("s"), number)) {
          reply_->errorCode = static_cast<std::int32_t>(number);
        } else {
          reply_->valid = 0;
        }
        // The state moves on even without a readable error code, so the parts inside d are still
        // collected.
        state_ = kData;
      } else if (Is(name, "w")) {
        std::int64_t other = 0;
        if (!ParseNumber(a.GetValue("s"), number) || !ParseNumber(a.GetValue("u"), other)) reply_->valid = 0;
      } else if (Is(name, "m")) {
        const char* d = a.GetValue("d");
        if (d == nullptr || std::strlen(d) > 12) reply_->valid = 0;
        state_ = kMessage;
      }
      return;
    case kData:
      if (Is(name, "s")) {
        AddPart(a);
      } else if (Is(name, "tmc") && messageHandler_ != nullptr) {
        messageHandler_->StartDocument();
        messageHandler_->StartElement(namespaceUri, localName, name, attributes);
        trafficDepth_ = 1;
        state_ = kTraffic;
      }
      return;
    case kTraffic:
      // Nested tmc elements are counted so that only the outermost closing tag ends the
      // forwarding: two nested ones take the depth through 1, 2, 1, 0.
      if (Is(name, "tmc")) ++trafficDepth_;
      messageHandler_->StartElement(namespaceUri, localName, name, attributes);
      return;
    default:
      return;
  }
}

void TtiResponseParser::EndElement(const char* namespaceUri, const char* localName, const char* name) {
  if (state_ == kTraffic) {
    messageHandler_->EndElement(namespaceUri, localName, name);
    if (Is(name, "tmc") && --trafficDepth_ == 0) {
      messageHandler_->EndDocument();
      state_ = kData;
    }
    return;
  }
  // Only the tag that opened the section closes it; the end of an element inside it changes
  // nothing.
  if ((state_ == kUser && Is(name, "u")) || (state_ == kData && Is(name, "d")) ||
      (state_ == kMessage && Is(name, "m"))) {
    state_ = kReply;
  }
}

void TtiResponseParser::AddPart(const XmlParseAttributes& a) {
  std::int64_t id = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t uncompressed = 0;
  if (!ParseNumber(a.GetValue("i"), id) || !ParseNumber(a.GetValue("s"), start) ||
      !ParseNumber(a.GetValue("e"), end)) {
    reply_->valid = 0;
    return;
  }
  const char* u = a.GetValue("u");
  // A missing u leaves 0, which means a raw part, while an unreadable one becomes -1 and fails the
  // check below.
  if (u != nullptr && !ParseNumber(u, uncompressed)) uncompressed = -1;
  // Ids, sizes and the inflated size are capped before the list grows or a part is read.
  if (id < 0 || id > TtiHttpReply::kMaxPartId || start < 0 || end < start ||
      end - start + 1 > TtiHttpReply::kMaxPartBytes || uncompressed < 0 ||
      uncompressed > TtiHttpReply::kMaxUncompressedBytes) {
    // The end position is inclusive: 0 to 4194303 is exactly the 4194304 bytes allowed, and an end
    // of 4194304 lands here.
    reply_->valid = 0;
    reply_->beyondCaps = 1;
    return;
  }
  ReplyPart part;
  part.start = static_cast<std::uint32_t>(start);
  part.end = static_cast<std::uint32_t>(end);
  part.uncompressedSize = static_cast<std::uint32_t>(uncompressed);
  const char* t = a.GetValue("t");
  // Without a t of exactly one character the part keeps its default kind kP, and the validity
  // stays as it is.
  if (t != nullptr && std::strlen(t) == 1) {
    switch (t[0]) {
      case 'B':
      case 'b':
        part.kind = ReplyPart::kB;
        // A part beyond the limits is never made good by a later one.
        if (reply_->beyondCaps == 0) reply_->valid = 1;
        break;
      case 'P':
      case 'p':
        part.kind = ReplyPart::kP;
        break;
      case 'T':
      case 't':
        part.kind = ReplyPart::kT;
        break;
      case 'V':
      case 'v':
        part.kind = ReplyPart::kV;
        break;
      case 'W':
      case 'w':
        part.kind = ReplyPart::kW;
        break;
      default:
        reply_->valid = 0;
        break;
    }
  }
  if (reply_->partList == nullptr) reply_->partList = std::make_unique<ReplyPartList>();
  // The id is at most 63 here, so the list never passes 64 entries. A repeated id replaces the
  // earlier part.
  reply_->partList->Set(static_cast<std::uint32_t>(id), part);
}
