// Reads the traffic message XML (one tmc element of mb blocks, each of md messages with their evd
// events and one psf element of texts) into TMC message records and files every complete record
// with its message source's book. One handler per message source; it is driven by the host's XML
// parser and serves as its error receiver too.
//
// A message that lacks something it needs is discarded at the end of its md, and so is a message
// whose document breaks off (its record is deleted at the next document); records filed before
// stay filed.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/XmlParser.h"

class TmcMessageRecord;
class TmcRecordSink;

class MessageXmlHandler : public XmlParseHandler, public XmlParseErrorHandler {
 public:
  // online: the records are online records, keyed by the service's message id, which (with its
  // version and the table version) each message then has to carry.
  MessageXmlHandler(TmcRecordSink* book, bool online);
  ~MessageXmlHandler() override;
  MessageXmlHandler(const MessageXmlHandler&) = delete;
  MessageXmlHandler& operator=(const MessageXmlHandler&) = delete;

  void StartDocument() override;
  void EndDocument() override {}
  void StartElement(const char* namespaceUri, const char* localName, const char* name,
                    const XmlParseAttributes* attributes) override;
  void EndElement(const char* namespaceUri, const char* localName, const char* name) override;
  void Characters(const char*) override {}
  // A parse error: the message being read is not filed.
  void OnError() override;

 private:
  enum State : std::int32_t {
    kOutside = 0,    // outside tmc
    kDocument = 1,   // inside tmc
    kBlock = 2,      // inside a message block
    kMessage = 3,    // inside a message
    kAfterTexts = 4  // after the message's psf
  };

  void StartBlock(const XmlParseAttributes& attributes);
  void StartMessage(const XmlParseAttributes& attributes);
  void AddEvent(const XmlParseAttributes& attributes);
  void SetTexts(const XmlParseAttributes& attributes);
  void EndMessage();

  std::int32_t kind_;
  TmcRecordSink* book_;
  bool online_;
  bool complete_ = true;
  std::unique_ptr<TmcMessageRecord> current_;
  State state_ = kOutside;
};
