// Harnesses of the text readers: XML documents, HTTP responses, registry text files and NMEA drives.
#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "foundation/File.h"
#include "foundation/HttpHeaders.h"
#include "foundation/HttpTransaction.h"
#include "foundation/RegistryTextFile.h"
#include "foundation/SettingsStore.h"
#include "foundation/String.h"
#include "foundation/XmlReader.h"
#include "fuzz/FuzzTargets.h"
#include "fuzz/PiecewiseReader.h"
#include "platform/TestDeviceRoot.h"
#include "tools/drivelog/DriveTrack.h"

namespace {

// Touches everything a handler is given, so that a dangling text or attribute shows.
class TouchingHandler : public XmlContentHandler, public XmlErrorHandler {
 public:
  void EndDocument() override {}
  void EndElement(const char*, const char*, const char* name) override { Touch(name); }
  void StartDocument() override {}
  void StartElement(const char*, const char*, const char* name, const XmlAttributes* attributes) override {
    Touch(name);
    if (attributes != nullptr) Touch(attributes->GetValue(name));
  }
  void Characters(const char* text) override { Touch(text); }
  void OnError() override {}

  std::size_t touched = 0;

 private:
  void Touch(const char* text) {
    if (text != nullptr) touched += std::strlen(text);
  }
};

}  // namespace

int FuzzXmlReader(const std::uint8_t* data, std::size_t size) {
  ScriptedReader input = PiecewiseReader(data, size);
  TouchingHandler handler;
  XmlReader reader;
  reader.SetContentHandler(&handler);
  reader.SetErrorHandler(&handler);
  reader.Parse(&input);
  return 0;
}

int FuzzHttpResponse(const std::uint8_t* data, std::size_t size) {
  ScriptedReader input = PiecewiseReader(data, size);
  HttpHeaders headers;
  HttpTransaction transaction(&input, nullptr, nullptr);
  if (transaction.ReadResponseHead(&headers) != kStreamOk) return 0;
  headers.GetValue("content-length");
  headers.GetValue("transfer-encoding");
  // The body in reads of changing sizes until the transaction ends it; every read either moves
  // on or ends, so the count of reads is bounded by the input.
  char buffer[300];
  for (std::size_t reads = 0; reads <= size + 2; ++reads) {
    std::uint32_t count = 0;
    const int result = transaction.ReadBody(buffer, static_cast<std::uint32_t>(1 + reads % sizeof buffer), count);
    if (result != kStreamOk) break;
  }
  return 0;
}

int FuzzRegistryText(const std::uint8_t* data, std::size_t size) {
  const ce::TestDeviceRoot root;  // the imported keys go into a registry of their own
  // As the program reads it: the settings file, imported by the settings store at its start
  // through its buffered reader of the file, and written back when the store ends.
  {
    File file(String(u"\\Velomar.reg"));
    std::uint32_t written = 0;
    if (file.Open() != kStreamOk || (size > 0 && file.Write(data, static_cast<std::uint32_t>(size), written) != kStreamOk)) {
      return 0;
    }
  }
  { const SettingsStore store(String(u"Velomar"), String(u"\\"), nullptr); }
  // The same text from a pipe or a socket, in pieces of odd sizes.
  ScriptedReader input = PiecewiseReader(data, size);
  ImportRegistryText(input);
  return 0;
}

int FuzzNmeaDrive(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  DriveTrack track;
  track.ReadText(in);
  return 0;
}
