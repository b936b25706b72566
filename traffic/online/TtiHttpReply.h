// What the online traffic service's reply document said: its type, error code, validity and the
// binary parts it announces. TtiResponseParser fills it from the document; the traffic message
// elements inside the reply go on to the source's message reader.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/XmlParser.h"
#include "traffic/online/ReplyPart.h"

class TtiHttpReply {
 public:
  // Limits checked before anything is allocated: a reply beyond them is not valid.
  static constexpr std::uint32_t kMaxPartId = 63;
  static constexpr std::uint32_t kMaxPartBytes = 4u << 20;
  static constexpr std::uint32_t kMaxUncompressedBytes = 8u << 20;
  // All parts of one reply together, as ReplyPartList::GetReadBytes counts them: a reply of 64
  // parts that each inflate to the limit above would cost a reading of 512 MB of messages, from a
  // reply of a few hundred kilobytes. A reply whose parts exceed it has none of them read.
  static constexpr std::uint64_t kMaxReplyReadBytes = 16u << 20;
  static bool PartsWithinLimit(const ReplyPartList* parts) {
    return parts == nullptr || parts->GetReadBytes() <= kMaxReplyReadBytes;
  }

  std::int32_t type = 0;       // 150 answers the traffic request
  std::int32_t errorCode = 0;  // 0: no error
  std::uint8_t valid = 0;
  std::uint8_t beyondCaps = 0;  // a part exceeded the limits: the reply stays not valid
  std::unique_ptr<ReplyPartList> partList;  // null when no part was announced
};

class TtiResponseParser : public XmlParseHandler, public XmlParseErrorHandler {
 public:
  // messageHandler: receives the tmc elements of the reply (may be null: they are ignored).
  TtiResponseParser(TtiHttpReply* reply, XmlParseHandler* messageHandler)
      : reply_(reply), messageHandler_(messageHandler) {}

  void StartDocument() override;
  void EndDocument() override {}
  void StartElement(const char* namespaceUri, const char* localName, const char* name,
                    const XmlParseAttributes* attributes) override;
  void EndElement(const char* namespaceUri, const char* localName, const char* name) override;
  void Characters(const char*) override {}
  void OnError() override { reply_->valid = 0; }

  std::int32_t GetState() const { return state_; }

 private:
  enum State : std::int32_t { kRoot = 0, kReply = 1, kUser = 2, kData = 3, kMessage = 4, kTraffic = 5 };

  void AddPart(const XmlParseAttributes& attributes);

  std::int32_t state_ = kRoot;
  int trafficDepth_ = 0;  // open tmc elements while forwarding
  TtiHttpReply* reply_;
  XmlParseHandler* messageHandler_;
};
